// The run window's work on worker threads: reading the run's scans, reading
// and explaining the scan picked, finding the features and their groups,
// stopping all of it; the selection that joins tables and plots; and the
// exports.

#include "run_window.h"

#include "chromatogram_plot.h"
#include "explain_bridge.h"
#include "feature_filter.h"
#include "file_dialog_seam.h"
#include "file_hand_off.h"
#include "file_name.h"
#include "group_report.h"
#include "ordered_work.h"
#include "report_table_model.h"
#include "plot_picture.h"
#include "run_export.h"
#include "spectrum_plot.h"
#include "xic_plot.h"
#include "xic_traces.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora::runview {

// Holds the future of each piece of work this code starts, with its result type dropped. Finished
// ones are cleared out on the next call, so the list does not grow with every scan picked. Work
// whose watcher has been let go stays listed here until it really ends.
template <class T>
void RunWindow::Track(const QFuture<T>& future) {
  std::erase_if(workers_, [](const QFuture<void>& worker) { return worker.isFinished(); });
  workers_.push_back(QFuture<void>(future));
}

// ---- reading the run ----

void RunWindow::ChooseAndOpenRun() {
  const QStringList paths =
      ChooseFilesToOpen(this, QStringLiteral("Open run"), viewer::LastFolder(*store_),
                        QStringLiteral("LC-MS runs (*.mzML *.mzml *.mzXML *.mzxml *.gz);;All files (*)"));
  if (paths.isEmpty()) return;
  // Remembered here as well as in OpenRun, because the files chosen may hold no run at all, and
  // then OpenRun is not called.
  viewer::RememberLastFolder(*store_, paths.front());
  OpenRunHere(paths);
}

void RunWindow::OpenRunHere(const QStringList& paths) {
  // A file of separate spectra goes to the spectrum window; of the runs,
  // this window shows the first.
  const QStringList runs = HandOffFiles(paths, FileWindow::kRun);
  if (!runs.isEmpty()) OpenRun(runs.front());
}

// Starts reading a run on a worker thread and returns at once. The run shown so far stays in place
// until OnRunRead has a good result, so a reading that fails or is stopped costs the user nothing.
void RunWindow::OpenRun(const QString& path) {
  if (closing_) return;
  viewer::RememberLastFolder(*store_, path);
  if (reading_) {
    // The older reading is no longer wanted; it stops and goes on its own.
    stopReading_->store(true);
    // Only the connections to this window are cut. OnRunRead, which would have deleted the
    // watcher, no longer hears from it, so the watcher is told to delete itself when its work
    // ends.
    disconnect(reading_, nullptr, this, nullptr);
    connect(reading_, &QFutureWatcher<ScansResult>::finished, reading_, &QObject::deleteLater);
    reading_ = nullptr;
  }
  // Each reading gets a flag of its own, shared by the window and the worker. Stopping an older
  // reading therefore cannot stop the new one, and the flag lives as long as either side needs it.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  stopReading_ = stop;
  readingPath_ = path;
  auto* watcher = new QFutureWatcher<ScansResult>(this);
  reading_ = watcher;
  // The value of refusals() at the start travels with the work and reaches SayFound together with
  // the message, instead of being read anew at the end.
  const int said = refusals();
  connect(watcher, &QFutureWatcher<ScansResult>::finished, this,
          [this, watcher, path, said] { OnRunRead(watcher, path, said); });
  connect(watcher, &QFutureWatcher<ScansResult>::progressValueChanged, this, [this, path, said](int scans) {
    if (!closing_) SayFound(QStringLiteral("Reading %1: %2 MS1 scans ...").arg(QFileInfo(ShownFileName(path)).fileName()).arg(scans), said);
  });
  // Copied to a local so that the worker's lambda captures plain values and does not reach into
  // the window from another thread.
  const qint64 keep = keepScansUpTo_;
  const QFuture<ScansResult> future = QtConcurrent::run([path, stop, keep](QPromise<ScansResult>& promise) {
    // The number of scans is not known beforehand, so the range is left wide open. The count goes
    // to the status line, while the bar runs without a share.
    promise.setProgressRange(0, std::numeric_limits<int>::max());
    ScanReadWork work;
    work.stop = stop.get();
    work.progress = [&promise](int scans) {
      // Only multiples of 64 are passed on: 64, 128 and 192 are reported, 100 is not. This keeps a
      // fast reading from flooding the window's thread with events.
      if (scans % 64 == 0) promise.setProgressValue(scans);
    };
    promise.addResult(ReadRunScans(path, work, keep));
  });
  Track(future);
  // The future is set after the signals are connected; a reading that ends very quickly would
  // otherwise finish before anyone listened.
  watcher->setFuture(future);
  SetStatus(QStringLiteral("Reading %1 ...").arg(QFileInfo(ShownFileName(path)).fileName()));
  UpdateBusy();
}

