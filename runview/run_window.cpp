// The run window's controls, menus and layout, its settings and its window
// events. The work on worker threads stands in run_window_work.cpp.

#include "run_window.h"

#include "chromatogram_plot.h"
#include "feature_filter.h"
#include "library_row.h"
#include "report_table_model.h"
#include "spectrum_plot.h"
#include "viewer_settings.h"
#include "window_parts.h"
#include "xic_plot.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::runview {
// The order matters: the panels create the controls that LoadSettingsIntoControls fills, and the
// status bar must exist before SetStatus writes to it. The store is opened in the initializer list
// because the settings and the window's place are both read from it here.
RunWindow::RunWindow(QWidget* parent) : QMainWindow(parent), store_(viewer::OpenViewerSettingsStore()) {
  setObjectName(QStringLiteral("RunWindow"));
  setWindowTitle(QStringLiteral("Run - Velmora"));
  setAcceptDrops(true);

  recompute_ = new QTimer(this);
  // Single shot, so one wait leads to one Recompute. Starting a running QTimer begins its interval
  // anew, which lets a burst of edits end in a single recomputation.
  recompute_->setSingleShot(true);
  recompute_->setInterval(kRecomputeDelayMs);
  connect(recompute_, &QTimer::timeout, this, &RunWindow::Recompute);

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(BuildSettingsPanel());
  leftLayout->addWidget(BuildTablePanel(), 1);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  // closeEvent finds the splitter again by this name, so the two must change together.
  splitter->setObjectName(QStringLiteral("runSplitter"));
  splitter->addWidget(left);
  splitter->addWidget(BuildPlotPanel());
  // With stretch 0 and 1, the plots take the extra width when the window grows, and the settings
  // and tables keep theirs.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({560, 800});
  setCentralWidget(splitter);

  const viewer::WorkStatusBar bar = viewer::AddWorkStatusBar(*this, QStringLiteral("Stop the work (Esc)"));
  status_ = bar.status;
  progress_ = bar.progress;
  cancel_ = bar.cancel;
  connect(cancel_, &QPushButton::clicked, this, &RunWindow::CancelWork);

  BuildMenus();
  LoadSettingsIntoControls();

  // Comes after setSizes, which would otherwise overwrite a splitter position restored here. The
  // "RunWindow" key must match the one closeEvent saves under.
  viewer::RestoreWindowPlace(*this, *store_, QStringLiteral("RunWindow"), *splitter, QSize(1320, 860));
  SetStatus(QStringLiteral("Open an LC-MS run, mzML or mzXML (Ctrl+O), or drop one here."));
}

// Cancels before it waits, so that the wait is not for work still meant to run to its end. It does
// not rely on closeEvent having run, since a window can be destroyed without being closed; the
// settings, though, are saved in closeEvent and not here.
RunWindow::~RunWindow() {
  CancelWork();
  // The workers hold only shared copies of what they read; waiting here
  // keeps them from reporting to a window that is gone.
  for (QFuture<void>& worker : workers_) worker.waitForFinished();
}

