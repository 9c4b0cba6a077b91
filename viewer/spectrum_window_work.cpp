// The spectrum window's work on worker threads: reading files and clipboard
// text, explaining the chosen spectrum, the formulas of a hypothesis, and
// stopping all of it.

#include "spectrum_window.h"

#include "answer_models.h"
#include "background_work.h"
#include "desktop_seams.h"
#include "explain_bridge.h"
#include "file_dialog_seam.h"
#include "file_hand_off.h"
#include "file_name.h"
#include "formula_candidates.h"
#include "spectrum_list_model.h"
#include "spectrum_plot.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace velmora::viewer {
namespace {

QString FileName(const QString& path) { return path.isEmpty() ? path : QFileInfo(ShownFileName(path)).fileName(); }

}  // namespace

// ---- reading ----

void SpectrumWindow::ChooseAndOpenFiles() {
  const QStringList paths = ChooseFilesToOpen(this, QStringLiteral("Open spectra"), LastFolder(*store_), OpenFileFilter());
  if (paths.isEmpty()) return;
  RememberLastFolder(*store_, paths.front());
  if (const QStringList here = HandOffFiles(paths, FileWindow::kSpectrum); !here.isEmpty()) OpenFiles(here);
}

void SpectrumWindow::OpenFiles(const QStringList& paths) {
  for (const QString& path : paths) pendingReads_.push_back({path, QString(), false});
  StartNextRead();
}

void SpectrumWindow::PasteSpectrum() {
  const QString text = ClipboardText();
  if (text.trimmed().isEmpty()) {
    SetStatus(QStringLiteral("The clipboard holds no text to read as a spectrum."));
    return;
  }
  // Read like a file, after those already waiting.
  pendingReads_.push_back({QString(), text, true});
  StartNextRead();
}

void SpectrumWindow::StartNextRead() {
  if (reading_ || pendingReads_.empty() || closing_) return;
  const PendingRead next = pendingReads_.front();
  pendingReads_.erase(pendingReads_.begin());
  const QString source = next.fromClipboard ? QStringLiteral("clipboard") : next.path;
  auto* work = new BackgroundWork(this);
  reading_ = work;
  auto result = std::make_shared<std::optional<CatalogueResult>>();
  connect(work, &BackgroundWork::finished, this, [this, work, source, result] {
    OnReadFinished(work, source, std::move(*result));
  });
  // The length of a run is not known before it is read: the bar only shows
  // that work goes on, the status line how far it has come.
  connect(work, &BackgroundWork::ticked, this, [this, work, source, shown = qint64{0}]() mutable {
    if (work->Progress() == shown) return;
    shown = work->Progress();
    SetStatus(QStringLiteral("Reading %1 ... %2 spectra").arg(source).arg(shown));
  });
  if (next.fromClipboard) {
    work->Start([text = next.text, result](WorkControl&) {
      *result = ReadCatalogueFromText(text, QStringLiteral("clipboard"));
    });
  } else {
    work->Start([path = next.path, result](WorkControl& control) {
      const StopRequested stopRequested = [&] { return control.StopRequested(); };
      const ProgressReport progress = [&](int read) { control.ReportProgress(read); };
      *result = ReadCatalogue(path, stopRequested, progress);
    });
  }
  SetStatus(QStringLiteral("Reading %1 ...").arg(source));
  UpdateBusy();
}

void SpectrumWindow::OnReadFinished(BackgroundWork* work, const QString& source, std::optional<CatalogueResult> read) {
  reading_ = nullptr;
  work->deleteLater();
  const bool stopped = work->StopRequested();
  UpdateBusy();
  if (closing_) return;
  if (!read || stopped) {
    SetStatus(QStringLiteral("Reading of %1 stopped; nothing else changed.").arg(source));
    StartNextRead();
    return;
  }
  CatalogueResult result = std::move(*read);
  if (!result) {
    SetStatus(result.message());
    StartNextRead();
    return;
  }
  auto catalogue = std::make_shared<const SpectrumCatalogue>(std::move(result).value());
  // A file opened again replaces its older reading.
  int index = -1;
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (!catalogue->path.isEmpty() && files_[i]->path == catalogue->path) index = static_cast<int>(i);
  const QString label = catalogue->path.isEmpty() ? QStringLiteral("clipboard") : FileName(catalogue->path);
  if (index < 0) {
    files_.push_back(catalogue);
    index = static_cast<int>(files_.size()) - 1;
    fileChooser_->addItem(label);
  } else {
    files_[static_cast<std::size_t>(index)] = catalogue;
  }
  fileChooser_->setItemData(index, catalogue->path.isEmpty() ? label : catalogue->path, Qt::ToolTipRole);
  currentFile_ = -1;
  {
    const QSignalBlocker block(fileChooser_);
    fileChooser_->setCurrentIndex(index);
  }
  const int count = static_cast<int>(catalogue->spectra.size());
  QString message = QStringLiteral("%1: %2 %3 read").arg(source).arg(count).arg(count == 1 ? "spectrum" : "spectra");
  if (!catalogue->skipped.empty()) {
    message += QStringLiteral("; %1 skipped (%2)").arg(catalogue->skipped.size()).arg(catalogue->skipped.front().message);
  }
  // Said before the first spectrum is chosen, so that a setting that does
  // not read, said then, stays in view.
  SetStatus(message + QLatin1Char('.'));
  ShowCatalogue(index);
  StartNextRead();
}