void RunWindow::OnRunRead(QFutureWatcher<ScansResult>* watcher, const QString& path, int said) {
  if (watcher == reading_) reading_ = nullptr;
  watcher->deleteLater();
  const bool stopped = stopReading_ && stopReading_->load();
  // Comes before the check of closing_, so that workEnded can still go out while the window is
  // closing.
  UpdateBusy();
  if (closing_) return;
  // A cancelled future takes no result, and asking it for one is not allowed, so the count is
  // looked at first. A result that arrived although the stop flag was set is dropped as well.
  if (watcher->future().resultCount() == 0 || stopped) {
    SetStatus(QStringLiteral("Reading of %1 stopped; nothing else changed.").arg(path));
    return;
  }
  ScansResult result = watcher->future().result();
 if (!result) {
    Refuse(result.message());
    return;
  }
  run_ = std::make_shared<const RunScans>(std::move(result).value());
  // Points at the scans inside run_ but shares ownership of the whole run, so whoever holds the
  // table keeps the run alive and no scan is copied.
  scanTable_ = std::shared_ptr<const std::vector<features::ScanSummary>>(run_, &run_->scans);
  scan_.reset();
  scanRow_ = -1;
  // Empties tables, plots and answer before the new run is drawn, because feature and group
  // numbers of the old run mean nothing in the new one.
  ShowAnswer(nullptr, said);
  setWindowTitle(QStringLiteral("%1 - Run - Velmora").arg(QFileInfo(ShownFileName(path)).fileName()));
  chromatogram_->SetScans(scanTable_);
  spectrumPlot_->SetExplanation(nullptr, -1);
  for (QAction* action : runActions_) action->setEnabled(true);
  findFeatures_->setEnabled(true);
  QString message = QStringLiteral("%1: %2 MS1 scans from %3 to %4 s")
                        .arg(QFileInfo(ShownFileName(path)).fileName())
                        .arg(run_->scans.size())
                        .arg(run_->scans.front().rt, 0, 'f', 1)
                        .arg(run_->scans.back().rt, 0, 'f', 1);
  if (run_->otherSpectra > 0) message += QStringLiteral(", %1 other spectra").arg(run_->otherSpectra);
  if (!run_->skipped.empty())
    message += QStringLiteral("; %1 skipped (%2)").arg(run_->skipped.size()).arg(run_->skipped.front().message);
  SayFound(message + QLatin1Char('.'), said);
  // At this moment scan_ and answer_ are both empty; the scan and the features follow later with
  // signals of their own.
  emit runShown();
  // The most intense scan is a good first one to look at.
  int top = 0;
  // The comparison is strict, so the first of equal scans wins: totals of 5, 9 and 9 give row 1.
  for (int row = 1; row < static_cast<int>(run_->scans.size()); ++row)
    if (run_->scans[static_cast<std::size_t>(row)].totalIntensity > run_->scans[static_cast<std::size_t>(top)].totalIntensity)
      top = row;
  // Both only start work and return, so the scan can appear long before the features are found.
  ShowScan(top);
  FindFeatures();
}

// ---- the scan picked ----

