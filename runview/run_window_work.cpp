// The run window's work on worker threads: reading the run's scans, reading
// and explaining the scan picked, stopping all of it; and its exports.

#include "run_window.h"

#include "chromatogram_plot.h"
#include "explain_bridge.h"
#include "file_dialog_seam.h"
#include "run_export.h"
#include "spectrum_plot.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSvgGenerator>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora::runview {

// ---- reading the run ----

void RunWindow::ChooseAndOpenRun() {
  const QStringList paths =
      ChooseFilesToOpen(this, QStringLiteral("Open run"), viewer::LastFolder(*store_),
                        QStringLiteral("LC-MS runs (*.mzML *.mzml *.mzXML *.mzxml *.gz);;All files (*)"));
  if (!paths.isEmpty()) OpenRun(paths.front());
}

void RunWindow::OpenRun(const QString& path) {
  if (closing_) return;
  viewer::RememberLastFolder(*store_, path);
  if (reading_) {
    // The older reading is no longer wanted; it stops and goes on its own.
    stopReading_->store(true);
    disconnect(reading_, nullptr, this, nullptr);
    connect(reading_, &QFutureWatcher<ScansResult>::finished, reading_, &QObject::deleteLater);
    reading_ = nullptr;
  }
  auto stop = std::make_shared<std::atomic<bool>>(false);
  stopReading_ = stop;
  readingPath_ = path;
  auto* watcher = new QFutureWatcher<ScansResult>(this);
  reading_ = watcher;
  connect(watcher, &QFutureWatcher<ScansResult>::finished, this, [this, watcher, path] { OnRunRead(watcher, path); });
  connect(watcher, &QFutureWatcher<ScansResult>::progressValueChanged, this, [this, path](int scans) {
    if (!closing_) SetStatus(QStringLiteral("Reading %1: %2 MS1 scans ...").arg(QFileInfo(path).fileName()).arg(scans));
  });
  watcher->setFuture(QtConcurrent::run([path, stop](QPromise<ScansResult>& promise) {
    promise.setProgressRange(0, std::numeric_limits<int>::max());
    ScanReadWork work;
    work.stop = stop.get();
    work.progress = [&promise](int scans) {
      if (scans % 64 == 0) promise.setProgressValue(scans);
    };
    promise.addResult(ReadRunScans(path, work));
  }));
  SetStatus(QStringLiteral("Reading %1 ...").arg(QFileInfo(path).fileName()));
  UpdateBusy();
}

void RunWindow::OnRunRead(QFutureWatcher<ScansResult>* watcher, const QString& path) {
  if (watcher == reading_) reading_ = nullptr;
  watcher->deleteLater();
  const bool stopped = stopReading_ && stopReading_->load();
  UpdateBusy();
  if (closing_) return;
  if (watcher->future().resultCount() == 0 || stopped) {
    SetStatus(QStringLiteral("Reading of %1 stopped; nothing else changed.").arg(path));
    return;
  }
  ScansResult result = watcher->future().result();
  if (!result) {
    SetStatus(result.message());
    return;
  }
  run_ = std::make_shared<const RunScans>(std::move(result).value());
  scanTable_ = std::shared_ptr<const std::vector<features::ScanSummary>>(run_, &run_->scans);
  scan_.reset();
  scanRow_ = -1;
  setWindowTitle(QStringLiteral("%1 - Run - Velmora").arg(QFileInfo(path).fileName()));
  chromatogram_->SetScans(scanTable_);
  spectrumPlot_->SetExplanation(nullptr, -1);
  for (QAction* action : runActions_) action->setEnabled(true);
  QString message = QStringLiteral("%1: %2 MS1 scans from %3 to %4 s")
                        .arg(QFileInfo(path).fileName())
                        .arg(run_->scans.size())
                        .arg(run_->scans.front().rt, 0, 'f', 1)
                        .arg(run_->scans.back().rt, 0, 'f', 1);
  if (run_->otherSpectra > 0) message += QStringLiteral(", %1 other spectra").arg(run_->otherSpectra);
  if (!run_->skipped.empty())
    message += QStringLiteral("; %1 skipped (%2)").arg(run_->skipped.size()).arg(run_->skipped.front().message);
  SetStatus(message + QLatin1Char('.'));
  emit runShown();
  // The most intense scan is a good first one to look at.
  int top = 0;
  for (int row = 1; row < static_cast<int>(run_->scans.size()); ++row)
    if (run_->scans[static_cast<std::size_t>(row)].totalIntensity > run_->scans[static_cast<std::size_t>(top)].totalIntensity)
      top = row;
  ShowScan(top);
}

// ---- the scan picked ----

