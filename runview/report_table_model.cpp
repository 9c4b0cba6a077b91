/*
 * Holds a report's TAB-separated lines as table cells, and hides the rows whose feature does not
 * pass a filter. The model keeps one key beside each row; the proxy asks for the key of a source
 * row, looks up the feature at that index and lets the filter decide. The features given to the
 * proxy must therefore belong to the report the model currently shows. A row that cannot be tied
 * to a feature stays visible.
 */
#include "report_table_model.h"

#include <QLocale>

namespace velmora::runview {

void ReportTableModel::SetReport(const QString& header, const QStringList& rows, std::vector<int> keys) {
  // The reset brackets every change, so that views and proxies drop their old indexes and read the
  // new rows.
  beginResetModel();
  columns_ = header.split(u'\t');
  cells_.clear();
  cells_.reserve(static_cast<std::size_t>(rows.size()));
  for (const QString& row : rows) cells_.push_back(row.split(u'\t'));
  keys_ = std::move(keys);
  // Gives each row exactly one key: missing keys become -1, surplus ones are cut off.
  keys_.resize(cells_.size(), -1);
  endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a flat table.
  return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const QStringList& row = cells_[static_cast<std::size_t>(index.row())];
  // A row with fewer fields than the header shows empty cells at its end.
  const QString cell = index.column() < row.size() ? row[index.column()] : QString();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return cell;
    case kSortRole: {
      bool number = false;
      // A number is returned as a double so that 9 sorts before 10; as text "10" would come first.
      const double value = QLocale::c().toDouble(cell, &number);
      if (number) return value;
      return cell;
    }
    case Qt::TextAlignmentRole: {
      bool number = false;
      (void)QLocale::c().toDouble(cell, &number);
      return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size()) return {};
  return columns_[section];
}

// A row outside the table gives -1, the same answer as a row without a key.
int ReportTableModel::KeyOfRow(int row) const {
  return row >= 0 && row < static_cast<int>(keys_.size()) ? keys_[static_cast<std::size_t>(row)] : -1;
}

// Searches from the top, so the lowest row wins when several carry the same key.
int ReportTableModel::RowOfKey(int key) const {
  for (std::size_t row = 0; row < keys_.size(); ++row)
    if (keys_[row] == key) return static_cast<int>(row);
  return -1;
}

FeatureFilterProxy::FeatureFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
  // Without this the proxy would sort by the display text.
  setSortRole(ReportTableModel::kSortRole);
}

void FeatureFilterProxy::SetFeatures(std::shared_ptr<const std::vector<features::Feature>> features) {
  features_ = std::move(features);
  // The filter's verdicts depend on the features too, so the rows must be tested again after a
  // change of either.
  invalidateFilter();
}

void FeatureFilterProxy::SetFilter(FeatureFilter filter) {
  filter_ = std::move(filter);
  invalidateFilter();
}

bool FeatureFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  (void)sourceParent;
  if (filter_.empty() || !features_) return true;
  const auto* model = qobject_cast<const ReportTableModel*>(sourceModel());
  const int key = model ? model->KeyOfRow(sourceRow) : -1;
  // A missing key or one past the features accepts the row, which also keeps the index below in
  // range.
  if (key < 0 || key >= static_cast<int>(features_->size())) return true;
  return filter_.Matches((*features_)[static_cast<std::size_t>(key)]);
}

}  // namespace velmora::runview