void RunWindow::ShowScan(int row) {
  // A row is an index into run_->scans; one outside it is ignored without a message. The
  // chromatogram's mark moves at once, but the spectrum plot keeps the earlier scan until
  // OnScanRead has the new one.
  if (closing_ || !run_ || row < 0 || row >= static_cast<int>(run_->scans.size())) return;
  scanRow_ = row;
  chromatogram_->SetChosenScan(row);
  // Filled from the scan table alone, without peaks. That is enough to read the settings here, so
  // settings that do not read are refused before any worker starts.
  spectra::Spectrum description;
  description.index = run_->scans[static_cast<std::size_t>(row)].spectrumIndex;
  description.msLevel = 1;
  description.retentionTime = run_->scans[static_cast<std::size_t>(row)].rt;
  description.polarity = run_->polarity;
  const QString place = spectra::SpectrumPlace(run_->path, description.index, QString());
  auto request = viewer::ReadRequest(ExplanationSettings(), description, place);
  if (!request) {
    Refuse(request.message());
    return;
  }
  // Numbers the picks so that OnScanRead can tell the latest one: once job 5 has started, an
  // answer carrying job 4 is dropped.
  const int job = ++scanJob_;
  const int said = refusals();
  auto* watcher = new QFutureWatcher<ScanResult>(this);
  if (scanReading_) {
    // The older scan's answer is no longer wanted; it finishes on its own.
    disconnect(scanReading_, nullptr, this, nullptr);
    connect(scanReading_, &QFutureWatcher<ScanResult>::finished, scanReading_, &QObject::deleteLater);
  }
  scanReading_ = watcher;
  connect(watcher, &QFutureWatcher<ScanResult>::finished, this, [this, watcher, job, said] { OnScanRead(watcher, job, said); });
  // The lambda holds its own share of the run. Opening another run replaces run_ while this worker
  // may still be reading, and the old run must last until it is done.
  const QFuture<ScanResult> future = QtConcurrent::run([run = run_, row, request = *request]() -> ScanResult {
    Expected<spectra::Spectrum> spectrum = RunScan(*run, row);
    if (!spectrum) return spectrum.failure();
    const QString name = viewer::SpectrumName(*spectrum, run->path);
    return viewer::ExplainSpectrum(std::move(spectrum).value(), name, *request);
  });
  Track(future);
  watcher->setFuture(future);
  UpdateBusy();
}

void RunWindow::OnScanRead(QFutureWatcher<ScanResult>* watcher, int job, int said) {
  watcher->deleteLater();
  if (watcher == scanReading_) scanReading_ = nullptr;
  UpdateBusy();
  if (closing_ || job != scanJob_) return;
  // No count is checked as in OnRunRead: this future is not cancelled by CancelWork, and both ways
  // out of the worker return a result.
  ScanResult result = watcher->future().result();
  if (!result) {
    Refuse(result.message());
    return;
  }
  scan_ = std::make_shared<const viewer::Answer>(std::move(result).value());
  // The first hypothesis is the one picked; -1 stands for none when the list is empty.
  spectrumPlot_->SetExplanation(scan_, scan_->hypotheses.empty() ? -1 : 0);
  QString message = QStringLiteral("Scan %1 at %2 s: %3 peaks")
                        .arg(scan_->spectrum.index)
                        .arg(scan_->spectrum.retentionTime.value_or(0), 0, 'f', 1)
                        .arg(scan_->spectrum.peaks.size());
  if (!scan_->hypotheses.empty())
    message += QStringLiteral(", best explained as M = %1 (%2)")
                   .arg(scan_->hypotheses.front().neutralMass, 0, 'f', 4)
                   .arg(scan_->hypotheses.front().ions.join(QStringLiteral(", ")));
  // Why the features shown are not those of the settings stays in view.
  SayFound(answerFault_.isEmpty() ? message + QLatin1Char('.') : answerFault_, said);
  emit scanShown();
}

// ---- features and groups ----