void SpectrumWindow::ShowCatalogue(int fileIndex) {
  currentFile_ = fileIndex;
  summedRange_.reset();
  const SpectrumCatalogue& catalogue = *files_[static_cast<std::size_t>(fileIndex)];
  listModel_->SetSpectra(catalogue.spectra);
  double first = 0, last = 0;
  bool timed = false;
  for (const spectra::Spectrum& s : catalogue.spectra) {
    if (s.msLevel != 1 || !s.retentionTime) continue;
    if (!timed) first = last = *s.retentionTime;
    first = std::min(first, *s.retentionTime);
    last = std::max(last, *s.retentionTime);
    timed = true;
  }
  rtFrom_->setValue(first);
  rtTo_->setValue(last);
  for (QWidget* widget : {static_cast<QWidget*>(rtFrom_), static_cast<QWidget*>(rtTo_), static_cast<QWidget*>(sumRange_)})
    widget->setEnabled(timed && last > first);
  chooser_->resizeColumnsToContents();
  emit catalogueShown();
  if (listProxy_->rowCount() > 0) chooser_->selectRow(0);
}

int SpectrumWindow::ChosenCatalogueRow() const {
  const QModelIndex current = chooser_->selectionModel()->currentIndex();
  if (!current.isValid()) return -1;
  return listProxy_->mapToSource(current).row();
}

void SpectrumWindow::OnSpectrumChosen() {
  summedRange_.reset();
  recompute_->stop();
  StartExplaining();
}

void SpectrumWindow::SumRetentionTimeRange() {
  if (currentFile_ < 0) return;
  if (rtTo_->value() < rtFrom_->value()) {
    SetStatus(QStringLiteral("RT range: %1 to %2 s ends before it starts").arg(rtFrom_->value()).arg(rtTo_->value()));
    return;
  }
  summedRange_ = std::make_pair(rtFrom_->value(), rtTo_->value());
  recompute_->stop();
  StartExplaining();
}

// ---- explaining ----

void SpectrumWindow::OnSettingChanged() {
  SaveViewerSettings(*store_, SettingsFromControls());
  recompute_->start();
}

void SpectrumWindow::StartExplaining() {
  if (closing_ || currentFile_ < 0) return;
  auto catalogue = files_[static_cast<std::size_t>(currentFile_)];
  const int row = ChosenCatalogueRow();
  const std::optional<std::pair<double, double>> range = summedRange_;
  // What is known of the spectrum before it is read: enough for its name
  // and for the ion mode a file gives.
  spectra::Spectrum description;
  if (range) {
    description.title = SumTitle(range->first, range->second);
    description.msLevel = 1;
    for (const spectra::Spectrum& s : catalogue->spectra)
      if (s.msLevel == 1 && s.retentionTime && *s.retentionTime >= range->first && *s.retentionTime <= range->second) {
        description.polarity = s.polarity;
        break;
      }
  } else if (row >= 0) {
    description = catalogue->spectra[static_cast<std::size_t>(row)];
    description.peaks.clear();
  } else {
    return;
  }
  const QString file = catalogue->path.isEmpty() ? catalogue->name : catalogue->path;
  const QString name = SpectrumName(description, file);
  const QString place = range ? QStringLiteral("%1, %2").arg(file, description.title)
                              : spectra::SpectrumPlace(file, description.index, description.title);
  auto request = ReadRequest(SettingsFromControls(), description, place);
  if (!request) {
    SetStatus(request.message());
    return;
  }
  const int job = ++explainJob_;
  auto* work = new BackgroundWork(this);
  if (explaining_) {
    // The older job's answer is no longer wanted; it finishes on its own.
    disconnect(explaining_, nullptr, this, nullptr);
    connect(explaining_, &BackgroundWork::finished, explaining_, &QObject::deleteLater);
  }
  explaining_ = work;
  explainShownBusy_->start();
  auto answer = std::make_shared<std::optional<ExplanationResult>>();
  connect(work, &BackgroundWork::finished, this, [this, work, job, answer] {
    OnExplainFinished(work, job, std::move(*answer));
  });
  work->Start([catalogue, row, range, name, file, request = *request, answer](WorkControl&) {
    Expected<spectra::Spectrum> spectrum =
        range ? CatalogueSum(*catalogue, range->first, range->second) : CatalogueSpectrum(*catalogue, row);
    if (!spectrum) {
      *answer = spectrum.failure();
      return;
    }
    const QString exportName = ExportBaseName(file, *spectrum);
    *answer = ExplainSpectrum(std::move(spectrum).value(), name, *request);
    if (**answer) (*answer)->value().exportName = exportName;
  });
  UpdateBusy();
}

