#include "table_window.h"

#include "desktop_seams.h"
#include "initial_texts.h"
#include "ion_mode.h"
#include "message_box.h"
#include "program_folder.h"
#include "species_table_loader.h"
#include "twips.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include <array>

namespace velmora {
namespace {


template <class Widget>
Widget* MakeControl(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  PlaceInTwips(widget, left, top, width, height);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height) {
  auto* label = MakeControl<QLabel>(parent, name, left, top, width, height);
  label->setTextFormat(Qt::PlainText);
  label->setText(caption);
  return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& text, const QString& toolTip, int left,
                       int top, int width, int height) {
  auto* box = MakeControl<QLineEdit>(parent, name, left, top, width, height);
  box->setText(text);
  box->setToolTip(toolTip);
  return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height) {
  auto* button = MakeControl<QPushButton>(parent, name, left, top, width, height);
  button->setText(caption);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

QString GoToolTip(const QString& resultPath) {
  return QStringLiteral("Lists the fits and writes every one to %1").arg(resultPath);
}

// A small spectrum of white peaks on a blue tile.
QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  painter.fillPath(tile, QColor(24, 72, 150));
  painter.setPen(QPen(QColor(255, 210, 64), 1.5));
  painter.drawLine(QPointF(5, 26.5), QPointF(27, 26.5));
  const std::array<int, 6> heights{8, 19, 6, 14, 4, 10};
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  for (std::size_t i = 0; i < heights.size(); ++i) {
    painter.drawRect(QRectF(6.5 + 3.5 * static_cast<double>(i), 26 - heights[i], 2, heights[i]));
  }
  painter.end();
  return QIcon(pixmap);
}

TableWindow::TableWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("[Velmora]"));
  // Fixed single border: minimise, but no maximise and no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  SetClientSizeInTwips(this, 6495, 4395);
  setWindowIcon(ProgramIcon());
  setAcceptDrops(true);

  CreateControls();
  SetTabOrder();

  // A click on a button that is already on changes no state but still runs
  // the mode rule; turning a button on from code raises no click, so the
  // rule also follows every switch on.
  for (QRadioButton* button : {optPositive, optNegative}) {
    connect(button, &QAbstractButton::clicked, this, &TableWindow::ApplyIonModeToWindow);
    connect(button, &QAbstractButton::toggled, this, [this](bool on) {
      if (on) ApplyIonModeToWindow();
    });
    button->installEventFilter(this);
  }
  txtOutput->viewport()->installEventFilter(this);
  connect(cmdRefresh, &QPushButton::clicked, this, &TableWindow::RunGo);
  connect(cmdPaste, &QPushButton::clicked, this, &TableWindow::PasteSpectrum);

  // Load: the window opens in positive mode.
  optPositive->setChecked(true);
  optNegative->setChecked(false);
}

