#pragma once

// A table of a report's rows as the command line writes them: the header's
// names as columns and each row's fields as its cells, word for word, so
// the window's tables say what `velmora-cli features` says. Each row keeps
// the index of what it stands for (a feature, a group) in the answer, for
// the selection that joins the tables and the plots.

#include "feature_filter.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <memory>
#include <vector>

namespace velmora::runview {

class ReportTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Cells that read as numbers sort as numbers, the others as text.
  static constexpr int kSortRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  // header and rows: TAB-separated lines; keys: per row, what it stands for.
  void SetReport(const QString& header, const QStringList& rows, std::vector<int> keys);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  int KeyOfRow(int row) const;
  int RowOfKey(int key) const;  // -1 when no row stands for it
  const QStringList& Cells(int row) const { return cells_[static_cast<std::size_t>(row)]; }
  const QStringList& columns() const { return columns_; }

 private:
  QStringList columns_;
  std::vector<QStringList> cells_;
  std::vector<int> keys_;
};

// The feature table's rows that the filter box lets through; the features
// are those the rows' keys index.
class FeatureFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit FeatureFilterProxy(QObject* parent = nullptr);

  void SetFeatures(std::shared_ptr<const std::vector<features::Feature>> features);
  void SetFilter(FeatureFilter filter);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  std::shared_ptr<const std::vector<features::Feature>> features_;
  FeatureFilter filter_;
};

}  // namespace velmora::runview