void SpectrumWindow::OnExplainFinished(BackgroundWork* work, int job, std::optional<ExplanationResult> answer) {
  work->deleteLater();
  if (work == explaining_) explaining_ = nullptr;
  UpdateBusy();
  if (closing_ || job != explainJob_ || !answer) return;
  ExplanationResult result = std::move(*answer);
  if (!result) {
    const QString skipped = SkippedNotice();
    SetStatus(skipped.isEmpty() ? result.message() : result.message() + QLatin1Char('.') + skipped);
    return;
  }
  ShowExplanation(std::make_shared<const Answer>(std::move(result).value()));
}

void SpectrumWindow::ShowExplanation(SharedAnswer explanation) {
  explanation_ = std::move(explanation);
  const int first = explanation_->hypotheses.empty() ? -1 : 0;
  {
    const QSignalBlocker block(hypothesisTable_->selectionModel());
    hypothesisModel_->SetExplanation(explanation_);
  }
  peakModel_->SetExplanation(explanation_, first);
  plot_->SetExplanation(explanation_, first);
  if (first >= 0) hypothesisTable_->selectRow(hypothesisProxy_->mapFromSource(hypothesisModel_->index(first, 0)).row());
  hypothesisTable_->resizeColumnsToContents();
  peakTable_->resizeColumnsToContents();
  for (QAction* action : resultActions_) action->setEnabled(true);
  const int hypotheses = static_cast<int>(explanation_->hypotheses.size());
  QString message = QStringLiteral("%1: %2 peaks, %3 %4.")
                        .arg(explanation_->spectrumName)
                        .arg(explanation_->spectrum.peaks.size())
                        .arg(hypotheses)
                        .arg(hypotheses == 1 ? "hypothesis" : "hypotheses");
  SetStatus(message + SkippedNotice());
  emit explanationShown();
}

QString SpectrumWindow::SkippedNotice() const {
  // What was skipped in the file stays said while its spectra are shown.
  if (currentFile_ < 0) return {};
  const std::vector<Failure>& skipped = files_[static_cast<std::size_t>(currentFile_)]->skipped;
  if (skipped.empty()) return {};
  return QStringLiteral(" %1 of the file skipped: %2")
      .arg(skipped.size() == 1 ? QStringLiteral("1 spectrum") : QStringLiteral("%1 spectra").arg(skipped.size()),
           skipped.front().message);
}

void SpectrumWindow::OnHypothesisChosen() {
  const QModelIndexList rows = hypothesisTable_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const int hypothesis = hypothesisProxy_->mapToSource(rows.front()).row();
  peakModel_->SetHypothesis(hypothesis);
  plot_->SetHypothesis(hypothesis);
  plot_->SetHighlightedPeak(-1);
  StartFormulas(hypothesis);
}

void SpectrumWindow::StartFormulas(int hypothesis) {
  formulaModel_->SetCandidates({});
  const int job = ++formulaJob_;
  if (!explanation_ || closing_) return;
  using Result = Expected<std::vector<formula::FormulaCandidate>>;
  auto* work = new BackgroundWork(this);
  auto candidates = std::make_shared<std::optional<Result>>();
  connect(work, &BackgroundWork::finished, this, [this, work, job, candidates] {
    work->deleteLater();
    if (closing_ || job != formulaJob_ || !*candidates) return;
    Result result = std::move(**candidates);
    if (!result) {
      SetStatus(QStringLiteral("Formulas: %1").arg(result.message()));
      return;
    }
    formulaModel_->SetCandidates(std::move(result).value());
    formulaTable_->resizeColumnsToContents();
    emit formulasShown();
  });
  work->Start([explanation = explanation_, hypothesis, candidates](WorkControl&) {
    *candidates = HypothesisFormulaCandidates(*explanation, hypothesis, kFormulaCandidatesShown);
  });
}

void SpectrumWindow::OnPeakRowChosen() {
  const QModelIndex current = peakTable_->selectionModel()->currentIndex();
  if (!current.isValid()) {
    plot_->SetHighlightedPeak(-1);
    return;
  }
  plot_->SetHighlightedPeak(peakModel_->RowAt(peakProxy_->mapToSource(current).row()).peak);
}

void SpectrumWindow::OnPlotPeakClicked(int peak) {
  const int row = peakModel_->RowOfPeak(peak);
  if (row < 0) return;
  const QModelIndex index = peakProxy_->mapFromSource(peakModel_->index(row, 0));
  peakTable_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  peakTable_->scrollTo(index);
}
// ---- work ----

void SpectrumWindow::CancelWork() {
  pendingReads_.clear();
  if (reading_) reading_->RequestStop();
}

void SpectrumWindow::UpdateBusy() {
  // A reading, which can take minutes, shows the bar and the button that
  // stops it. An explanation mostly takes milliseconds and is replaced by
  // the next change of a setting; one that goes on (a large product-ion
  // spectrum read by its fragments) shows the bar once it has run a while,
  // so the bar does not flicker for the quick ones.
  const bool reading = reading_ != nullptr;
  const bool slow = explaining_ != nullptr && !explainShownBusy_->isActive();
  progress_->setVisible(reading || slow);
  cancel_->setVisible(reading);
}

}  // namespace velmora::viewer
