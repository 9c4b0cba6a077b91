#include "start_window.h"

#include "message_box.h"
#include "tab_page_placement.h"
#include "twips.h"

#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// Places and sizes of the window definition, in twips.
constexpr int kClientWidth = 7005;
constexpr int kClientHeight = 4725;
constexpr int kTabsWidth = 6975;
constexpr int kTabsHeight = 4695;

constexpr int kAboutTab = 2;  // the tab in front at start

// Left edges of the eight columns of limit boxes and result boxes.
constexpr std::array<int, kFixedAdductColumns> kColumnLeft = {120, 960, 1800, 2640, 3480, 4320, 5160, 6000};
// Tops of the six result rows within Frame1.
constexpr std::array<int, 6> kRowTop = {240, 600, 960, 1320, 1680, 2040};
constexpr int kBoxWidth = 375;
constexpr int kBoxHeight = 285;

// Buttons added to the "About" tab stack down from its free top-left corner.
constexpr int kWindowButtonLeft = 240;
constexpr int kWindowButtonTop = 600;
constexpr int kWindowButtonWidth = 2655;
constexpr int kWindowButtonHeight = 375;
constexpr int kWindowButtonGap = 120;

// One column of a limit row: its label and its limit box.
struct LimitColumn {
  const char* labelName;
  const char* caption;
  int labelLeft;
  int labelWidth;
  int tabOrder;  // of the limit box
};

struct ModeTab {
  int arrayIndex;     // member of Text7, Text8, Frame1, Frame2, Label15, Label16
  int lineIndex;      // member of Line1
  int limitMember;    // member of Text9 to Text16 in the limit row
  int firstRow;       // member of Text9 to Text16 in the top result row
  const char* moleculeCaption;
  const char* commandName;
  int frame2TabOrder;
  int frame1TabOrder;
  int label16TabOrder;
  int text7TabOrder;
  int label15TabOrder;
  int text8TabOrder;
  int commandTabOrder;
  std::array<LimitColumn, kFixedAdductColumns> columns;
};

// Every field by name: most are small numbers whose meaning would otherwise
// rest on their place in a list. The tab orders are the window definition's
// TabIndex values.
const ModeTab kNegative = {
    .arrayIndex = 0,
    .lineIndex = 1,
    .limitMember = 6,
    .firstRow = 0,
    .moleculeCaption = "M-1",
    .commandName = "Command3",
    .frame2TabOrder = 6,
    .frame1TabOrder = 5,
    .label16TabOrder = 3,
    .text7TabOrder = 2,
    .label15TabOrder = 4,
    .text8TabOrder = 1,
    .commandTabOrder = 134,
    //           labelName    caption   labelLeft labelWidth tabOrder
    .columns = {{{"Label17_0", "M",      240,      255,       14},
                 {"Label14_0", "Na",     1080,     255,       15},
                 {"Label13_0", "K",      1920,     255,       16},
                 {"Label12_0", "H",      2760,     255,       20},
                 {"Label10_0", "CH3COO", 3480,     735,       17},
                 {"Label9_0",  "CH3CN",  4320,     615,       18},
                 {"Label11_0", "Cl",     5280,     255,       19},
                 {"Label2",    "H2O",    6000,     375,       135}}},
};

const ModeTab kPositive = {
    .arrayIndex = 1,
    .lineIndex = 0,
    .limitMember = 7,
    .firstRow = 8,
    .moleculeCaption = "M+1",
    .commandName = "Command2",
    .frame2TabOrder = 63,
    .frame1TabOrder = 78,
    .label16TabOrder = 124,
    .text7TabOrder = 121,
    .label15TabOrder = 123,
    .text8TabOrder = 122,
    .commandTabOrder = 133,
    //           labelName    caption   labelLeft labelWidth tabOrder
    .columns = {{{"Label17_1", "M",      240,      255,       70},
                 {"Label14_1", "Na",     1080,     255,       69},
                 {"Label13_1", "K",      1920,     255,       68},
                 {"Label12_1", "H",      2760,     255,       64},
                 {"Label1",    "CH3OH",  3480,     615,       67},
                 {"Label9_1",  "CH3CN",  4320,     615,       66},
                 {"Label11_1", "H2O",    5160,     375,       65},
                 {"Label10_1", "NH4",    6000,     375,       125}}},
};

QString ArrayName(const char* name, int index) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index); }

QLabel* MakeLabel(QWidget* parent, const QString& objectName, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(objectName);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const QString& objectName, const QString& text) {
  auto* box = new QLineEdit(text, parent);
  box->setObjectName(objectName);
  return box;
}

}  // namespace