void RunWindow::FindFeatures() {
  if (closing_ || !run_) return;
  // Read before the older computation is touched, so settings that do not read leave it running.
  auto request = ReadRunRequest(SettingsFromControls());
  if (!request) {
    Refuse(request.message());
    return;
  }
  if (computing_) {
    // The older answer is no longer wanted; it stops and goes on its own.
    stopComputing_->store(true);
    disconnect(computing_, nullptr, this, nullptr);
    connect(computing_, &QFutureWatcher<AnswerResult>::finished, computing_, &QObject::deleteLater);
    computing_ = nullptr;
  }
  // Cleared only now that a new computation is certain to start; until then the old fault still
  // explains the features shown.
  answerFault_.clear();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  stopComputing_ = stop;
  const int job = ++answerJob_;
  const int said = refusals();
  auto* watcher = new QFutureWatcher<AnswerResult>(this);
  computing_ = watcher;
  connect(watcher, &QFutureWatcher<AnswerResult>::finished, this, [this, watcher, job, said] { OnAnswerFound(watcher, job, said); });
  connect(watcher, &QFutureWatcher<AnswerResult>::progressValueChanged, progress_, &QProgressBar::setValue);
  // Path, settings and flag are captured by value, so a change of run or settings in the window
  // does not alter a computation under way.
  const QFuture<AnswerResult> future =
      QtConcurrent::run([path = run_->path, request = *request, stop](QPromise<AnswerResult>& promise) {
        promise.setProgressRange(0, 1000);
        features::FeatureWork work;
        work.stop = stop.get();
        work.jobs = MachineCores();
        // A share of 0.25 becomes 250, which fits the range of 0 to 1000 that UpdateBusy gives the
        // bar.
        work.progress = [&promise](double share) { promise.setProgressValue(static_cast<int>(share * 1000)); };
        promise.addResult(ComputeRunAnswer(path, request, work));
      });
  Track(future);
  watcher->setFuture(future);
  SetStatus(QStringLiteral("Finding the features of %1 ...").arg(QFileInfo(ShownFileName(run_->path)).fileName()));
  UpdateBusy();
}

void RunWindow::OnAnswerFound(QFutureWatcher<AnswerResult>* watcher, int job, int said) {
  if (watcher == computing_) computing_ = nullptr;
  watcher->deleteLater();
  const bool stopped = stopComputing_ && stopComputing_->load();
  UpdateBusy();
  if (closing_ || job != answerJob_) return;
  // CancelWork only sets the flag for this work and does not cancel its future, so a result can
  // still arrive after a stop. It is the flag that keeps it from replacing the answer shown.
  if (watcher->future().resultCount() == 0 || stopped) {
    SetStatus(QStringLiteral("Finding features stopped; the features shown stay."));
    return;
  }
  AnswerResult result = watcher->future().result();
  if (!result) {
    // The earlier answer stays in the tables. The fault is kept so that a scan answered later does
    // not cover it in the status line.
    answerFault_ = result.message();
    SayFound(answerFault_, said);
    return;
  }
  ShowAnswer(std::make_shared<const RunAnswer>(std::move(result).value()), said);
}

// Puts an answer into tables, filter and plots, or empties them all when given null. Either way no
// group is drawn afterwards, because group_ and the traces belong to the answer before.
void RunWindow::ShowAnswer(std::shared_ptr<const RunAnswer> answer, int said) {
  answer_ = std::move(answer);
  features_ = answer_ ? std::shared_ptr<const std::vector<features::Feature>>(answer_, &answer_->run.features) : nullptr;
  group_ = -1;
  // Refilling the models disturbs the selections. Both selection models stay silent until this
  // method returns, so that OnFeatureChosen and OnGroupChosen do not run on half-filled tables.
  const QSignalBlocker blockFeatures(featureTable_->selectionModel());
  const QSignalBlocker blockGroups(groupTable_->selectionModel());
  std::vector<int> featureKeys, groupKeys;
  if (answer_) {
    // A feature's key is its index, and OnFeatureChosen uses the key directly on run.features and
    // groupOf. The report rows must therefore stand in the same order as the features; the same
    // goes for the groups.
    for (int f = 0; f < static_cast<int>(answer_->featureRows.size()); ++f) featureKeys.push_back(f);
    for (int g = 0; g < static_cast<int>(answer_->groupRows.size()); ++g) groupKeys.push_back(g);
    featureModel_->SetReport(answer_->featureHeader, answer_->featureRows, featureKeys);
    groupModel_->SetReport(answer_->groupHeader, answer_->groupRows, groupKeys);
  } else {
    featureModel_->SetReport(QString(), {}, {});
    groupModel_->SetReport(QString(), {}, {});
  }
  featureProxy_->SetFeatures(features_);
  xicPlot_->SetTraces({});
  std::vector<double> apexes;
  if (answer_)
    for (const features::Feature& feature : answer_->run.features) apexes.push_back(feature.rt);
  chromatogram_->SetApexes(apexes);
  for (QAction* action : answerActions_) action->setEnabled(answer_ != nullptr);
  if (!answer_) return;
  featureTable_->resizeColumnsToContents();
  groupTable_->resizeColumnsToContents();
  const int features = static_cast<int>(answer_->run.features.size());
  const int groups = static_cast<int>(answer_->grouping.groups.size());
  SayFound(QStringLiteral("%1: %2 %3 in %4 %5.")
                .arg(QFileInfo(answer_->run.file).fileName())
                .arg(features)
                .arg(features == 1 ? "feature" : "features")
                .arg(groups)
                .arg(groups == 1 ? "group" : "groups"),
           said);
  emit answerShown();
}