// Builds the menus and sorts the actions that depend on data into two lists, which start disabled.
// The lambdas capture the window and read its members when triggered, so they act on the run, scan
// and plots of that moment. Each action has an object name by which it can be found without its
// visible text.
void RunWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("&Open run..."), this, &RunWindow::ChooseAndOpenRun);
  open->setObjectName(QStringLiteral("actOpen"));
  open->setShortcut(QKeySequence::Open);
  file->addSeparator();
  QAction* chromatogramPng = file->addAction(QStringLiteral("Export chromatogram as P&NG..."), this,
                                             [this] { ExportPlot(chromatogram_, QStringLiteral("chromatogram"), false); });
  chromatogramPng->setObjectName(QStringLiteral("actExportChromatogramPng"));
  QAction* chromatogramSvg = file->addAction(QStringLiteral("Export chromatogram as SVG..."), this,
                                             [this] { ExportPlot(chromatogram_, QStringLiteral("chromatogram"), true); });
  chromatogramSvg->setObjectName(QStringLiteral("actExportChromatogramSvg"));
  QAction* spectrumPng = file->addAction(QStringLiteral("Export spectrum as PNG..."), this,
                                         [this] { ExportPlot(spectrumPlot_, QStringLiteral("spectrum"), false); });
  spectrumPng->setObjectName(QStringLiteral("actExportSpectrumPng"));
  QAction* spectrumSvg = file->addAction(QStringLiteral("Export spectrum as SVG..."), this,
                                         [this] { ExportPlot(spectrumPlot_, QStringLiteral("spectrum"), true); });
  spectrumSvg->setObjectName(QStringLiteral("actExportSpectrumSvg"));
  QAction* xicPng =
      file->addAction(QStringLiteral("Export XICs as PNG..."), this, [this] { ExportPlot(xicPlot_, QStringLiteral("xic"), false); });
  xicPng->setObjectName(QStringLiteral("actExportXicPng"));
  QAction* xicSvg =
      file->addAction(QStringLiteral("Export XICs as SVG..."), this, [this] { ExportPlot(xicPlot_, QStringLiteral("xic"), true); });
  xicSvg->setObjectName(QStringLiteral("actExportXicSvg"));
  file->addSeparator();
  // ExportText takes the function that turns a RunAnswer into text, so the exports differ only in
  // that function, the name and the extension. The group table and the group spectra share the
  // name "groups" and are told apart by csv and mgf.
  QAction* featuresCsv = file->addAction(QStringLiteral("Export &features as CSV..."), this,
                                         [this] { ExportText(QStringLiteral("features"), QStringLiteral("csv"), &FeaturesCsv); });
  featuresCsv->setObjectName(QStringLiteral("actExportFeatures"));
  featuresCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  QAction* groupsCsv = file->addAction(QStringLiteral("Export &groups as CSV..."), this,
                                       [this] { ExportText(QStringLiteral("groups"), QStringLiteral("csv"), &GroupsCsv); });
  groupsCsv->setObjectName(QStringLiteral("actExportGroups"));
  groupsCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  QAction* edgesCsv = file->addAction(QStringLiteral("Export group &edges as CSV..."), this,
                                      [this] { ExportText(QStringLiteral("edges"), QStringLiteral("csv"), &EdgesCsv); });
  edgesCsv->setObjectName(QStringLiteral("actExportEdges"));
  QAction* groupsMgf = file->addAction(QStringLiteral("Export group spectra as &MGF..."), this,
                                       [this] { ExportText(QStringLiteral("groups"), QStringLiteral("mgf"), &GroupsMgf); });
  groupsMgf->setObjectName(QStringLiteral("actExportMgf"));
  file->addSeparator();
  QAction* close = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
  close->setObjectName(QStringLiteral("actClose"));
  close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));

  QMenu* features = menuBar()->addMenu(QStringLiteral("F&eatures"));
  QAction* find = features->addAction(QStringLiteral("&Find features again"), this, &RunWindow::FindFeatures);
  find->setObjectName(QStringLiteral("actFindFeatures"));
  find->setShortcut(QKeySequence::Refresh);
  QAction* filter = features->addAction(QStringLiteral("F&ilter features"), this, [this] {
    featureFilter_->setFocus();
    // Selecting the old filter lets the next typed words replace it.
    featureFilter_->selectAll();
  });
  filter->setObjectName(QStringLiteral("actFilter"));
  filter->setShortcut(QKeySequence::Find);

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  QAction* whole = view->addAction(QStringLiteral("&Whole run"), this, [this] { chromatogram_->ResetZoom(); });
  whole->setObjectName(QStringLiteral("actResetZoom"));
  whole->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  QAction* next = view->addAction(QStringLiteral("&Next scan"), this, [this] {
    // scanRow_ is -1 while no scan is shown, so the first step forward opens row 0. With 3 scans
    // and row 2 shown, 2 + 1 < 3 is false and nothing happens.
    if (run_ && scanRow_ + 1 < static_cast<int>(run_->scans.size())) ShowScan(scanRow_ + 1);
  });
  next->setObjectName(QStringLiteral("actNextScan"));
  next->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  QAction* previous = view->addAction(QStringLiteral("&Previous scan"), this, [this] {
    // Does nothing at row 0, and nothing at -1 either, so stepping back cannot ask for a negative
    // row.
    if (run_ && scanRow_ > 0) ShowScan(scanRow_ - 1);
  });
  previous->setObjectName(QStringLiteral("actPreviousScan"));
  previous->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));

  QAction* cancel = new QAction(QStringLiteral("Cancel work"), this);
  cancel->setObjectName(QStringLiteral("actCancel"));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(cancel, &QAction::triggered, this, &RunWindow::CancelWork);
  // The action is in no menu, and a shortcut works only for an action that belongs to a widget;
  // adding it to the window is what makes Esc work.
  addAction(cancel);

  // The first list needs a run on screen, the second an answer with features and groups. Opening,
  // filtering, resetting the zoom, closing and cancelling are in neither list and stay enabled, so
  // they must cope with an empty window. A new action that reads run_ or answer_ belongs in one of
  // the lists.
  runActions_ = {chromatogramPng, chromatogramSvg, spectrumPng, spectrumSvg, next, previous, find};
  answerActions_ = {xicPng, xicSvg, featuresCsv, groupsCsv, edgesCsv, groupsMgf};
  for (QAction* action : runActions_) action->setEnabled(false);
  for (QAction* action : answerActions_) action->setEnabled(false);
}

