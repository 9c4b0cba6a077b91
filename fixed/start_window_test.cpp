// The start window as defined: captions, places, sizes, parents, colours,
// the start state, the focus order and the buttons of the "About" tab.

#include "start_window_test_support.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Numbers in the units of the window definition, not pixels; Px converts them.
struct Place {
  int left, top, width, height;
};

class StartWindowLayout : public StartWindowFixture {
 protected:
  // The place of a widget in twips-derived pixels, measured in the parent the
  // definition names: the tab control for controls on a tab, else the parent.
  QRect PlaceIn(QWidget* widget, QWidget* reference) const {
    // pos() is relative to the parent, so the mapping starts there and not at the widget itself.
    // The reference must be an ancestor of that parent, or the parent itself, as mapTo requires.
    return QRect(widget->parentWidget()->mapTo(reference, widget->pos()), widget->size());
  }
  // Converts the four numbers one by one, so width and height are rounded on their own and not
  // derived from converted edges.
  QRect Expected(const Place& p) const { return QRect(Px(p.left), Px(p.top), Px(p.width), Px(p.height)); }
};

TEST_F(StartWindowLayout, WindowIsAFixedCentredVelmoraWindow) {
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Velmora"));
  EXPECT_EQ(form_->objectName(), QStringLiteral("Form2"));
  EXPECT_EQ(form_->size(), QSize(Px(7005), Px(4725)));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
  const Qt::WindowFlags flags = form_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // The available area leaves out space the desktop reserves, such as a task bar, so the centre is
  // not always that of the full screen.
  const QRect area = form_->screen()->availableGeometry();
  const QPoint offCentre = form_->frameGeometry().center() - area.center();
  // Within the window frame's own thickness.
  EXPECT_LE(std::abs(offCentre.x()), 8);
  // The vertical allowance is larger because a title bar adds height at the top with nothing to
  // match it at the bottom.
  EXPECT_LE(std::abs(offCentre.y()), 32);
}

TEST_F(StartWindowLayout, TabControlStartsOnAbout) {
  QTabWidget* tabs = Tabs();
  EXPECT_EQ(tabs->geometry(), QRect(0, 0, Px(6975), Px(4695)));
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Positive Mode"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("Negative Mode"));
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("About"));
  // About is the last of the three tabs, so the window has to select it; a tab control left alone
  // would start on the first.
  EXPECT_EQ(tabs->currentIndex(), kAboutTabIndex);
  EXPECT_TRUE(Find("Label3")->isVisible());
  // isVisible() also depends on the parents, so a button on a page that is not selected counts as
  // not visible.
  EXPECT_FALSE(Find("Command2")->isVisible());
  EXPECT_FALSE(Find("Command3")->isVisible());
}

struct TabControl {
  const char* name;
  // Compared with the exact class name of the meta object, so replacing a control by a subclass
  // with its own Q_OBJECT fails the test.
  const char* className;
  const char* caption;
  // Measured from the corner of the tab control, although the parent is the page inside it.
  Place place;
};

struct ModeTabCase {
  const char* name;
  int tab;
  std::vector<TabControl> controls;
};

class StartWindowModeTab : public StartWindowLayout, public ::testing::WithParamInterface<ModeTabCase> {};

// Gives the text a user reads on the control, whichever of the four kinds it is; other kinds give
// an empty string.
QString Caption(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* box = qobject_cast<QLineEdit*>(widget)) return box->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
  return {};
}

TEST_P(StartWindowModeTab, ControlsStandOnTheirTabWithCaptionAndPlace) {
  const ModeTabCase& c = GetParam();
  ShowTab(c.tab);
  // The page doubles as the expected parent, which catches a control that has the right place but
  // was put on the window or another tab.
  QWidget* page = Tabs()->widget(c.tab);
  for (const TabControl& control : c.controls) {
    SCOPED_TRACE(control.name);
    QWidget* widget = Find(control.name);
    // Ends the whole case, so controls listed after a missing one are not looked at.
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->metaObject()->className(), control.className);
    EXPECT_EQ(widget->parentWidget(), page);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(Caption(widget), QString::fromUtf8(control.caption));
    EXPECT_EQ(PlaceIn(widget, Tabs()), Expected(control.place));
  }
}

void PrintTo(const ModeTabCase& c, std::ostream* os) { *os << c.name; }

