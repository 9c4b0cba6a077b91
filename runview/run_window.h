#pragma once

// The run window: an LC-MS run's chromatogram, the scan picked on it drawn
// and explained, the run's features and their groups in tables as the
// command line writes them, and the extracted-ion chromatograms of the group
// chosen. Reading and finding run on worker threads with progress and a way
// to stop; the window only shows the answers. A file or setting that cannot
// be used is named in the status line, and the last good answer stays on
// screen.

#include "answer.h"
#include "run_answer.h"
#include "run_scans.h"
#include "run_settings.h"

#include <QFutureWatcher>
#include <QMainWindow>

#include <atomic>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace velmora::viewer {
class LibraryRow;
class SpectrumPlot;
}

namespace velmora::runview {

class ChromatogramPlot;
class FeatureFilterProxy;
class ReportTableModel;
class XicPlot;

class RunWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit RunWindow(QWidget* parent = nullptr);
  ~RunWindow() override;

  // Reads the run; what was shown stays until the new one is read.
  void OpenRun(const QString& path);
  // Shows the scan of a row of the scan table, read and explained.
  void ShowScan(int row);

  // The run on screen, or null.
  const std::shared_ptr<const RunScans>& run() const { return run_; }
  // The scan shown and its explanation, or null.
  const viewer::SharedAnswer& scanExplanation() const { return scan_; }
  // The features and groups on screen, or null.
  const std::shared_ptr<const RunAnswer>& answer() const { return answer_; }
  // Finds the features and groups again with the settings shown.
  void FindFeatures();
  // The group drawn in the XIC plot (an index into the answer's groups), -1
  // for none.
  int chosenGroup() const { return group_; }
  QString statusText() const;
  bool busy() const;
  // The memory up to which a run's scans are kept (kKeepScansUpTo); runs
  // read afterwards keep theirs only below it.
  void SetKeepScansUpTo(qint64 bytes) { keepScansUpTo_ = bytes; }

  // How long a change of a setting waits for the next before it recomputes.
  static constexpr int kRecomputeDelayMs = 300;

 signals:
  // A run's chromatogram is on screen.
  void runShown();
  // A scan is drawn in the spectrum plot.
  void scanShown();
  // New features and groups are in the tables.
  void answerShown();
  // A group's XICs are drawn.
  void groupDrawn();
  // The status line says something new.
  void statusChanged(const QString& text);
  // Every piece of work of the window has ended.
  void workEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  using ScansResult = Expected<RunScans>;
  using ScanResult = Expected<viewer::Answer>;
  using AnswerResult = Expected<RunAnswer>;

  void BuildMenus();
  QWidget* BuildSettingsPanel();
  QWidget* BuildPlotPanel();
  QWidget* BuildTablePanel();
  void LoadSettingsIntoControls();
  RunSettingsTexts SettingsFromControls() const;
  viewer::ViewerSettings ExplanationSettings() const;

  void ChooseAndOpenRun();
  void OpenRunHere(const QStringList& paths);
  void OnRunRead(QFutureWatcher<ScansResult>* watcher, const QString& path, int said);
  void OnScanRead(QFutureWatcher<ScanResult>* watcher, int job, int said);
  void OnAnswerFound(QFutureWatcher<AnswerResult>* watcher, int job, int said);
  void ShowAnswer(std::shared_ptr<const RunAnswer> answer, int said);
  void OnFeatureChosen();
  void OnGroupChosen();
  void DrawGroup(int group);
  void OnFilterChanged();
  void OnSettingChanged();
  void Recompute();
  void CancelWork();
  void UpdateBusy();
  void ExportPlot(QWidget* plot, const QString& what, bool svg);
  void ExportText(const QString& what, const QString& extension, QString (*text)(const RunAnswer&));
  QString SuggestedPath(const QString& what, const QString& extension) const;
  void SetStatus(const QString& text);
  // Names a file or setting that cannot be used. What work begun before
  // says when it ends does not replace it: the refusal stays said.
  void Refuse(const QString& text);
  // Says what a piece of work begun when refusals() was `said` found, unless
  // a refusal has been said since.
  void SayFound(const QString& text, int said);
  int refusals() const { return refusals_; }
  template <class T>
  void Track(const QFuture<T>& future);

  std::unique_ptr<QSettings> store_;
  std::shared_ptr<const RunScans> run_;
  std::shared_ptr<const std::vector<features::ScanSummary>> scanTable_;
  viewer::SharedAnswer scan_;
  int scanRow_ = -1;

  QFutureWatcher<ScansResult>* reading_ = nullptr;
  std::shared_ptr<std::atomic<bool>> stopReading_;
  QString readingPath_;
  qint64 keepScansUpTo_ = kKeepScansUpTo;
  QFutureWatcher<ScanResult>* scanReading_ = nullptr;
  int scanJob_ = 0;
  QFutureWatcher<AnswerResult>* computing_ = nullptr;
  std::shared_ptr<std::atomic<bool>> stopComputing_;
  int answerJob_ = 0;
  std::shared_ptr<const RunAnswer> answer_;
  QString answerFault_;  // why the last finding gave no answer; empty after one that did
  std::shared_ptr<const std::vector<features::Feature>> features_;
  int group_ = -1;

  QComboBox* chromatogramKind_ = nullptr;
  ChromatogramPlot* chromatogram_ = nullptr;
  viewer::SpectrumPlot* spectrumPlot_ = nullptr;
  XicPlot* xicPlot_ = nullptr;
  QCheckBox* xicAbsolute_ = nullptr;
  QLineEdit* featureFilter_ = nullptr;
  ReportTableModel* featureModel_ = nullptr;
  FeatureFilterProxy* featureProxy_ = nullptr;
  QTableView* featureTable_ = nullptr;
  ReportTableModel* groupModel_ = nullptr;
  QSortFilterProxyModel* groupProxy_ = nullptr;
  QTableView* groupTable_ = nullptr;
  QPushButton* findFeatures_ = nullptr;
  QLineEdit* tolerance_ = nullptr;
  QLineEdit* minIntensity_ = nullptr;
  QComboBox* mode_ = nullptr;
  QDoubleSpinBox* correlation_ = nullptr;
  viewer::LibraryRow* library_ = nullptr;
  QTimer* recompute_ = nullptr;

  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::vector<QAction*> runActions_;
  std::vector<QAction*> answerActions_;
  // Every worker started, so that the window waits for each before it goes.
  std::vector<QFuture<void>> workers_;
  int refusals_ = 0;  // refusals said so far
  bool syncingSelection_ = false;
  bool closing_ = false;
};

}  // namespace velmora::runview
