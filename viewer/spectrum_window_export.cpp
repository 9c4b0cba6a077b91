// The spectrum window's exports: the peak table and the whole answer as CSV,
// the plot as PNG and SVG, the selected rows as TSV on the clipboard. Files
// are written whole or not at all.

#include "spectrum_window.h"

#include "answer_models.h"
#include "desktop_seams.h"
#include "explain_bridge.h"
#include "file_dialog_seam.h"
#include "file_replacement.h"
#include "peak_export.h"
#include "plot_picture.h"
#include "spectrum_plot.h"

#include <QDir>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>

namespace velmora::viewer {

// ---- export ----

QString SpectrumWindow::SuggestedExportPath(const QString& extension) const {
  QString base = explanation_ ? explanation_->exportName : QString();
  if (base.isEmpty()) base = QStringLiteral("spectrum");
  return QDir(LastFolder(*store_)).filePath(base + QLatin1Char('.') + extension);
}

void SpectrumWindow::ExportCsv() {
  if (!explanation_) return;
  const QString path = ChooseFileToSave(this, QStringLiteral("Export peak table"), SuggestedExportPath(QStringLiteral("csv")),
                                        QStringLiteral("CSV files (*.csv)"));
  if (path.isEmpty()) return;
  std::vector<int> rows;
  for (int r = 0; r < peakProxy_->rowCount(); ++r) rows.push_back(peakProxy_->mapToSource(peakProxy_->index(r, 0)).row());
  const auto written = WriteTextFile(path, PeakRowsText(*peakModel_, rows, Separator::kComma));
  SetStatus(written ? QStringLiteral("Peak table written to %1.").arg(path) : written.message());
}

void SpectrumWindow::ExportAnswer() {
  if (!explanation_) return;
  const QString path = ChooseFileToSave(this, QStringLiteral("Export all hypotheses"),
                                        SuggestedExportPath(QStringLiteral("csv")), QStringLiteral("CSV files (*.csv)"));
  if (path.isEmpty()) return;
  const auto written = WriteTextFile(path, AnswerReportText(*explanation_, true));
  SetStatus(written ? QStringLiteral("Explanation written to %1.").arg(path) : written.message());
}

void SpectrumWindow::ExportPlot(bool svg) {
  if (!explanation_) return;
  const QString extension = svg ? QStringLiteral("svg") : QStringLiteral("png");
  const QString path = ChooseFileToSave(this, QStringLiteral("Export plot"), SuggestedExportPath(extension),
                                        svg ? QStringLiteral("SVG files (*.svg)") : QStringLiteral("PNG images (*.png)"));
  if (path.isEmpty()) return;
  const auto picture = PlotPicture(*plot_, svg ? PictureFormat::kSvg : PictureFormat::kPng, explanation_->spectrumName,
                                   QStringLiteral("Spectrum plot by Velmora"));
  if (!picture) {
    SetStatus(QStringLiteral("%1: the plot could not be drawn").arg(path));
    return;
  }
  const auto written = WriteWholeFile(path, *picture);
  SetStatus(written ? QStringLiteral("Plot written to %1.").arg(path) : written.message());
}

void SpectrumWindow::CopySelectedRows() {
  if (!explanation_) return;
  std::vector<int> proxyRows;
  for (const QModelIndex& index : peakTable_->selectionModel()->selectedRows()) proxyRows.push_back(index.row());
  if (proxyRows.empty()) {
    SetStatus(QStringLiteral("Select the peaks to copy first."));
    return;
  }
  std::sort(proxyRows.begin(), proxyRows.end());
  std::vector<int> rows;
  for (int r : proxyRows) rows.push_back(peakProxy_->mapToSource(peakProxy_->index(r, 0)).row());
  SetClipboardText(PeakRowsText(*peakModel_, rows, Separator::kTab));
  SetStatus(QStringLiteral("%1 %2 copied.").arg(rows.size()).arg(rows.size() == 1 ? "peak" : "peaks"));
}
}  // namespace velmora::viewer
