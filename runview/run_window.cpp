// The run window's controls, menus and layout, its settings and its window
// events. The work on worker threads stands in run_window_work.cpp.

#include "run_window.h"

#include "chromatogram_plot.h"
#include "spectrum_plot.h"
#include "viewer_settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora::runview {

RunWindow::RunWindow(QWidget* parent) : QMainWindow(parent), store_(viewer::OpenViewerSettingsStore()) {
  setObjectName(QStringLiteral("RunWindow"));
  setWindowTitle(QStringLiteral("Run - Velmora"));
  setAcceptDrops(true);

  recompute_ = new QTimer(this);
  recompute_->setSingleShot(true);
  recompute_->setInterval(kRecomputeDelayMs);
  connect(recompute_, &QTimer::timeout, this, &RunWindow::Recompute);

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(BuildSettingsPanel());
  leftLayout->addStretch(1);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("runSplitter"));
  splitter->addWidget(left);
  splitter->addWidget(BuildPlotPanel());
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({420, 900});
  setCentralWidget(splitter);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblStatus"));
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progressWork"));
  progress_->setMaximumWidth(200);
  progress_->setTextVisible(false);
  progress_->hide();
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  cancel_->setToolTip(QStringLiteral("Stop the work (Esc)"));
  cancel_->hide();
  connect(cancel_, &QPushButton::clicked, this, &RunWindow::CancelWork);
  statusBar()->addWidget(status_, 1);
  statusBar()->addPermanentWidget(progress_);
  statusBar()->addPermanentWidget(cancel_);

  BuildMenus();
  LoadSettingsIntoControls();

  const QByteArray geometry = store_->value(QStringLiteral("RunWindow/geometry")).toByteArray();
  if (geometry.isEmpty() || !restoreGeometry(geometry)) resize(1320, 860);
  const QByteArray split = store_->value(QStringLiteral("RunWindow/splitter")).toByteArray();
  if (!split.isEmpty()) splitter->restoreState(split);
  SetStatus(QStringLiteral("Open an LC-MS run, mzML or mzXML (Ctrl+O), or drop one here."));
}

RunWindow::~RunWindow() {
  CancelWork();
  // The workers hold only shared copies of what they read; waiting here
  // keeps them from reporting to a window that is gone.
  if (reading_) reading_->waitForFinished();
  if (scanReading_) scanReading_->waitForFinished();
}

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
  file->addSeparator();
  QAction* close = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
  close->setObjectName(QStringLiteral("actClose"));
  close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  QAction* whole = view->addAction(QStringLiteral("&Whole run"), this, [this] { chromatogram_->ResetZoom(); });
  whole->setObjectName(QStringLiteral("actResetZoom"));
  whole->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  QAction* next = view->addAction(QStringLiteral("&Next scan"), this, [this] {
    if (run_ && scanRow_ + 1 < static_cast<int>(run_->scans.size())) ShowScan(scanRow_ + 1);
  });
  next->setObjectName(QStringLiteral("actNextScan"));
  next->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  QAction* previous = view->addAction(QStringLiteral("&Previous scan"), this, [this] {
    if (run_ && scanRow_ > 0) ShowScan(scanRow_ - 1);
  });
  previous->setObjectName(QStringLiteral("actPreviousScan"));
  previous->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));

  QAction* cancel = new QAction(QStringLiteral("Cancel work"), this);
  cancel->setObjectName(QStringLiteral("actCancel"));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(cancel, &QAction::triggered, this, &RunWindow::CancelWork);
  addAction(cancel);

  runActions_ = {chromatogramPng, chromatogramSvg, spectrumPng, spectrumSvg, next, previous};
  for (QAction* action : runActions_) action->setEnabled(false);
}

QWidget* RunWindow::BuildSettingsPanel() {
  auto* panel = new QGroupBox(QStringLiteral("Features"), this);
  panel->setObjectName(QStringLiteral("grpRunSettings"));
  auto* form = new QFormLayout(panel);

  mode_ = new QComboBox(panel);
  mode_->setObjectName(QStringLiteral("cbRunIonMode"));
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
  correlation_->setDecimals(2);
  correlation_->setSingleStep(0.05);
  correlation_->setToolTip(QStringLiteral("How alike two features' elution profiles must be to be ions of one compound"));
  form->addRow(QStringLiteral("Co-&elution"), correlation_);
  return panel;
}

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
  connect(chromatogramKind_, &QComboBox::currentIndexChanged, this, [this] {
    chromatogram_->SetKind(static_cast<ChromatogramKind>(chromatogramKind_->currentData().toInt()));
  });
  connect(chromatogram_, &ChromatogramPlot::scanClicked, this, &RunWindow::ShowScan);
  splitter->addWidget(top);

  spectrumPlot_ = new viewer::SpectrumPlot(splitter);
  spectrumPlot_->setObjectName(QStringLiteral("runSpectrumPlot"));
  spectrumPlot_->setMinimumHeight(200);
  splitter->addWidget(spectrumPlot_);
  splitter->setSizes({400, 400});
  return splitter;
}

void RunWindow::LoadSettingsIntoControls() {
  const RunSettingsTexts settings = LoadRunSettings(*store_);
  mode_->setCurrentIndex(mode_->findData(static_cast<int>(settings.mode)));
  tolerance_->setText(settings.tolerance);
  minIntensity_->setText(settings.minIntensity);
  correlation_->setValue(settings.correlation);
  // Connected after the controls hold the saved values, so loading them
  // starts no work.
  connect(mode_, &QComboBox::currentIndexChanged, this, &RunWindow::OnSettingChanged);
  for (QLineEdit* edit : {tolerance_, minIntensity_})
    connect(edit, &QLineEdit::textChanged, this, &RunWindow::OnSettingChanged);
  connect(correlation_, &QDoubleSpinBox::valueChanged, this, &RunWindow::OnSettingChanged);
}

RunSettingsTexts RunWindow::SettingsFromControls() const {
  RunSettingsTexts settings;
  settings.mode = static_cast<viewer::IonModeChoice>(mode_->currentData().toInt());
  settings.tolerance = tolerance_->text();
  settings.minIntensity = minIntensity_->text();
  settings.correlation = correlation_->value();
  return settings;
}

viewer::ViewerSettings RunWindow::ExplanationSettings() const {
  // A scan is explained with the run's mode and tolerance; the rest are the
  // spectrum window's defaults.
  viewer::ViewerSettings settings;
  settings.mode = static_cast<viewer::IonModeChoice>(mode_->currentData().toInt());
  settings.tolerance = tolerance_->text();
  return settings;
}

QString RunWindow::statusText() const { return status_->text(); }

bool RunWindow::busy() const { return reading_ != nullptr || scanReading_ != nullptr || recompute_->isActive(); }

void RunWindow::SetStatus(const QString& text) {
  status_->setText(text);
  emit statusChanged(text);
}

void RunWindow::closeEvent(QCloseEvent* event) {
  closing_ = true;
  CancelWork();
  recompute_->stop();
  store_->setValue(QStringLiteral("RunWindow/geometry"), saveGeometry());
  if (auto* splitter = findChild<QSplitter*>(QStringLiteral("runSplitter")))
    store_->setValue(QStringLiteral("RunWindow/splitter"), splitter->saveState());
  SaveRunSettings(*store_, SettingsFromControls());
  QMainWindow::closeEvent(event);
}

void RunWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void RunWindow::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      // One run at a time: the first file dropped.
      OpenRun(url.toLocalFile());
      return;
    }
}

}  // namespace velmora::runview