// Follows a feature picked in the table to its group, its traces and the scan nearest its apex.
// The table may be sorted or filtered, so the view's row is first mapped to the model's row and
// then to the key.
void RunWindow::OnFeatureChosen() {
  if (syncingSelection_ || !answer_) return;
  const QModelIndexList rows = featureTable_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const int feature = featureModel_->KeyOfRow(featureProxy_->mapToSource(rows.front()).row());
  if (feature < 0) return;
  // A feature that groupOf does not cover counts as having no group. The traces drawn then stay as
  // they are, and only the scan changes.
  const int group = feature < static_cast<int>(answer_->grouping.groupOf.size())
                        ? answer_->grouping.groupOf[static_cast<std::size_t>(feature)]
                        : -1;
  if (group >= 0) {
    const QModelIndex index = groupProxy_->mapFromSource(groupModel_->index(groupModel_->RowOfKey(group), 0));
    // Selecting the row would call OnGroupChosen, which could in turn change the feature
    // selection. The flag makes it return at once, and DrawGroup is called directly instead.
    syncingSelection_ = true;
    groupTable_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    groupTable_->scrollTo(index);
    syncingSelection_ = false;
    DrawGroup(group);
  }
  if (run_) ShowScan(NearestScan(run_->scans, answer_->run.features[static_cast<std::size_t>(feature)].rt));
}

void RunWindow::OnGroupChosen() {
  if (syncingSelection_ || !answer_) return;
  const QModelIndexList rows = groupTable_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const int group = groupModel_->KeyOfRow(groupProxy_->mapToSource(rows.front()).row());
  if (group < 0 || group >= static_cast<int>(answer_->grouping.groups.size())) return;
  DrawGroup(group);
  // The group's main ion picked in the feature table, unless a member of it
  // is picked already.
  const groups::IonGroup& chosen = answer_->grouping.groups[static_cast<std::size_t>(group)];
  const QModelIndexList picked = featureTable_->selectionModel()->selectedRows();
  if (!picked.isEmpty()) {
    const int feature = featureModel_->KeyOfRow(featureProxy_->mapToSource(picked.front()).row());
    for (const groups::GroupMember& member : chosen.members)
      if (member.feature == feature) return;
  }
  // chosen.main is a position among the members, not a feature number: with main at 2 and
  // members[2].feature at 14, feature 14 is picked.
  const int main = chosen.members[static_cast<std::size_t>(chosen.main)].feature;
  const QModelIndex index = featureProxy_->mapFromSource(featureModel_->index(featureModel_->RowOfKey(main), 0));
  // With the flag set OnFeatureChosen does nothing, so picking a group leaves the scan shown as it
  // is.
  syncingSelection_ = true;
  // A row the filter hides has no place in the proxy, and its mapped index is invalid.
  if (index.isValid()) {
    featureTable_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    featureTable_->scrollTo(index);
  } else {
    featureTable_->clearSelection();  // filtered out
  }
  syncingSelection_ = false;
}

// Needs an answer and a valid group number; it checks neither itself.
void RunWindow::DrawGroup(int group) {
  group_ = group;
  xicPlot_->SetTraces(GroupTraces(answer_->run.features, answer_->grouping.groups[static_cast<std::size_t>(group)],
                                  answer_->ions));
  emit groupDrawn();
}

void RunWindow::OnFilterChanged() {
  auto filter = ParseFeatureFilter(featureFilter_->text());
  if (!filter) {
    // The rows of the last filter that read stay.
    Refuse(filter.message());
    return;
  }
  featureProxy_->SetFilter(std::move(filter).value());
}

// ---- settings ----

void RunWindow::OnSettingChanged() {
  // Saved before anyone has checked that the settings can be read, so an unreadable entry is
  // stored too.
  SaveRunSettings(*store_, SettingsFromControls());
  // Starting a running timer begins its wait again, so a burst of changes leads to one
  // recomputation after the last of them.
  recompute_->start();
}