void RunWindow::ShowScan(int row) {
  if (closing_ || !run_ || row < 0 || row >= static_cast<int>(run_->scans.size())) return;
  scanRow_ = row;
  chromatogram_->SetChosenScan(row);
  spectra::Spectrum description;
  description.index = run_->scans[static_cast<std::size_t>(row)].spectrumIndex;
  description.msLevel = 1;
  description.retentionTime = run_->scans[static_cast<std::size_t>(row)].rt;
  description.polarity = run_->polarity;
  const QString place = spectra::SpectrumPlace(run_->path, description.index, QString());
  auto request = viewer::ReadRequest(ExplanationSettings(), description, place);
  if (!request) {
    SetStatus(request.message());
    return;
  }
  const int job = ++scanJob_;
  auto* watcher = new QFutureWatcher<ScanResult>(this);
  if (scanReading_) {
    // The older scan's answer is no longer wanted; it finishes on its own.
    disconnect(scanReading_, nullptr, this, nullptr);
    connect(scanReading_, &QFutureWatcher<ScanResult>::finished, scanReading_, &QObject::deleteLater);
  }
  scanReading_ = watcher;
  connect(watcher, &QFutureWatcher<ScanResult>::finished, this, [this, watcher, job] { OnScanRead(watcher, job); });
  watcher->setFuture(QtConcurrent::run([run = run_, row, request = *request]() -> ScanResult {
    Expected<spectra::Spectrum> spectrum = RunScan(*run, row);
    if (!spectrum) return spectrum.failure();
    const QString name = viewer::SpectrumName(*spectrum, run->path);
    return viewer::ExplainSpectrum(std::move(spectrum).value(), name, *request);
  }));
  UpdateBusy();
}

void RunWindow::OnScanRead(QFutureWatcher<ScanResult>* watcher, int job) {
  watcher->deleteLater();
  if (watcher == scanReading_) scanReading_ = nullptr;
  UpdateBusy();
  if (closing_ || job != scanJob_) return;
  ScanResult result = watcher->future().result();
  if (!result) {
    SetStatus(result.message());
    return;
  }
  scan_ = std::make_shared<const viewer::Answer>(std::move(result).value());
  spectrumPlot_->SetExplanation(scan_, scan_->hypotheses.empty() ? -1 : 0);
  QString message = QStringLiteral("Scan %1 at %2 s: %3 peaks")
                        .arg(scan_->spectrum.index)
                        .arg(scan_->spectrum.retentionTime.value_or(0), 0, 'f', 1)
                        .arg(scan_->spectrum.peaks.size());
  if (!scan_->hypotheses.empty())
    message += QStringLiteral(", best explained as M = %1 (%2)")
                   .arg(scan_->hypotheses.front().neutralMass, 0, 'f', 4)
                   .arg(scan_->hypotheses.front().ions.join(QStringLiteral(", ")));
  SetStatus(message + QLatin1Char('.'));
  emit scanShown();
}

// ---- settings ----

void RunWindow::OnSettingChanged() {
  SaveRunSettings(*store_, SettingsFromControls());
  recompute_->start();
}

void RunWindow::Recompute() {
  if (closing_) return;
  if (run_ && scanRow_ >= 0) ShowScan(scanRow_);
}

// ---- work ----

void RunWindow::CancelWork() {
  if (stopReading_) stopReading_->store(true);
  if (reading_) reading_->cancel();
}

void RunWindow::UpdateBusy() {
  // A scan is read and explained in moments; only the run's reading, which
  // can take minutes, shows the bar and the button that stops it.
  const bool reading = reading_ != nullptr;
  progress_->setRange(0, 0);
  progress_->setVisible(reading);
  cancel_->setVisible(reading);
  if (!busy()) emit workEnded();
}

// ---- export ----

QString RunWindow::SuggestedPath(const QString& what, const QString& extension) const {
  const QString run = run_ ? QFileInfo(run_->path).completeBaseName() : QStringLiteral("run");
  return QDir(viewer::LastFolder(*store_)).filePath(FileNameOf(run + QLatin1Char('-') + what, what) + QLatin1Char('.') + extension);
}

void RunWindow::ExportPlot(QWidget* plot, const QString& what, bool svg) {
  if (!run_) return;
  const QString extension = svg ? QStringLiteral("svg") : QStringLiteral("png");
  const QString path = ChooseFileToSave(this, QStringLiteral("Export %1").arg(what), SuggestedPath(what, extension),
                                        svg ? QStringLiteral("SVG files (*.svg)") : QStringLiteral("PNG images (*.png)"));
  if (path.isEmpty()) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  bool drawn = false;
  if (svg) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(plot->size());
    generator.setViewBox(QRect(QPoint(0, 0), plot->size()));
    generator.setTitle(QStringLiteral("%1 %2").arg(QFileInfo(run_->path).fileName(), what));
    generator.setDescription(QStringLiteral("Run plot by Velmora"));
    QPainter painter;
    drawn = painter.begin(&generator);
    if (drawn) {
      plot->render(&painter);
      painter.end();
    }
  } else {
    drawn = plot->grab().save(&buffer, "PNG");
  }
  buffer.close();
  if (!drawn) {
    SetStatus(QStringLiteral("%1: the %2 could not be drawn").arg(path, what));
    return;
  }
  const auto written = WriteWholeFile(path, bytes);
  SetStatus(written ? QStringLiteral("%1 written to %2.").arg(what.left(1).toUpper() + what.mid(1), path) : written.message());
}

}  // namespace velmora::runview
