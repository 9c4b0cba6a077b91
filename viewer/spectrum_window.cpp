// The spectrum window's controls, menus and layout, its settings and ion
// list, and its window events. The work on worker threads stands in
// spectrum_window_work.cpp, the exports in spectrum_window_export.cpp.

#include "spectrum_window.h"

#include "answer_models.h"
#include "background_work.h"
#include "desktop_seams.h"
#include "file_dialog_seam.h"
#include "file_hand_off.h"
#include "message_box.h"
#include "velmora_version.h"
#include "explain_bridge.h"
#include "formula_candidates.h"
#include "ion_list_dialog.h"
#include "library_row.h"
#include "spectrum_list_model.h"
#include "spectrum_plot.h"
#include "window_parts.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora::viewer {
namespace {

QTableView* MakeTable(QWidget* parent, const char* name, QAbstractItemModel* model,
                      QAbstractItemView::SelectionMode selection) {
  QTableView* table = MakeResultTable(parent, name, model, selection);
  // Rows as high as their text.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

QSortFilterProxyModel* MakeProxy(QObject* parent, QAbstractItemModel* source) {
  auto* proxy = new QSortFilterProxyModel(parent);
  proxy->setSourceModel(source);
  proxy->setSortRole(kSortRole);
  return proxy;
}

// The hypothesis table with each hypothesis' plot colour beside its rank,
// so that table and plot are read together.
class HypothesisColourProxy : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DecorationRole && index.column() == HypothesisTableModel::kRank)
      return SpectrumPlot::HypothesisColour(mapToSource(index).row());
    return QSortFilterProxyModel::data(index, role);
  }
};

}  // namespace
SpectrumWindow::SpectrumWindow(QWidget* parent) : QMainWindow(parent), store_(OpenViewerSettingsStore()) {
  setObjectName(QStringLiteral("SpectrumWindow"));
  setWindowTitle(QStringLiteral("Spectrum - Velmora"));
  setAcceptDrops(true);

  recompute_ = new QTimer(this);
  recompute_->setSingleShot(true);
  recompute_->setInterval(kRecomputeDelayMs);
  connect(recompute_, &QTimer::timeout, this, &SpectrumWindow::StartExplaining);
  explainShownBusy_ = new QTimer(this);
  explainShownBusy_->setSingleShot(true);
  explainShownBusy_->setInterval(kSlowExplanationMs);
  connect(explainShownBusy_, &QTimer::timeout, this, &SpectrumWindow::UpdateBusy);

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(BuildChooserPanel(), 1);
  leftLayout->addWidget(BuildSettingsPanel());

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("mainSplitter"));
  splitter->addWidget(left);
  splitter->addWidget(BuildResultPanel());
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({360, 900});
  setCentralWidget(splitter);

  const WorkStatusBar bar = AddWorkStatusBar(*this, QStringLiteral("Stop reading (Esc)"));
  status_ = bar.status;
  progress_ = bar.progress;
  progress_->setRange(0, 0);
  cancel_ = bar.cancel;
  connect(cancel_, &QPushButton::clicked, this, &SpectrumWindow::CancelWork);

  BuildMenus();
  LoadSettingsIntoControls();
  SetTabOrder();
  UpdateIonListLabel();

  RestoreWindowPlace(*this, *store_, QStringLiteral("SpectrumWindow"), *splitter, QSize(1280, 800));
  SetStatus(QStringLiteral("Open a spectrum file (Ctrl+O), drop one here, or paste a spectrum (Ctrl+V)."));
}

SpectrumWindow::~SpectrumWindow() {
  CancelWork();
  // The workers hold only shared copies of what they read; waiting here
  // keeps them from reporting to a window that is gone.
  if (reading_) reading_->StopAndWait();
  if (explaining_) explaining_->StopAndWait();
}

void SpectrumWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The candidates and the peaks side by side where both fit whole, else
  // the one above the other, so that no column is cut off on a laptop.
  if (tables_) tables_->setOrientation(width() >= kSideBySideTablesWidth ? Qt::Horizontal : Qt::Vertical);
}

void SpectrumWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("&Open..."), this, &SpectrumWindow::ChooseAndOpenFiles);
  open->setObjectName(QStringLiteral("actOpen"));
  open->setShortcut(QKeySequence::Open);
  QAction* paste = file->addAction(QStringLiteral("&Paste spectrum"), this, &SpectrumWindow::PasteSpectrum);
  paste->setObjectName(QStringLiteral("actPaste"));
  paste->setShortcut(QKeySequence::Paste);
  file->addSeparator();
  QAction* csv = file->addAction(QStringLiteral("Export peak table as &CSV..."), this, &SpectrumWindow::ExportCsv);
  csv->setObjectName(QStringLiteral("actExportCsv"));
  csv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  QAction* answer =
      file->addAction(QStringLiteral("Export &all hypotheses as CSV..."), this, &SpectrumWindow::ExportAnswer);
  answer->setObjectName(QStringLiteral("actExportAnswer"));
  answer->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  QAction* png = file->addAction(QStringLiteral("Export plot as P&NG..."), this, [this] { ExportPlot(false); });
  png->setObjectName(QStringLiteral("actExportPng"));
  png->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  QAction* svg = file->addAction(QStringLiteral("Export plot as &SVG..."), this, [this] { ExportPlot(true); });
  svg->setObjectName(QStringLiteral("actExportSvg"));
  svg->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  file->addSeparator();
  QAction* close = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
  close->setObjectName(QStringLiteral("actClose"));
  close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  QAction* copy = edit->addAction(QStringLiteral("&Copy selected peaks"), this, &SpectrumWindow::CopySelectedRows);
  copy->setObjectName(QStringLiteral("actCopyRows"));
  copy->setShortcut(QKeySequence::Copy);
  QAction* ions = edit->addAction(QStringLiteral("&Ion list..."), this, &SpectrumWindow::EditIonList);
  ions->setObjectName(QStringLiteral("actIonList"));
  ions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  QAction* find = edit->addAction(QStringLiteral("&Filter spectra"), this, [this] {
    filter_->setFocus();
    filter_->selectAll();
  });
  find->setObjectName(QStringLiteral("actFilter"));
  find->setShortcut(QKeySequence::Find);

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  QAction* reset = view->addAction(QStringLiteral("&Whole spectrum"), this, [this] { plot_->ResetZoom(); });
  reset->setObjectName(QStringLiteral("actResetZoom"));
  reset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  QAction* zoomIn = view->addAction(QStringLiteral("Zoom &in"), this, [this] { plot_->ZoomBy(2); });
  zoomIn->setObjectName(QStringLiteral("actZoomIn"));
  zoomIn->setShortcut(QKeySequence::ZoomIn);
  QAction* zoomOut = view->addAction(QStringLiteral("Zoom &out"), this, [this] { plot_->ZoomBy(0.5); });
  zoomOut->setObjectName(QStringLiteral("actZoomOut"));
  zoomOut->setShortcut(QKeySequence::ZoomOut);
  QAction* plot = view->addAction(QStringLiteral("Go to &plot"), this, [this] { plot_->setFocus(); });
  plot->setObjectName(QStringLiteral("actFocusPlot"));
  plot->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
  view->addSeparator();
  QAction* absolute = view->addAction(QStringLiteral("&Absolute intensity"));
  absolute->setObjectName(QStringLiteral("actAbsoluteIntensity"));
  absolute->setCheckable(true);
  absolute->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  absolute->setChecked(store_->value(QStringLiteral("SpectrumWindow/absoluteIntensity"), false).toBool());
  plot_->SetAbsoluteIntensity(absolute->isChecked());
  connect(absolute, &QAction::toggled, this, [this](bool on) {
    plot_->SetAbsoluteIntensity(on);
    store_->setValue(QStringLiteral("SpectrumWindow/absoluteIntensity"), on);
  });

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  QAction* manual = help->addAction(QStringLiteral("&Manual"), this, [this] {
    const QString address = QString::fromLatin1(kVelmoraHomepage) + QStringLiteral("/manual");
    if (!OpenInBrowser(address))
      SetStatus(QStringLiteral("No browser could be started for %1; the manual is also man velmora.").arg(address));
  });
  manual->setObjectName(QStringLiteral("actManual"));
  manual->setShortcut(QKeySequence::HelpContents);
  QAction* keys = help->addAction(QStringLiteral("&Keyboard shortcuts"), this,
                                  [this] { ShowMessage(this, ShortcutsText()); });
  keys->setObjectName(QStringLiteral("actShortcuts"));
  keys->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash));
  QAction* about = help->addAction(QStringLiteral("&About Velmora"), this, [this] {
    ShowMessage(this, QStringLiteral("Velmora %1\n\nExplains mass spectra and LC-MS runs as ions of molecules M "
                                     "with adduct species, at exact masses.\n\nThe manual: man velmora and man "
                                     "velmora-cli, or %2/manual.\nBy the Velmora developers; free software under "
                                     "the GNU GPL, version 3 or later.")
                          .arg(QString::fromLatin1(kVelmoraVersion), QString::fromLatin1(kVelmoraHomepage)));
  });
  about->setObjectName(QStringLiteral("actAbout"));
  about->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));

  QAction* cancel = new QAction(QStringLiteral("Cancel reading"), this);
  cancel->setObjectName(QStringLiteral("actCancel"));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(cancel, &QAction::triggered, this, &SpectrumWindow::CancelWork);
  addAction(cancel);

  resultActions_ = {csv, answer, png, svg, copy};
  for (QAction* action : resultActions_) action->setEnabled(false);
}