StartWindow::StartWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Velmora"));
  // A fixed single border: close button, no minimise or maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  SetClientSizeInTwips(this, kClientWidth, kClientHeight);

  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  PlaceInTwips(SSTab1, 0, 0, kTabsWidth, kTabsHeight);
  placement_ = new TabPagePlacement(SSTab1);

  auto* positivePage = new QWidget;
  auto* negativePage = new QWidget;
  aboutPage_ = new QWidget;
  SSTab1->addTab(positivePage, QStringLiteral("Positive Mode"));
  SSTab1->addTab(negativePage, QStringLiteral("Negative Mode"));
  SSTab1->addTab(aboutPage_, QStringLiteral("About"));

  FocusOrder focus;
  BuildModeTab(positivePage, FixedAdductMode::Positive, focus);
  BuildModeTab(negativePage, FixedAdductMode::Negative, focus);
  BuildAboutTab(aboutPage_);
  SetTabOrder(focus);
  SSTab1->setCurrentIndex(kAboutTab);

  for (int i = 0; i < 2; ++i) {
    connect(Text7[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this, i] { OnText7Change(i); });
    connect(Text8[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this, i] { OnText8Change(i); });
  }
  connect(Command2, &QPushButton::clicked, this, &StartWindow::OnCommand2Click);
  connect(Command3, &QPushButton::clicked, this, &StartWindow::OnCommand3Click);

  if (const QScreen* shownOn = screen()) {
    const QRect area = shownOn->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

StartWindow::~StartWindow() = default;

void StartWindow::BuildModeTab(QWidget* page, FixedAdductMode mode, FocusOrder& focus) {
  const ModeTab& tab = mode == FixedAdductMode::Negative ? kNegative : kPositive;

  auto* line = new QFrame(page);
  line->setObjectName(ArrayName("Line1", tab.lineIndex));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setLineWidth(2);
  // The line runs past the tab control's right edge and shows as far as it.
  placement_->PlaceLine(line, 0, 9240, 480, 2);

  auto* frame2 = new QGroupBox(QStringLiteral("max numbler of the adduct ions"), page);
  frame2->setObjectName(ArrayName("Frame2", tab.arrayIndex));
  placement_->Place(frame2, 240, 600, 6495, 855);
  auto* frame1 = new QGroupBox(QStringLiteral("number of the calculated adduct ions"), page);
  frame1->setObjectName(ArrayName("Frame1", tab.arrayIndex));
  placement_->Place(frame1, 240, 1560, 6495, 2415);

  const QColor blue(0, 0, 255);
  const FixedAdductLimitTexts startLimits = FixedAdductStartLimits(mode);
  for (int c = 0; c < kFixedAdductColumns; ++c) {
    const LimitColumn& column = tab.columns[static_cast<std::size_t>(c)];
    QLabel* label = MakeLabel(frame2, QLatin1String(column.labelName), QLatin1String(column.caption));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, blue);
    label->setPalette(palette);
    PlaceInTwips(label, column.labelLeft, 240, column.labelWidth, 255);

    const QString arrayName = QStringLiteral("Text%1").arg(9 + c);
    QLineEdit* limit = MakeTextBox(frame2, QStringLiteral("%1_%2").arg(arrayName).arg(tab.limitMember),
                                   startLimits[static_cast<std::size_t>(c)]);
    PlaceInTwips(limit, kColumnLeft[static_cast<std::size_t>(c)], 480, kBoxWidth, kBoxHeight);
    columns_[static_cast<std::size_t>(c)][static_cast<std::size_t>(tab.limitMember)] = limit;
    focus.emplace_back(column.tabOrder, limit);

    for (int r = 0; r < 6; ++r) {
      const int member = tab.firstRow + r;
      QLineEdit* result = MakeTextBox(frame1, QStringLiteral("%1_%2").arg(arrayName).arg(member), QString());
      result->setEnabled(false);
      PlaceInTwips(result, kColumnLeft[static_cast<std::size_t>(c)], kRowTop[static_cast<std::size_t>(r)],
                   kBoxWidth, kBoxHeight);
      columns_[static_cast<std::size_t>(c)][static_cast<std::size_t>(member)] = result;
    }
  }

  const auto at = static_cast<std::size_t>(tab.arrayIndex);
  QLabel* label16 = MakeLabel(page, ArrayName("Label16", tab.arrayIndex), QLatin1String(tab.moleculeCaption));
  placement_->Place(label16, 480, 4200, 495, 255);
  Text7[at] = MakeTextBox(page, ArrayName("Text7", tab.arrayIndex), QString());
  placement_->Place(Text7[at], 1080, 4200, 855, 285);
  QLabel* label15 = MakeLabel(page, ArrayName("Label15", tab.arrayIndex), QStringLiteral("Adduct Ion"));
  placement_->Place(label15, 2400, 4200, 855, 255);
  Text8[at] = MakeTextBox(page, ArrayName("Text8", tab.arrayIndex), QString());
  placement_->Place(Text8[at], 3600, 4200, 855, 285);

  auto* command = new QPushButton(QStringLiteral("Calculate"), page);
  command->setObjectName(QLatin1String(tab.commandName));
  placement_->Place(command, 5160, 4200, 1455, 285);
  (mode == FixedAdductMode::Negative ? Command3 : Command2) = command;

  focus.emplace_back(tab.text7TabOrder, Text7[at]);
  focus.emplace_back(tab.text8TabOrder, Text8[at]);
  focus.emplace_back(tab.commandTabOrder, command);
}