void RunWindow::Recompute() {
  if (closing_) return;
  if (run_) {
    if (auto request = ReadRunRequest(SettingsFromControls()); !request) {
      // Said once, and nothing redone: the scan shown and the features stay
      // as the last settings that read made them.
      Refuse(request.message());
    } else {
      if (scanRow_ >= 0) ShowScan(scanRow_);
      FindFeatures();
    }
  }
  // Settings that do not read start nothing: the wait for them has ended.
  UpdateBusy();
}

// ---- work ----

void RunWindow::CancelWork() {
  // The flag is what the worker looks at; cancel() only marks the future. Neither reading_ nor
  // computing_ is cleared here, so the window stays busy until the workers have ended and their
  // handlers run.
  if (stopReading_) stopReading_->store(true);
  if (reading_) reading_->cancel();
  if (stopComputing_) stopComputing_->store(true);
}

void RunWindow::UpdateBusy() {
  // A scan is read and explained in moments; only the run's reading and the
  // finding of its features, which can take minutes, show the bar and the
  // button that stops them.
  const bool reading = reading_ != nullptr;
  const bool computing = computing_ != nullptr;
  // A range of 0 to 0 makes the bar move without a percentage. Reading takes precedence when both
  // kinds of work run.
  if (reading)
    progress_->setRange(0, 0);
  else
    progress_->setRange(0, 1000);
  progress_->setVisible(reading || computing);
  cancel_->setVisible(reading || computing);
  // Sent on each call that finds nothing left to do, not just on the change from busy to idle, so
  // a receiver must bear repeats.
  if (!busy()) emit workEnded();
}

// ---- export ----

void RunWindow::ExportText(const QString& what, const QString& extension, QString (*text)(const RunAnswer&)) {
  if (!answer_) return;
  const QString path =
      ChooseFileToSave(this, QStringLiteral("Export %1").arg(what), SuggestedPath(what, extension),
                       extension == QLatin1String("mgf") ? QStringLiteral("MGF files (*.mgf)") : QStringLiteral("CSV files (*.csv)"));
  if (path.isEmpty()) return;
  const auto written = groups::WriteReportFile(path, text(*answer_));
  // Only the first letter is raised, so "ion groups" is reported as "Ion groups written to ...".
  SetStatus(written ? QStringLiteral("%1 written to %2.").arg(what.left(1).toUpper() + what.mid(1), path) : written.message());
}

QString RunWindow::SuggestedPath(const QString& what, const QString& extension) const {
  // Only the last suffix goes: "a.b.mzML" gives "a.b", and for a run "a.mzML" the features as csv
  // are proposed as "a-features.csv", as far as FileNameOf leaves the name alone.
  const QString run = run_ ? QFileInfo(ShownFileName(run_->path)).completeBaseName() : QStringLiteral("run");
  return QDir(viewer::LastFolder(*store_)).filePath(FileNameOf(run + QLatin1Char('-') + what, what) + QLatin1Char('.') + extension);
}

void RunWindow::ExportPlot(QWidget* plot, const QString& what, bool svg) {
  if (!run_) return;
  const QString extension = svg ? QStringLiteral("svg") : QStringLiteral("png");
  const QString path = ChooseFileToSave(this, QStringLiteral("Export %1").arg(what), SuggestedPath(what, extension),
                                        svg ? QStringLiteral("SVG files (*.svg)") : QStringLiteral("PNG images (*.png)"));
  if (path.isEmpty()) return;
  const auto picture = viewer::PlotPicture(*plot, svg ? viewer::PictureFormat::kSvg : viewer::PictureFormat::kPng,
                                           QStringLiteral("%1 %2").arg(QFileInfo(ShownFileName(run_->path)).fileName(), what),
                                           QStringLiteral("Run plot by Velmora"));
  // Left before the file is opened for writing, so a picture that fails does not touch a file
  // already there.
  if (!picture) {
    SetStatus(QStringLiteral("%1: the %2 could not be drawn").arg(path, what));
    return;
  }
  const auto written = WriteWholeFile(path, *picture);
  SetStatus(written ? QStringLiteral("%1 written to %2.").arg(what.left(1).toUpper() + what.mid(1), path) : written.message());
}

}  // namespace velmora::runview