QString SpectrumWindow::ShortcutsText() const {
  QStringList lines{QStringLiteral("Keyboard shortcuts")};
  for (const QAction* action : findChildren<QAction*>()) {
    if (action->shortcut().isEmpty()) continue;
    QString text = action->text();
    text.remove(u'&');
    lines << QStringLiteral("%1\t%2").arg(action->shortcut().toString(QKeySequence::NativeText), text);
  }
  lines << QStringLiteral("In the plot: drag to zoom, the wheel to zoom about the pointer, Shift+drag or the right "
                          "button to pan, double-click or Home for the whole spectrum, + and - to zoom, Left and "
                          "Right to pan.");
  return lines.join(u'\n');
}

QWidget* SpectrumWindow::BuildChooserPanel() {
  auto* panel = new QGroupBox(QStringLiteral("Spectra"), this);
  panel->setObjectName(QStringLiteral("grpSpectra"));
  auto* layout = new QVBoxLayout(panel);

  fileChooser_ = new QComboBox(panel);
  fileChooser_->setObjectName(QStringLiteral("cbOpenFile"));
  fileChooser_->setToolTip(QStringLiteral("The open files"));
  connect(fileChooser_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index != currentFile_) ShowCatalogue(index);
  });
  layout->addWidget(fileChooser_);

  filter_ = new QLineEdit(panel);
  filter_->setObjectName(QStringLiteral("txtSpectrumFilter"));
  filter_->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
  filter_->setClearButtonEnabled(true);
  layout->addWidget(filter_);

  listModel_ = new SpectrumListModel(this);
  listProxy_ = new QSortFilterProxyModel(this);
  listProxy_->setSourceModel(listModel_);
  listProxy_->setSortRole(SpectrumListModel::kSortRole);
  listProxy_->setFilterKeyColumn(-1);
  listProxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  connect(filter_, &QLineEdit::textChanged, listProxy_, &QSortFilterProxyModel::setFilterFixedString);
  chooser_ = MakeTable(panel, "spectrumChooser", listProxy_, QAbstractItemView::SingleSelection);
  chooser_->sortByColumn(SpectrumListModel::kIndex, Qt::AscendingOrder);
  chooser_->installEventFilter(this);
  connect(chooser_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &SpectrumWindow::OnSpectrumChosen);
  layout->addWidget(chooser_, 1);

  auto* range = new QHBoxLayout;
  auto* rangeLabel = new QLabel(QStringLiteral("&RT (s)"), panel);
  rtFrom_ = new QDoubleSpinBox(panel);
  rtFrom_->setObjectName(QStringLiteral("spnRtFrom"));
  rtTo_ = new QDoubleSpinBox(panel);
  rtTo_->setObjectName(QStringLiteral("spnRtTo"));
  for (QDoubleSpinBox* box : {rtFrom_, rtTo_}) {
    box->setRange(0, 1e6);
    box->setDecimals(1);
    box->setSingleStep(1);
  }
  rangeLabel->setBuddy(rtFrom_);
  sumRange_ = new QPushButton(QStringLiteral("&Sum MS1"), panel);
  sumRange_->setObjectName(QStringLiteral("cmdSumRange"));
  sumRange_->setToolTip(QStringLiteral("Sum the MS1 spectra of this retention-time range into one"));
  connect(sumRange_, &QPushButton::clicked, this, &SpectrumWindow::SumRetentionTimeRange);
  range->addWidget(rangeLabel);
  range->addWidget(rtFrom_, 1);
  range->addWidget(new QLabel(QStringLiteral("to"), panel));
  range->addWidget(rtTo_, 1);
  range->addWidget(sumRange_);
  layout->addLayout(range);
  for (QWidget* widget : {static_cast<QWidget*>(rtFrom_), static_cast<QWidget*>(rtTo_), static_cast<QWidget*>(sumRange_)})
    widget->setEnabled(false);
  return panel;
}

