#pragma once

// The spectrum window: a file's spectra in a chooser, the chosen one drawn
// as a stick plot with its peaks explained, the ranked hypotheses and the
// peak table of the chosen one, and the settings of the explanation. Reading
// and explaining run on worker threads; the window only shows their answers.
// A file, spectrum or setting that cannot be used is named in the status
// line, and the last good answer stays on screen.

#include "answer.h"
#include "spectrum_catalogue.h"
#include "viewer_settings.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QSortFilterProxyModel;
class QSpinBox;
class QSplitter;
class QTableView;
class QTimer;

namespace velmora {
class BackgroundWork;
}

namespace velmora::viewer {

// The window width from which the candidate tables and the peak table stand
// side by side with every column shown.
inline constexpr int kSideBySideTablesWidth = 1700;

class FormulaTableModel;
class HypothesisTableModel;
class PeakTableModel;
class SpectrumListModel;
class LibraryRow;
class SpectrumPlot;

class SpectrumWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit SpectrumWindow(QWidget* parent = nullptr);
  ~SpectrumWindow() override;

  // Reads the files one after the other; each one read is added to the open
  // files and shown.
  void OpenFiles(const QStringList& paths);
  // Reads the clipboard's text as a spectrum.
  void PasteSpectrum();

  // The answer on screen, or null.
  const SharedAnswer& explanation() const { return explanation_; }
  QString statusText() const;
  bool busy() const;

  // How long a change of a setting waits for the next before it recomputes.
  static constexpr int kRecomputeDelayMs = 300;
  // How long an explanation runs before the busy bar shows.
  static constexpr int kSlowExplanationMs = 400;

 signals:
  // A file's spectra are listed in the chooser.
  void catalogueShown();
  // A new answer is on screen.
  void explanationShown();
  // The formula candidates of the chosen hypothesis are listed.
  void formulasShown();
  // The status line says something new (a fault, or what was done).
  void statusChanged(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using CatalogueResult = Expected<SpectrumCatalogue>;
  using ExplanationResult = Expected<Answer>;

  void BuildMenus();
  void resizeEvent(QResizeEvent* event) override;
  // What Help ▸ Keyboard shortcuts lists: every action's shortcut, then the plot's mouse and keys.
  QString ShortcutsText() const;
  QWidget* BuildChooserPanel();
  QWidget* BuildSettingsPanel();
  QWidget* BuildResultPanel();
  void SetTabOrder();
  void LoadSettingsIntoControls();
  ViewerSettings SettingsFromControls() const;

  void ChooseAndOpenFiles();
  void StartNextRead();
  void OnReadFinished(BackgroundWork* work, const QString& source, std::optional<CatalogueResult> read);
  void ShowCatalogue(int fileIndex);
  void OnSpectrumChosen();
  void SumRetentionTimeRange();
  void OnSettingChanged();
  void StartExplaining();
  void OnExplainFinished(BackgroundWork* work, int job, std::optional<ExplanationResult> result);
  void ShowExplanation(SharedAnswer explanation);
  QString SkippedNotice() const;  // " 1 spectrum of the file skipped: ...", or empty
  void OnHypothesisChosen();
  void StartFormulas(int hypothesis);
  void OnPeakRowChosen();
  void OnPlotPeakClicked(int peak);
  void EditIonList();
  void UpdateIonListLabel();
  void CancelWork();
  void UpdateBusy();

  void ExportCsv();
  void ExportAnswer();
  void ExportPlot(bool svg);
  void CopySelectedRows();
  QString SuggestedExportPath(const QString& extension) const;

  void SetStatus(const QString& text);
  int ChosenCatalogueRow() const;

  QSplitter* tables_ = nullptr;
  std::unique_ptr<QSettings> store_;
  std::vector<std::shared_ptr<const SpectrumCatalogue>> files_;
  int currentFile_ = -1;
  // What waits to be read, in order: a file, or text from the clipboard.
  struct PendingRead {
    QString path;
    QString text;
    bool fromClipboard = false;
  };
  std::vector<PendingRead> pendingReads_;
  BackgroundWork* reading_ = nullptr;
  BackgroundWork* explaining_ = nullptr;
  int explainJob_ = 0;
  SharedAnswer explanation_;
  // The retention-time range summed into the spectrum shown, when that is
  // what the user chose instead of one spectrum.
  std::optional<std::pair<double, double>> summedRange_;

  QComboBox* fileChooser_ = nullptr;
  QLineEdit* filter_ = nullptr;
  SpectrumListModel* listModel_ = nullptr;
  QSortFilterProxyModel* listProxy_ = nullptr;
  QTableView* chooser_ = nullptr;
  QDoubleSpinBox* rtFrom_ = nullptr;
  QDoubleSpinBox* rtTo_ = nullptr;
  QPushButton* sumRange_ = nullptr;

  QComboBox* mode_ = nullptr;
  QLineEdit* tolerance_ = nullptr;
  QLineEdit* knownMass_ = nullptr;
  QSpinBox* maxCharge_ = nullptr;
  QSpinBox* maxMultimer_ = nullptr;
  QLineEdit* minIntensity_ = nullptr;
  QLabel* ionList_ = nullptr;
  QPushButton* editIons_ = nullptr;
  QString ionListText_;
  QString ionListFile_;
  LibraryRow* libraryRow_ = nullptr;
  QPushButton* chooseLibrary_ = nullptr;
  QPushButton* clearLibrary_ = nullptr;
  QTimer* recompute_ = nullptr;
  QTimer* explainShownBusy_ = nullptr;  // running: an explanation has not yet run long enough to show the bar

  SpectrumPlot* plot_ = nullptr;
  HypothesisTableModel* hypothesisModel_ = nullptr;
  QSortFilterProxyModel* hypothesisProxy_ = nullptr;
  QTableView* hypothesisTable_ = nullptr;
  FormulaTableModel* formulaModel_ = nullptr;
  QSortFilterProxyModel* formulaProxy_ = nullptr;
  QTableView* formulaTable_ = nullptr;
  int formulaJob_ = 0;
  PeakTableModel* peakModel_ = nullptr;
  QSortFilterProxyModel* peakProxy_ = nullptr;
  QTableView* peakTable_ = nullptr;

  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::vector<QAction*> resultActions_;
  bool closing_ = false;
};

}  // namespace velmora::viewer