QWidget* RunWindow::BuildSettingsPanel() {
  auto* panel = new QGroupBox(QStringLiteral("Features"), this);
  panel->setObjectName(QStringLiteral("grpRunSettings"));
  auto* form = new QFormLayout(panel);

  mode_ = new QComboBox(panel);
  mode_->setObjectName(QStringLiteral("cbRunIonMode"));
  // The enum value travels as item data. Loading and reading back go by that data, so the entries
  // can be reordered or reworded without changing what is saved.
  mode_->addItem(QStringLiteral("from file"), static_cast<int>(viewer::IonModeChoice::kFromFile));
  mode_->addItem(QStringLiteral("positive"), static_cast<int>(viewer::IonModeChoice::kPositive));
  mode_->addItem(QStringLiteral("negative"), static_cast<int>(viewer::IonModeChoice::kNegative));
  form->addRow(QStringLiteral("Ion &mode"), mode_);

  tolerance_ = new QLineEdit(panel);
  tolerance_->setObjectName(QStringLiteral("txtRunTolerance"));
  tolerance_->setToolTip(QStringLiteral("How far a centroid may stand from its trace, in ppm or Da: 10ppm, 0.005Da"));
  form->addRow(QStringLiteral("&Tolerance"), tolerance_);

  minIntensity_ = new QLineEdit(panel);
  minIntensity_->setObjectName(QStringLiteral("txtRunMinIntensity"));
  minIntensity_->setToolTip(QStringLiteral("Features whose apex is lower are left out; 0 leaves it to the noise level"));
  form->addRow(QStringLiteral("Min &intensity"), minIntensity_);

  correlation_ = new QDoubleSpinBox(panel);
  correlation_->setObjectName(QStringLiteral("spnCorrelation"));
  correlation_->setRange(0, 1);
  // The spin box rounds what it is given to two decimals: a stored 0.8125 is shown as 0.81, and
  // 0.81 is what closeEvent saves.
  correlation_->setDecimals(2);
  correlation_->setSingleStep(0.05);
  correlation_->setToolTip(QStringLiteral("How alike two features' elution profiles must be to be ions of one compound"));
  form->addRow(QStringLiteral("Co-&elution"), correlation_);

  // The row is handed a function rather than a folder, so the last folder is looked up in the
  // store when the function is called, not fixed while the window is built.
  library_ = new viewer::LibraryRow(panel, {"lblRunLibrary", "cmdRunLibrary", "cmdRunNoLibrary"},
                                    [this] { return viewer::LastFolder(*store_); });
  form->addRow(QStringLiteral("Compounds"), library_);

  findFeatures_ = new QPushButton(QStringLiteral("&Find features"), panel);
  findFeatures_->setObjectName(QStringLiteral("cmdFindFeatures"));
  findFeatures_->setToolTip(QStringLiteral("Find the run's features and group them again (F5)"));
  // Stays off until there is a run to search. The button is separate from the menu's find action,
  // which runActions_ switches, so both have to be enabled and disabled.
  findFeatures_->setEnabled(false);
  connect(findFeatures_, &QPushButton::clicked, this, &RunWindow::FindFeatures);
  form->addRow(QString(), findFeatures_);
  return panel;
}