QWidget* SpectrumWindow::BuildSettingsPanel() {
  auto* panel = new QGroupBox(QStringLiteral("Explanation"), this);
  panel->setObjectName(QStringLiteral("grpSettings"));
  auto* form = new QFormLayout(panel);

  mode_ = new QComboBox(panel);
  mode_->setObjectName(QStringLiteral("cbIonMode"));
  mode_->addItem(QStringLiteral("positive"), static_cast<int>(IonModeChoice::kPositive));
  mode_->addItem(QStringLiteral("negative"), static_cast<int>(IonModeChoice::kNegative));
  mode_->addItem(QStringLiteral("from file"), static_cast<int>(IonModeChoice::kFromFile));
  form->addRow(QStringLiteral("Ion &mode"), mode_);

  tolerance_ = new QLineEdit(panel);
  tolerance_->setObjectName(QStringLiteral("txtTolerance"));
  tolerance_->setToolTip(QStringLiteral("In ppm or Da: 5ppm, 0.005Da, 2mDa"));
  form->addRow(QStringLiteral("&Tolerance"), tolerance_);

  knownMass_ = new QLineEdit(panel);
  knownMass_->setObjectName(QStringLiteral("txtKnownMass"));
  knownMass_->setPlaceholderText(QStringLiteral("unknown"));
  knownMass_->setToolTip(QStringLiteral("The neutral monoisotopic mass of M, or its formula; empty when M is unknown"));
  form->addRow(QStringLiteral("&Known M"), knownMass_);

  maxCharge_ = new QSpinBox(panel);
  maxCharge_->setObjectName(QStringLiteral("spnMaxCharge"));
  maxCharge_->setRange(1, kMaxChargeLimit);
  form->addRow(QStringLiteral("Max c&harge"), maxCharge_);

  maxMultimer_ = new QSpinBox(panel);
  maxMultimer_->setObjectName(QStringLiteral("spnMaxMultimer"));
  maxMultimer_->setRange(1, kMaxMultimerLimit);
  form->addRow(QStringLiteral("Max m&ultimer"), maxMultimer_);

  minIntensity_ = new QLineEdit(panel);
  minIntensity_->setObjectName(QStringLiteral("txtMinIntensity"));
  minIntensity_->setToolTip(QStringLiteral("Peaks below this percentage of the base peak are left out"));
  form->addRow(QStringLiteral("Min &intensity (%)"), minIntensity_);

  auto* ions = new QHBoxLayout;
  ionList_ = new QLabel(panel);
  ionList_->setObjectName(QStringLiteral("lblIonList"));
  ionList_->setWordWrap(true);
  editIons_ = new QPushButton(QStringLiteral("Ion &list..."), panel);
  editIons_->setObjectName(QStringLiteral("cmdEditIons"));
  editIons_->setToolTip(QStringLiteral("Edit the ion list (Ctrl+I)"));
  connect(editIons_, &QPushButton::clicked, this, &SpectrumWindow::EditIonList);
  ions->addWidget(ionList_, 1);
  ions->addWidget(editIons_);
  form->addRow(QStringLiteral("Ions"), ions);

  libraryRow_ =
      new LibraryRow(panel, {"lblLibrary", "cmdLibrary", "cmdNoLibrary"}, [this] { return LastFolder(*store_); });
  chooseLibrary_ = libraryRow_->chooseButton();
  clearLibrary_ = libraryRow_->clearButton();
  connect(libraryRow_, &LibraryRow::changed, this, &SpectrumWindow::OnSettingChanged);
  form->addRow(QStringLiteral("Compounds"), libraryRow_);
  return panel;
}