void TableWindow::CreateControls() {
  txtOutput = MakeControl<QPlainTextEdit>(this, "txtOutput", 0, 0, 6495, 3015);
  txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // As the desktop's multi-line boxes do: Tab moves on instead of being typed.
  txtOutput->setTabChangesFocus(true);

  Frame2 = MakeControl<QGroupBox>(this, "Frame2", 0, 3000, 6495, 1335);

  Label1 = MakeLabel(Frame2, "Label1", QStringLiteral("[M+H]"), 120, 240, 615, 255);
  // Label2 stands over the upper right corner of Label1, so that the sign
  // shows raised after the ion text; both let the frame show through.
  Label2 = MakeLabel(Frame2, "Label2", QStringLiteral("+"), 585, 120, 255, 255);
  Label2->raise();

  cbParentMS = MakeControl<QComboBox>(Frame2, "cbParentMS", 720, 240, 735, 315);
  cbParentMS->setEditable(true);
  cbParentMS->setInsertPolicy(QComboBox::NoInsert);
  cbParentMS->setEditText(QString());

  Label4 = MakeLabel(Frame2, "Label4", QStringLiteral("[M+X]"), 1560, 240, 495, 255);
  txtAdductIon =
      MakeTextBox(Frame2, "txtAdductIon", QStringLiteral("1"), QStringLiteral("Adduct Ions"), 2040, 240, 2535, 315);
  txtMRI = MakeTextBox(Frame2, "txtMRI", QString::fromLatin1(kInitialMriText), QStringLiteral("Minimal Relative intensity (%)"), 4680,
                       240, 255, 315);
  txtMRII = MakeTextBox(Frame2, "txtMRII", QString::fromLatin1(kInitialMriiText),
                        QStringLiteral("Maximal Relative Isotope Intensity (%)"), 4960, 240, 350, 315);
  cmdPaste = MakeButton(Frame2, "cmdPaste", QStringLiteral("Paste MS"), 5400, 240, 975, 315);

  // The two option buttons share Frame1, which makes them one group: at most
  // one of them is on.
  Frame1 = MakeControl<QGroupBox>(Frame2, "Frame1", 5160, 600, 1215, 615);
  optPositive = MakeControl<QRadioButton>(Frame1, "optPositive", 120, 240, 495, 195);
  optPositive->setText(QStringLiteral("P"));
  optNegative = MakeControl<QRadioButton>(Frame1, "optNegative", 600, 215, 495, 255);
  optNegative->setText(QStringLiteral("N"));

  Label5 = MakeLabel(Frame2, "Label5", QStringLiteral(u"电荷数"), 120, 840, 615, 255);
  txtChargeNum =
      MakeTextBox(Frame2, "txtChargeNum", QStringLiteral("1"), QStringLiteral("Number of charges"), 720, 840, 255, 315);
  Label6 = MakeLabel(Frame2, "Label6", QStringLiteral("Max M"), 1080, 840, 735, 375);
  txtMaxM = MakeTextBox(Frame2, "txtMaxM", QString::fromLatin1(kInitialMaxMText), QStringLiteral("Max number of M"), 1590, 840, 375, 315);
  Label3 = MakeLabel(Frame2, "Label3", QStringLiteral("Max Type"), 2160, 840, 735, 375);
  txtMaxType = MakeTextBox(Frame2, "txtMaxType", QString::fromLatin1(kInitialMaxTypeText), QStringLiteral("Max number of ion types"), 2910,
                           840, 255, 315);

  lbStatus = MakeLabel(Frame2, "lbStatus", QString(), 3360, 840, 975, 315);
  lbStatus->setToolTip(QStringLiteral("Status Text"));
  lbStatus->setFrameStyle(QFrame::Box | QFrame::Plain);
  lbStatus->setLineWidth(1);
  lbStatus->setAlignment(Qt::AlignCenter);
  // The desktop's colours for the inside of a window, as a text box has
  // them, not the grey of the frame.
  lbStatus->setAutoFillBackground(true);
  lbStatus->setBackgroundRole(QPalette::Base);
  lbStatus->setForegroundRole(QPalette::Text);

  cmdRefresh = MakeButton(Frame2, "cmdRefresh", QStringLiteral("Go"), 4440, 840, 615, 315);
  // An installed program keeps its tables and 1.txt in the user's data
  // folder, not beside the executable: Go says where.
  const QString goTip = GoToolTip(WithTrailingSeparator(ProgramFolder()) + QStringLiteral("1.txt"));
  cmdRefresh->setToolTip(goTip);
  cmdRefresh->setStatusTip(goTip);
}

void TableWindow::SetTabOrder() {
  // The focus order of the window definition; frames and labels hold places
  // in it too but never take the focus.
  const std::array<QWidget*, 12> order{txtOutput, optNegative, optPositive, cmdRefresh, txtAdductIon, txtChargeNum,
                                       txtMaxM,   cmdPaste,    cbParentMS,  txtMRII,    txtMRI,       txtMaxType};
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  txtOutput->setFocus();
}

void TableWindow::showEvent(QShowEvent* event) {
  if (!placedOnScreen_) {
    placedOnScreen_ = true;
    if (const QScreen* shown = screen()) {
      const QRect available = shown->availableGeometry();
      move(available.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
  }
  QWidget::showEvent(event);
}

std::optional<IonMode> TableWindow::CurrentIonMode() const {
  return IonModeOf(optPositive->isChecked(), optNegative->isChecked());
}

void TableWindow::ApplyIonModeToWindow() {
  const std::optional<IonModeTexts> texts = ApplyIonMode(optPositive->isChecked(), optNegative->isChecked());
  if (!texts) return;
  Label1->setText(texts->ionLabel);
  Label2->setText(texts->signLabel);
  setWindowTitle(texts->windowCaption);
  // Every switch overwrites what the user typed here.
  txtChargeNum->setText(texts->chargeNumberText);
}

void TableWindow::OpenTableInEditor(IonMode mode) {
  // The table need not exist: the editor gets the path in any case.
  const QString path = SpeciesTablePath(mode, ProgramFolder());
  if (!OpenInEditor(path)) {
    ShowMessage(this, QStringLiteral("The text editor could not be started to open the file %1.").arg(path));
  }
}

void TableWindow::ShowCredit() { ShowMessage(this, QStringLiteral("Velmora, by the Velmora developers, 2008-02-26")); }

bool TableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == optPositive || watched == optNegative) {
      auto* button = static_cast<QRadioButton*>(watched);
      // A double click is a click first: on the other mode's button it
      // switches the mode, then opens that mode's table.
      if (!button->isChecked()) button->click();
      OpenTableInEditor(button == optPositive ? IonMode::Positive : IonMode::Negative);
      return true;
    }
    if (watched == txtOutput->viewport()) {
      ShowCredit();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
