#pragma once

// The run window: an LC-MS run's chromatogram, the scan picked on it drawn
// and explained, and the settings of the run's features. Reading runs on
// worker threads with progress and a way to stop; the window only shows the
// answers. A file or setting that cannot be used is named in the status
// line, and the last good answer stays on screen.

#include "answer.h"
#include "run_scans.h"
#include "run_settings.h"

#include <QFutureWatcher>
#include <QMainWindow>

#include <atomic>
#include <memory>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTimer;

namespace velmora::viewer {
class SpectrumPlot;
}

namespace velmora::runview {

class ChromatogramPlot;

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
  QString statusText() const;
  bool busy() const;

  // How long a change of a setting waits for the next before it recomputes.
  static constexpr int kRecomputeDelayMs = 300;

 signals:
  // A run's chromatogram is on screen.
  void runShown();
  // A scan is drawn in the spectrum plot.
  void scanShown();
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

  void BuildMenus();
  QWidget* BuildSettingsPanel();
  QWidget* BuildPlotPanel();
  void LoadSettingsIntoControls();
  RunSettingsTexts SettingsFromControls() const;
  viewer::ViewerSettings ExplanationSettings() const;

  void ChooseAndOpenRun();
  void OnRunRead(QFutureWatcher<ScansResult>* watcher, const QString& path);
  void OnScanRead(QFutureWatcher<ScanResult>* watcher, int job);
  void OnSettingChanged();
  void Recompute();
  void CancelWork();
  void UpdateBusy();
  void ExportPlot(QWidget* plot, const QString& what, bool svg);
  QString SuggestedPath(const QString& what, const QString& extension) const;
  void SetStatus(const QString& text);

  std::unique_ptr<QSettings> store_;
  std::shared_ptr<const RunScans> run_;
  std::shared_ptr<const std::vector<features::ScanSummary>> scanTable_;
  viewer::SharedAnswer scan_;
  int scanRow_ = -1;

  QFutureWatcher<ScansResult>* reading_ = nullptr;
  std::shared_ptr<std::atomic<bool>> stopReading_;
  QString readingPath_;
  QFutureWatcher<ScanResult>* scanReading_ = nullptr;
  int scanJob_ = 0;

  QComboBox* chromatogramKind_ = nullptr;
  ChromatogramPlot* chromatogram_ = nullptr;
  viewer::SpectrumPlot* spectrumPlot_ = nullptr;
  QLineEdit* tolerance_ = nullptr;
  QLineEdit* minIntensity_ = nullptr;
  QComboBox* mode_ = nullptr;
  QDoubleSpinBox* correlation_ = nullptr;
  QTimer* recompute_ = nullptr;

  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::vector<QAction*> runActions_;
  bool closing_ = false;
};

}  // namespace velmora::runview