QWidget* SpectrumWindow::BuildResultPanel() {
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("resultSplitter"));
  plot_ = new SpectrumPlot(splitter);
  plot_->setObjectName(QStringLiteral("spectrumPlot"));
  plot_->setMinimumHeight(260);
  connect(plot_, &SpectrumPlot::peakClicked, this, &SpectrumWindow::OnPlotPeakClicked);
  splitter->addWidget(plot_);

  auto* tables = new QSplitter(Qt::Horizontal, splitter);
  tables->setObjectName(QStringLiteral("tableSplitter"));
  tables_ = tables;
  auto* candidates = new QSplitter(Qt::Vertical, tables);
  hypothesisModel_ = new HypothesisTableModel(this);
  hypothesisProxy_ = new HypothesisColourProxy(this);
  hypothesisProxy_->setSourceModel(hypothesisModel_);
  hypothesisProxy_->setSortRole(kSortRole);
  hypothesisTable_ = MakeTable(candidates, "hypothesisTable", hypothesisProxy_, QAbstractItemView::SingleSelection);
  hypothesisTable_->sortByColumn(HypothesisTableModel::kRank, Qt::AscendingOrder);
  connect(hypothesisTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SpectrumWindow::OnHypothesisChosen);
  peakModel_ = new PeakTableModel(this);
  peakProxy_ = MakeProxy(this, peakModel_);
  peakTable_ = MakeTable(tables, "peakTable", peakProxy_, QAbstractItemView::ExtendedSelection);
  peakTable_->sortByColumn(PeakTableModel::kMz, Qt::AscendingOrder);
  connect(peakTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &SpectrumWindow::OnPeakRowChosen);
  formulaModel_ = new FormulaTableModel(this);
  formulaProxy_ = MakeProxy(this, formulaModel_);
  formulaTable_ = MakeTable(candidates, "formulaTable", formulaProxy_, QAbstractItemView::ExtendedSelection);
  formulaTable_->sortByColumn(FormulaTableModel::kRank, Qt::AscendingOrder);
  formulaTable_->setToolTip(QStringLiteral("Formulas of the chosen hypothesis (CHNOPS, golden rules)"));
  candidates->addWidget(hypothesisTable_);
  candidates->addWidget(formulaTable_);
  tables->addWidget(candidates);
  tables->addWidget(peakTable_);
  tables->setStretchFactor(0, 2);
  tables->setStretchFactor(1, 3);
  splitter->addWidget(tables);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({420, 380});
  return splitter;
}

void SpectrumWindow::SetTabOrder() {
  // Reading order: the chooser column top to bottom, then the plot and the
  // tables beneath it.
  const QList<QWidget*> order = {fileChooser_, filter_,  chooser_,      rtFrom_,          rtTo_,
                                 sumRange_,    mode_,    tolerance_,    knownMass_,       maxCharge_,
                                 maxMultimer_, minIntensity_, editIons_, chooseLibrary_, clearLibrary_, plot_, hypothesisTable_,
                                 formulaTable_, peakTable_, cancel_};
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void SpectrumWindow::LoadSettingsIntoControls() {
  const ViewerSettings settings = LoadViewerSettings(*store_);
  mode_->setCurrentIndex(mode_->findData(static_cast<int>(settings.mode)));
  tolerance_->setText(settings.tolerance);
  knownMass_->setText(settings.knownMass);
  maxCharge_->setValue(settings.maxCharge);
  maxMultimer_->setValue(settings.maxMultimer);
  minIntensity_->setText(settings.minIntensity);
  ionListText_ = settings.ionListText;
  ionListFile_ = settings.ionListFile;
  libraryRow_->SetPath(settings.libraryFile);
  // Connected after the controls hold the saved values, so loading them
  // starts no explanation.
  connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
    UpdateIonListLabel();
    OnSettingChanged();
  });
  for (QLineEdit* edit : {tolerance_, knownMass_, minIntensity_})
    connect(edit, &QLineEdit::textChanged, this, &SpectrumWindow::OnSettingChanged);
  for (QSpinBox* box : {maxCharge_, maxMultimer_})
    connect(box, &QSpinBox::valueChanged, this, &SpectrumWindow::OnSettingChanged);
}