void StartWindow::BuildAboutTab(QWidget* page) {
  QLabel* label3 = MakeLabel(page, QStringLiteral("Label3"), QStringLiteral("By the Velmora developers"));
  placement_->Place(label3, 4200, 3480, 2655, 375);
  QLabel* label4 = MakeLabel(page, QStringLiteral("Label4"), QStringLiteral("2005-01-14"));
  placement_->Place(label4, 4320, 3720, 1095, 255);
}

void StartWindow::SetTabOrder(FocusOrder focus) {
  std::stable_sort(focus.begin(), focus.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The tab strip leads; hidden controls of the other tabs are skipped by the
  // focus chain, so each tab is visited in its own order.
  QWidget* previous = SSTab1;
  for (const auto& [order, widget] : focus) {
    QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  lastInTabOrder_ = previous;
}

QLineEdit* StartWindow::Column(int column, int index) const {
  return columns_[static_cast<std::size_t>(column)][static_cast<std::size_t>(index)];
}

void StartWindow::AddWindowButton(const QString& objectName, const QString& caption, const QKeySequence& shortcut,
                            std::function<void()> open) {
  auto* button = new QPushButton(caption, aboutPage_);
  button->setObjectName(objectName);
  placement_->Place(button, kWindowButtonLeft,
                    kWindowButtonTop + windowButtons_ * (kWindowButtonHeight + kWindowButtonGap), kWindowButtonWidth,
                    kWindowButtonHeight);
  ++windowButtons_;
  connect(button, &QPushButton::clicked, this, [open] { open(); });
  if (!shortcut.isEmpty()) {
    // Owned by the window, not the button, so that it works from every tab.
    auto* key = new QShortcut(shortcut, this);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, [open] { open(); });
    button->setToolTip(shortcut.toString(QKeySequence::NativeText));
  }
  QWidget::setTabOrder(lastInTabOrder_, button);
  lastInTabOrder_ = button;
  if (isVisible()) button->show();
}

// The digit check: a change of either member checks both, member 0 first,
// and looks only at the last character. Emptying a member is itself a change
// and runs the check again, which then finds that member empty.
void StartWindow::OnText7Change(int /*index*/) { CheckLastCharacterIsDigit(Text7); }
void StartWindow::OnText8Change(int /*index*/) { CheckLastCharacterIsDigit(Text8); }

void StartWindow::CheckLastCharacterIsDigit(const std::array<QLineEdit*, 2>& members) {
  for (QLineEdit* member : members) {
    const QString text = member->text();
    if (text.isEmpty()) continue;
    if (!PassesDigitCheck(text)) {
      ShowMessage(this, NotANumberMessage());
      member->setText(QString());
    }
  }
}

void StartWindow::OnCommand2Click() { Calculate(FixedAdductMode::Positive); }
void StartWindow::OnCommand3Click() { Calculate(FixedAdductMode::Negative); }

void StartWindow::Calculate(FixedAdductMode mode) {
  const ModeTab& tab = mode == FixedAdductMode::Negative ? kNegative : kPositive;
  const auto at = static_cast<std::size_t>(tab.arrayIndex);
  const QString ionText = Text7[at]->text();
  const QString adductText = Text8[at]->text();
  // A text of blanks is not empty: it reads as 0 and the search runs.
  if (ionText.isEmpty() || adductText.isEmpty()) {
    ShowMessage(this, MissingIonMessage());
    return;
  }

  constexpr int kRows = 6;
  for (int c = 0; c < kFixedAdductColumns; ++c) {
    for (int r = 0; r < kRows; ++r) Column(c, tab.firstRow + r)->setText(QString());
  }
  FixedAdductLimitTexts limitTexts;
  for (int c = 0; c < kFixedAdductColumns; ++c) {
    limitTexts[static_cast<std::size_t>(c)] = Column(c, tab.limitMember)->text();
  }

  int row = 0;
  const auto showMatch = [&](const FixedAdductRow& match) {
    if (row < kRows) {
      for (int c = 0; c < kFixedAdductColumns; ++c) {
        Column(c, tab.firstRow + row)->setText(match[static_cast<std::size_t>(c)]);
      }
      ++row;
    } else {
      ShowMessage(this, ExtraMatchMessage());
    }
  };
  const Expected<void> searched = SearchFixedAdducts(mode, ionText, adductText, limitTexts, showMatch);
  if (!searched) {
    ShowMessage(this, searched.message());
    return;
  }
  if (row == 0) ShowMessage(this, NoResultsMessage());
}

}  // namespace velmora