// Builds two tables, features above groups, each as a chain of model, proxy and view. The proxies
// sort, and the feature proxy also filters, so a row in a view is not the row in its model: an
// index from a selection must be mapped through the proxy before it is used on the model.
QWidget* RunWindow::BuildTablePanel() {
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("tableSplitter"));

  auto* featurePanel = new QWidget(splitter);
  auto* featureLayout = new QVBoxLayout(featurePanel);
  featureLayout->setContentsMargins(0, 0, 0, 0);
  featureFilter_ = new QLineEdit(featurePanel);
  featureFilter_->setObjectName(QStringLiteral("txtFeatureFilter"));
  featureFilter_->setPlaceholderText(QStringLiteral("Filter (Ctrl+F): 195.09, 190-220, rt:300-360, [M+Na]+"));
  featureFilter_->setClearButtonEnabled(true);
  featureFilter_->setToolTip(QStringLiteral(
      "Words a feature must all match: an m/z to the decimals written, an m/z range such as 190-220, "
      "a retention-time range in seconds such as rt:300-360, or a piece of its ion"));
  connect(featureFilter_, &QLineEdit::textChanged, this, &RunWindow::OnFilterChanged);
  featureLayout->addWidget(featureFilter_);
  featureModel_ = new ReportTableModel(this);
  featureProxy_ = new FeatureFilterProxy(this);
  featureProxy_->setSourceModel(featureModel_);
  featureTable_ = viewer::MakeResultTable(featurePanel, "featureTable", featureProxy_,
                                          QAbstractItemView::SingleSelection);
  featureTable_->sortByColumn(0, Qt::AscendingOrder);
  // A view gets a new selection model whenever its model is set, so this connection has to follow
  // the creation of the table and would be lost if another model were set later.
  connect(featureTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RunWindow::OnFeatureChosen);
  featureLayout->addWidget(featureTable_, 1);
  splitter->addWidget(featurePanel);

  groupModel_ = new ReportTableModel(this);
  groupProxy_ = new QSortFilterProxyModel(this);
  groupProxy_->setSourceModel(groupModel_);
  // By default the proxy compares the display role. The separate role lets the model offer values
  // meant for sorting; compared as text, "1000" would come before "200".
  groupProxy_->setSortRole(ReportTableModel::kSortRole);
  groupTable_ = viewer::MakeResultTable(splitter, "groupTable", groupProxy_, QAbstractItemView::SingleSelection);
  groupTable_->sortByColumn(0, Qt::AscendingOrder);
  connect(groupTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RunWindow::OnGroupChosen);
  splitter->addWidget(groupTable_);
  splitter->setSizes({500, 260});
  return splitter;
}

// Stacks the chromatogram, the spectrum of the scan picked on it and the XICs. A click on the
// chromatogram goes to ShowScan, the same way in that the next and previous scan actions use.
QWidget* RunWindow::BuildPlotPanel() {
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("plotSplitter"));

  auto* top = new QWidget(splitter);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  chromatogramKind_ = new QComboBox(top);
  chromatogramKind_->setObjectName(QStringLiteral("cbChromatogram"));
  chromatogramKind_->addItem(QStringLiteral("Total ion chromatogram"), static_cast<int>(ChromatogramKind::kTotalIon));
  chromatogramKind_->addItem(QStringLiteral("Base peak chromatogram"), static_cast<int>(ChromatogramKind::kBasePeak));
  auto* kindLabel = new QLabel(QStringLiteral("C&hromatogram"), top);
  kindLabel->setBuddy(chromatogramKind_);
  row->addWidget(kindLabel);
  row->addWidget(chromatogramKind_);
  row->addStretch(1);
  topLayout->addLayout(row);
  chromatogram_ = new ChromatogramPlot(top);
  chromatogram_->setObjectName(QStringLiteral("chromatogramPlot"));
  chromatogram_->setMinimumHeight(200);
  topLayout->addWidget(chromatogram_, 1);
  // Connected after the entries are added and the plot exists: adding the first entry to an empty
  // box moves its index from -1 to 0, which would call this with chromatogram_ still null.
  connect(chromatogramKind_, &QComboBox::currentIndexChanged, this, [this] {
    chromatogram_->SetKind(static_cast<ChromatogramKind>(chromatogramKind_->currentData().toInt()));
  });
  connect(chromatogram_, &ChromatogramPlot::scanClicked, this, &RunWindow::ShowScan);
  splitter->addWidget(top);

  spectrumPlot_ = new viewer::SpectrumPlot(splitter);
  spectrumPlot_->setObjectName(QStringLiteral("runSpectrumPlot"));
  spectrumPlot_->setMinimumHeight(160);
  splitter->addWidget(spectrumPlot_);

  auto* bottom = new QWidget(splitter);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  xicPlot_ = new XicPlot(bottom);
  xicPlot_->setObjectName(QStringLiteral("xicPlot"));
  xicPlot_->setMinimumHeight(160);
  bottomLayout->addWidget(xicPlot_, 1);
  xicAbsolute_ = new QCheckBox(QStringLiteral("&Absolute intensities"), bottom);
  xicAbsolute_->setObjectName(QStringLiteral("chkXicAbsolute"));
  xicAbsolute_->setToolTip(QStringLiteral("Draw each ion at its own heights instead of scaled to its apex"));
  connect(xicAbsolute_, &QCheckBox::toggled, this, [this](bool absolute) { xicPlot_->SetAbsolute(absolute); });
  bottomLayout->addWidget(xicAbsolute_);
  splitter->addWidget(bottom);
  splitter->setSizes({300, 260, 260});
  return splitter;
}