ViewerSettings SpectrumWindow::SettingsFromControls() const {
  ViewerSettings settings;
  settings.mode = static_cast<IonModeChoice>(mode_->currentData().toInt());
  settings.tolerance = tolerance_->text();
  settings.knownMass = knownMass_->text();
  settings.maxCharge = maxCharge_->value();
  settings.maxMultimer = maxMultimer_->value();
  settings.minIntensity = minIntensity_->text();
  settings.ionListText = ionListText_;
  settings.ionListFile = ionListFile_;
  settings.libraryFile = libraryRow_->path();
  return settings;
}

QString SpectrumWindow::statusText() const { return status_->text(); }

bool SpectrumWindow::busy() const { return reading_ != nullptr || explaining_ != nullptr || recompute_->isActive(); }

void SpectrumWindow::SetStatus(const QString& text) {
  status_->setText(text);
  emit statusChanged(text);
}
// ---- ion list ----

void SpectrumWindow::UpdateIonListLabel() {
  if (!ionListText_.isEmpty()) {
    ionList_->setText(ionListFile_.isEmpty() ? QStringLiteral("edited list")
                                             : QStringLiteral("%1 (edited)").arg(QFileInfo(ionListFile_).fileName()));
    ionList_->setToolTip(ionListFile_);
    return;
  }
  const auto mode = static_cast<IonModeChoice>(mode_->currentData().toInt());
  ionList_->setText(mode == IonModeChoice::kNegative   ? QStringLiteral("default negative list")
                    : mode == IonModeChoice::kFromFile ? QStringLiteral("default list of the file's mode")
                                                       : QStringLiteral("default positive list"));
  ionList_->setToolTip(QString());
}

void SpectrumWindow::EditIonList() {
  const auto mode = static_cast<IonModeChoice>(mode_->currentData().toInt());
  spectra::Polarity polarity = mode == IonModeChoice::kNegative ? spectra::Polarity::kNegative : spectra::Polarity::kPositive;
  if (mode == IonModeChoice::kFromFile && explanation_ && explanation_->spectrum.polarity != spectra::Polarity::kUnknown)
    polarity = explanation_->spectrum.polarity;
  std::optional<double> mass;
  if (auto known = ReadKnownMass(knownMass_->text()); known && known->has_value()) mass = **known;
  else if (explanation_ && !explanation_->hypotheses.empty()) {
    const QModelIndexList rows = hypothesisTable_->selectionModel()->selectedRows();
    const int h = rows.isEmpty() ? 0 : hypothesisProxy_->mapToSource(rows.front()).row();
    mass = explanation_->hypotheses[static_cast<std::size_t>(h)].neutralMass;
  }
  auto* dialog = new IonListDialog(this, ionListText_.isEmpty() ? DefaultIonListText(polarity) : ionListText_,
                                   ionListFile_, polarity, mass);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog, polarity] {
    const QString text = dialog->text();
    ionListText_ = text == DefaultIonListText(polarity) ? QString() : text;
    ionListFile_ = ionListText_.isEmpty() ? QString() : dialog->fileName();
    UpdateIonListLabel();
    OnSettingChanged();
  });
  dialog->open();
}
// ---- window events ----

void SpectrumWindow::closeEvent(QCloseEvent* event) {
  closing_ = true;
  CancelWork();
  recompute_->stop();
  SaveWindowPlace(*this, *store_, QStringLiteral("SpectrumWindow"),
                  findChild<QSplitter*>(QStringLiteral("mainSplitter")));
  SaveViewerSettings(*store_, SettingsFromControls());
  QMainWindow::closeEvent(event);
}

void SpectrumWindow::dragEnterEvent(QDragEnterEvent* event) { AcceptDragOfFiles(event); }

void SpectrumWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = TakeDroppedFiles(event);
  if (paths.isEmpty()) return;
  if (const QStringList here = HandOffFiles(paths, FileWindow::kSpectrum); !here.isEmpty()) OpenFiles(here);
}

bool SpectrumWindow::eventFilter(QObject* watched, QEvent* event) {
  // Typing in the chooser filters it, as in a file manager.
  if (watched == chooser_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      filter_->setFocus();
      filter_->setText(filter_->text() + text);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace velmora::viewer