// The mode tabs share their places and differ in the name suffix (_0 negative, _1 positive), the
// M-1 or M+1 label and the button. The buttons have no suffix: Command3 belongs to the negative
// tab and Command2 to the positive one.
INSTANTIATE_TEST_SUITE_P(
    Tabs, StartWindowModeTab,
    ::testing::Values(
        ModeTabCase{"Negative",
                    kNegativeTabIndex,
                    {{"Frame2_0", "QGroupBox", "max numbler of the adduct ions", {240, 600, 6495, 855}},
                     {"Frame1_0", "QGroupBox", "number of the calculated adduct ions", {240, 1560, 6495, 2415}},
                     {"Label16_0", "QLabel", "M-1", {480, 4200, 495, 255}},
                     {"Text7_0", "QLineEdit", "", {1080, 4200, 855, 285}},
                     {"Label15_0", "QLabel", "Adduct Ion", {2400, 4200, 855, 255}},
                     {"Text8_0", "QLineEdit", "", {3600, 4200, 855, 285}},
                     {"Command3", "QPushButton", "Calculate", {5160, 4200, 1455, 285}}}},
        ModeTabCase{"Positive",
                    kPositiveTabIndex,
                    {{"Frame2_1", "QGroupBox", "max numbler of the adduct ions", {240, 600, 6495, 855}},
                     {"Frame1_1", "QGroupBox", "number of the calculated adduct ions", {240, 1560, 6495, 2415}},
                     {"Label16_1", "QLabel", "M+1", {480, 4200, 495, 255}},
                     {"Text7_1", "QLineEdit", "", {1080, 4200, 855, 285}},
                     {"Label15_1", "QLabel", "Adduct Ion", {2400, 4200, 855, 255}},
                     {"Text8_1", "QLineEdit", "", {3600, 4200, 855, 285}},
                     {"Command2", "QPushButton", "Calculate", {5160, 4200, 1455, 285}}}},
        ModeTabCase{"About",
                    kAboutTabIndex,
                    {{"Label3", "QLabel", "By the Velmora developers", {4200, 3480, 2655, 375}},
                     {"Label4", "QLabel", "2005-01-14", {4320, 3720, 1095, 255}}}}),
    [](const ::testing::TestParamInfo<ModeTabCase>& info) { return std::string(info.param.name); });

TEST_F(StartWindowLayout, LinesRunUnderTheTabStrip) {
  // The suffixes run the other way round here than in the other arrays: Line1_0 is on the positive
  // tab and Line1_1 on the negative.
  for (const auto& [name, tab] : {std::pair{"Line1_0", kPositiveTabIndex}, std::pair{"Line1_1", kNegativeTabIndex}}) {
    SCOPED_TRACE(name);
    ShowTab(tab);
    auto* line = Find<QFrame>(name);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget(), Tabs()->widget(tab));
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
    const QRect place = PlaceIn(line, Tabs());
    // The widget is two pixels high and starts one pixel above the defined height, so top + 1 is
    // compared with Px(480) below.
    EXPECT_EQ(place.height(), 2);
    EXPECT_EQ(place.left(), 0);
    // Wider than the tab control, which is Px(6975), so the line runs on to the right edge and is
    // cut off there.
    EXPECT_EQ(place.width(), Px(9240));
    EXPECT_EQ(place.top() + 1, Px(480));
  }
}

// One column of the limit row: its label, with place and width in definition units inside the
// frame, and the limit the box shows at the start.
struct LimitColumnCase {
  const char* label;
  const char* caption;
  int labelLeft;
  int labelWidth;
  const char* limitText;
};

// arrayIndex is the suffix of the two frames; limitMember and firstRow are members of Text9 to
// Text16, as in the window's control arrays.
struct LimitRowCase {
  const char* name;
  int tab;
  int arrayIndex;
  int limitMember;
  int firstRow;
  std::array<LimitColumnCase, 8> columns;
};

void PrintTo(const LimitRowCase& c, std::ostream* os) { *os << c.name; }

class StartWindowGrid : public StartWindowLayout, public ::testing::WithParamInterface<LimitRowCase> {};

// Columns are 840 units apart and rows 360. The limit row and the result grid share the column
// positions, and both frames start at 240, so a limit stands straight above its results.
constexpr std::array<int, 8> kColumnLeft = {120, 960, 1800, 2640, 3480, 4320, 5160, 6000};
constexpr std::array<int, 6> kRowTop = {240, 600, 960, 1320, 1680, 2040};