// Meant to run once, from the constructor, after the panels are built. A second call would connect
// each control again, and one edit would then call OnSettingChanged twice.
void RunWindow::LoadSettingsIntoControls() {
  const RunSettingsTexts settings = LoadRunSettings(*store_);
  // findData looks the mode up by the enum value stored with the entry. It gives -1 for a value
  // without an entry, which would leave the box with no choice, so a new mode needs an entry in
  // BuildSettingsPanel.
  mode_->setCurrentIndex(mode_->findData(static_cast<int>(settings.mode)));
  tolerance_->setText(settings.tolerance);
  minIntensity_->setText(settings.minIntensity);
  correlation_->setValue(settings.correlation);
  library_->SetPath(settings.libraryFile);
  // Connected after the controls hold the saved values, so loading them
  // starts no work.
  connect(mode_, &QComboBox::currentIndexChanged, this, &RunWindow::OnSettingChanged);
  for (QLineEdit* edit : {tolerance_, minIntensity_})
    connect(edit, &QLineEdit::textChanged, this, &RunWindow::OnSettingChanged);
  connect(correlation_, &QDoubleSpinBox::valueChanged, this, &RunWindow::OnSettingChanged);
  connect(library_, &viewer::LibraryRow::changed, this, &RunWindow::OnSettingChanged);
}

// The counterpart of LoadSettingsIntoControls. The texts are taken as typed, without parsing, so a
// half-written tolerance is returned, and saved on closing, just as it stands.
RunSettingsTexts RunWindow::SettingsFromControls() const {
  RunSettingsTexts settings;
  settings.mode = static_cast<viewer::IonModeChoice>(mode_->currentData().toInt());
  settings.tolerance = tolerance_->text();
  settings.minIntensity = minIntensity_->text();
  settings.correlation = correlation_->value();
  settings.libraryFile = library_->path();
  return settings;
}

viewer::ViewerSettings RunWindow::ExplanationSettings() const {
  // A scan is explained with the run's mode and tolerance; the rest are the
  // spectrum window's defaults.
  viewer::ViewerSettings settings;
  // Taken from the controls rather than the store, so an edit counts before it has been saved.
  settings.mode = static_cast<viewer::IonModeChoice>(mode_->currentData().toInt());
  settings.tolerance = tolerance_->text();
  return settings;
}

QString RunWindow::statusText() const { return status_->text(); }

bool RunWindow::busy() const {
  // A waiting recompute timer counts as work. After an edit the window is thus busy through the
  // delay, before any worker has started, and whoever waits for it to be idle does not stop too
  // early.
  return reading_ != nullptr || scanReading_ != nullptr || computing_ != nullptr || recompute_->isActive();
}

void RunWindow::SetStatus(const QString& text) {
  // The label is set before the signal goes out, so a listener that calls statusText() reads the
  // new text. The signal is sent even when the text is the same as before.
  status_->setText(text);
  emit statusChanged(text);
}

void RunWindow::Refuse(const QString& text) {
  // Raising the count is what outdates the number held by work already begun, so that SayFound
  // drops its message. Plain progress or results must go through SetStatus or SayFound, or they
  // would silence running work.
  ++refusals_;
  SetStatus(text);
}

void RunWindow::SayFound(const QString& text, int said) {
  // Work begun at a count of 2 carries said = 2. If a refusal raises the count to 3 meanwhile, 2
  // == 3 fails and the refusal stays in the status line; without one, the result is shown.
  if (said == refusals_) SetStatus(text);
}

void RunWindow::closeEvent(QCloseEvent* event) {
  // Set before the cancelling, so that whatever the cancelling sets off can already see that the
  // window is closing.
  closing_ = true;
  CancelWork();
  // A setting changed just before closing may still be waiting in the timer; stopping it keeps a
  // hidden window from starting new work. The change itself is not lost, since the settings are
  // saved from the controls below.
  recompute_->stop();
  viewer::SaveWindowPlace(*this, *store_, QStringLiteral("RunWindow"),
                          findChild<QSplitter*>(QStringLiteral("runSplitter")));
  SaveRunSettings(*store_, SettingsFromControls());
  QMainWindow::closeEvent(event);
}

void RunWindow::dragEnterEvent(QDragEnterEvent* event) { viewer::AcceptDragOfFiles(event); }

void RunWindow::dropEvent(QDropEvent* event) {
  // An empty list means the drop held no files to open, and the run on screen is left alone.
  // Otherwise the whole list is passed on, and OpenRunHere decides what to do with several paths.
  if (const QStringList paths = viewer::TakeDroppedFiles(event); !paths.isEmpty()) OpenRunHere(paths);
}

}  // namespace velmora::runview