TEST_P(StartWindowGrid, LimitRowHasBlueLabelsAndStartLimits) {
  const LimitRowCase& c = GetParam();
  ShowTab(c.tab);
  // The byte array behind constData() lives until the end of this statement, which is long enough
  // for the lookup; keeping the pointer in a variable would leave it dangling.
  auto* frame2 = Find<QGroupBox>(QStringLiteral("Frame2_%1").arg(c.arrayIndex).toLatin1().constData());
  ASSERT_NE(frame2, nullptr);
  for (int column = 0; column < 8; ++column) {
    const LimitColumnCase& col = c.columns[static_cast<std::size_t>(column)];
    SCOPED_TRACE(col.label);
    auto* label = Find<QLabel>(col.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), frame2);
    EXPECT_EQ(label->text(), QLatin1String(col.caption));
    // Label and box are direct children of the frame, so their geometry is already relative to it
    // and needs no PlaceIn.
    EXPECT_EQ(label->geometry(), Expected({col.labelLeft, 240, col.labelWidth, 255}));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // The column counts from 0 here, so the array number is 9 + column: column 0 is Text9, column
    // 7 is Text16.
    QLineEdit* limit = Box(9 + column, c.limitMember);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->parentWidget(), frame2);
    EXPECT_EQ(limit->text(), QLatin1String(col.limitText));
    EXPECT_TRUE(limit->isEnabled());
    EXPECT_EQ(limit->geometry(), Expected({kColumnLeft[static_cast<std::size_t>(column)], 480, 375, 285}));
  }
}

TEST_P(StartWindowGrid, ResultGridIsSixRowsOfDisabledEmptyBoxes) {
  const LimitRowCase& c = GetParam();
  ShowTab(c.tab);
  auto* frame1 = Find<QGroupBox>(QStringLiteral("Frame1_%1").arg(c.arrayIndex).toLatin1().constData());
  ASSERT_NE(frame1, nullptr);
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 6; ++row) {
      QLineEdit* box = Box(9 + column, c.firstRow + row);
      ASSERT_NE(box, nullptr);
      SCOPED_TRACE(box->objectName().toStdString());
      EXPECT_EQ(box->parentWidget(), frame1);
      // Disabled boxes take no typing and are passed over by the Tab key, but the program can
      // still write results with setText.
      EXPECT_FALSE(box->isEnabled());
      EXPECT_TRUE(box->text().isEmpty());
      EXPECT_EQ(box->geometry(), Expected({kColumnLeft[static_cast<std::size_t>(column)],
                                           kRowTop[static_cast<std::size_t>(row)], 375, 285}));
    }
  }
}

// The same column can stand for different ions on the two tabs: column 5 is CH3COO or CH3OH,
// column 7 Cl or H2O, column 8 H2O or NH4. The label numbers do not follow the columns either, and
// Label2 and Label1 carry no suffix. Anyone adding a case should go by the position in the list,
// not by the label's name.
INSTANTIATE_TEST_SUITE_P(
    Tabs, StartWindowGrid,
    ::testing::Values(LimitRowCase{"Negative",
                                   kNegativeTabIndex,
                                   0,
                                   6,
                                   0,
                                   {{{"Label17_0", "M", 240, 255, "3"},
                                     {"Label14_0", "Na", 1080, 255, "3"},
                                     {"Label13_0", "K", 1920, 255, "2"},
                                     {"Label12_0", "H", 2760, 255, "3"},
                                     {"Label10_0", "CH3COO", 3480, 735, "2"},
                                     {"Label9_0", "CH3CN", 4320, 615, "2"},
                                     {"Label11_0", "Cl", 5280, 255, "2"},
                                     {"Label2", "H2O", 6000, 375, "2"}}}},
                      LimitRowCase{"Positive",
                                   kPositiveTabIndex,
                                   1,
                                   7,
                                   8,
                                   {{{"Label17_1", "M", 240, 255, "3"},
                                     {"Label14_1", "Na", 1080, 255, "1"},
                                     {"Label13_1", "K", 1920, 255, "1"},
                                     {"Label12_1", "H", 2760, 255, "3"},
                                     {"Label1", "CH3OH", 3480, 615, "1"},
                                     {"Label9_1", "CH3CN", 4320, 615, "1"},
                                     {"Label11_1", "H2O", 5160, 375, "2"},
                                     {"Label10_1", "NH4", 6000, 375, "1"}}}}),
    [](const ::testing::TestParamInfo<LimitRowCase>& info) { return std::string(info.param.name); });

TEST_F(StartWindowLayout, ControlArrayMembersCarryTheirIndexInTheirNames) {
  // 14 members of each column array, two of Text7 and Text8: no more, no fewer.
  for (int array = 9; array <= 16; ++array) {
    for (int index = 0; index < 14; ++index) EXPECT_NE(Box(array, index), nullptr);
    EXPECT_EQ(form_->findChild<QLineEdit*>(QStringLiteral("Text%1_14").arg(array)), nullptr);
  }
  for (const char* name : {"Text7_0", "Text7_1", "Text8_0", "Text8_1"}) EXPECT_NE(Box(name), nullptr);
  // 8 x 14 + 4 = 116. The search goes through all levels of children, so a line edit inside a
  // compound widget, such as an editable combo box, would change the count too.
  EXPECT_EQ(form_->findChildren<QLineEdit*>().size(), 8 * 14 + 4);
  EXPECT_EQ(form_->findChild<QWidget*>(QStringLiteral("Text7_2")), nullptr);
}

TEST_F(StartWindowLayout, EveryCaptionFitsItsBox) {
  // The boxes are sized for the program's font (Noto Sans, 8 points); a
  // wider fallback font clips "Adduct Ion".
  SCOPED_TRACE("font " + QFontInfo(form_->font()).family().toStdString());
  // Walks over the labels that exist instead of a list of names, so a new label is measured
  // without a change here.
  for (QLabel* label : form_->findChildren<QLabel*>()) {
    SCOPED_TRACE(label->objectName().toStdString());
    const QFontMetrics metrics(label->font());
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
    EXPECT_LE(metrics.height(), label->height());
  }
  for (QPushButton* button : form_->findChildren<QPushButton*>()) {
    SCOPED_TRACE(button->objectName().toStdString());
    const QFontMetrics metrics(button->font());
    // Holds back 8 pixels of the width for the button's border.
    EXPECT_LE(metrics.horizontalAdvance(button->text()), button->width() - 8);
    EXPECT_LE(metrics.height(), button->height());
  }
  for (QGroupBox* frame : form_->findChildren<QGroupBox*>()) {
    SCOPED_TRACE(frame->objectName().toStdString());
    const QFontMetrics metrics(frame->font());
    // The title does not use the full width of its frame, so 16 pixels are held back.
    EXPECT_LE(metrics.horizontalAdvance(frame->title()), frame->width() - 16);
  }
  // A text box holds a line of its font with its frame.
  QLineEdit* box = Box("Text9_6");
  QStyleOptionFrame option;
  // Fills the option from the box itself, so the style reports the frame width for this widget and
  // not a general default.
  option.initFrom(box);
  const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
  // The frame takes its width at the top and again at the bottom, hence twice.
  EXPECT_LE(QFontMetrics(box->font()).height() + 2 * frame, box->height());
  // The start limits and two-digit counts fit the small boxes.
  EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("-2")), box->width() - 2 * frame);
}

TEST_F(StartWindowLayout, FocusVisitsEachTabInItsOrder) {
  QApplication::setActiveWindow(form_.get());
  // Qt reports a focus widget just for the active window, so the walk cannot start before the
  // window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  // The order is neither that of the columns nor that of the array numbers: on the negative tab
  // Text12_6 comes after Text15_6, and Text16_6 after the button. The positive tab starts its
  // limits from Text12_7 and ends on the button.
  const std::vector<std::pair<int, std::vector<std::string>>> orders = {
      {kNegativeTabIndex,
       {"Text8_0", "Text7_0", "Text9_6", "Text10_6", "Text11_6", "Text13_6", "Text14_6", "Text15_6", "Text12_6",
        "Command3", "Text16_6"}},
      {kPositiveTabIndex,
       {"Text12_7", "Text15_7", "Text14_7", "Text13_7", "Text11_7", "Text10_7", "Text9_7", "Text7_1", "Text8_1",
        "Text16_7", "Command2"}}};
  for (const auto& [tab, expected] : orders) {
    ShowTab(tab);
    Box(expected.front().c_str())->setFocus();
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      // The name is noted before Tab is pressed, so the first entry is the box focused above.
      // Where the last press leads is not compared.
      visited.push_back(focus->objectName().toStdString());
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
  }
}

TEST_F(StartWindowLayout, SwitchingTabsKeepsEveryText) {
  ShowTab(kNegativeTabIndex);
  QTest::keyClicks(Box("Text7_0"), QStringLiteral("100"));
  // A text that is no number, to show that switching neither checks nor resets a limit; the next
  // line does the same for a disabled result box.
  Box("Text9_6")->setText(QStringLiteral("x"));
  Box("Text9_0")->setText(QStringLiteral("1"));
  ShowTab(kPositiveTabIndex);
  QTest::keyClicks(Box("Text8_1"), QStringLiteral("117"));
  Box("Text16_7")->setText(QStringLiteral("4"));
  // Ends on About after showing both mode tabs again, so the texts are read back while their pages
  // are hidden.
  for (int tab : {kAboutTabIndex, kNegativeTabIndex, kPositiveTabIndex, kAboutTabIndex}) ShowTab(tab);
  EXPECT_EQ(Box("Text7_0")->text(), QStringLiteral("100"));
  EXPECT_EQ(Box("Text9_6")->text(), QStringLiteral("x"));
  EXPECT_EQ(Box("Text9_0")->text(), QStringLiteral("1"));
  EXPECT_EQ(Box("Text8_1")->text(), QStringLiteral("117"));
  EXPECT_EQ(Box("Text16_7")->text(), QStringLiteral("4"));
  EXPECT_TRUE(Box("Text7_1")->text().isEmpty());
  EXPECT_TRUE(recorder_.prompts.isEmpty());
}

// --- buttons that open the other windows ---

TEST_F(StartWindowLayout, WindowButtonsStackOnTheAboutTabAndOpenOnClick) {
  // The callbacks hold these counters by reference, so they have to live as long as the buttons
  // can be clicked.
  int firstOpened = 0;
  int secondOpened = 0;
  form_->AddWindowButton(QStringLiteral("cmdOpenFirst"), QStringLiteral("Table-driven search"),
                         QKeySequence(Qt::CTRL | Qt::Key_1), [&] { ++firstOpened; });
  form_->AddWindowButton(QStringLiteral("cmdOpenSecond"), QStringLiteral("Combinations"),
                         QKeySequence(Qt::CTRL | Qt::Key_2), [&] { ++secondOpened; });
  auto* first = Find<QPushButton>("cmdOpenFirst");
  auto* second = Find<QPushButton>("cmdOpenSecond");
  // Both pointers are used without a further check from here on.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->text(), QStringLiteral("Table-driven search"));
  EXPECT_EQ(first->parentWidget(), Tabs()->widget(kAboutTabIndex));
  // The window is already on screen when the buttons are added, and Qt keeps a new child of a
  // visible parent hidden until it is shown, so AddWindowButton has to take care of that.
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(second->isVisible());

  const QRect firstPlace = PlaceIn(first, Tabs());
  const QRect secondPlace = PlaceIn(second, Tabs());
  EXPECT_EQ(firstPlace.topLeft(), QPoint(Px(240), Px(600)));
  // bottom() is the last row of pixels inside the rectangle, so "greater" allows the buttons to
  // touch but not to overlap.
  EXPECT_GT(secondPlace.top(), firstPlace.bottom());
  EXPECT_EQ(secondPlace.left(), firstPlace.left());
  for (const char* name : {"Label3", "Label4"}) {
    const QRect label = PlaceIn(Find(name), Tabs());
    EXPECT_FALSE(firstPlace.intersects(label)) << name;
    EXPECT_FALSE(secondPlace.intersects(label)) << name;
  }
  // Both rectangles are in the coordinates of the page: a third button may need more room, but the
  // second must still fit.
  EXPECT_TRUE(Tabs()->widget(kAboutTabIndex)->rect().contains(second->geometry()));

  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(firstOpened, 1);
  // Shows that each button keeps its own callback and that adding the second did not replace the
  // first.
  EXPECT_EQ(secondOpened, 0);
  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_EQ(secondOpened, 1);
}

TEST_F(StartWindowLayout, WindowButtonShortcutsWorkFromEveryTab) {
  int opened = 0;
  form_->AddWindowButton(QStringLiteral("cmdOpenFirst"), QStringLiteral("Table-driven search"),
                         QKeySequence(Qt::CTRL | Qt::Key_1), [&] { ++opened; });
  // A shortcut that covers a window works just while that window is active.
  QApplication::setActiveWindow(form_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  ShowTab(kNegativeTabIndex);
  Box("Text7_0")->setFocus();
  QTest::keyClick(Box("Text7_0"), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(opened, 1);
  // The key press must be used up by the shortcut; a "1" in the box would mean that it also
  // reached the text.
  EXPECT_TRUE(Box("Text7_0")->text().isEmpty());
  ShowTab(kAboutTabIndex);
  QTest::keyClick(form_.get(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(opened, 2);
  // No button was added with Ctrl+2 in this test, so the count must stay at 2.
  QTest::keyClick(form_.get(), Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace velmora
