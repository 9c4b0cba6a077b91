/*
 * Drives a TableWindow with simulated mouse and key events and checks its start state, the switch
 * between ion modes, the opening of the mode tables and the layout of its controls. The fixture
 * first replaces the program folder, the message box and the editor launcher, then builds the
 * window, so that no editor starts and prompts are recorded instead of shown. Tests find controls
 * by object name and compare their state with the recorded editor calls and prompts. Double clicks
 * and the control layout run as parameterized suites on the same fixture.
 */
#include "table_window.h"

#include "desktop_seams.h"
#include "message_box.h"
#include "program_folder.h"
#include "twips.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

const QString kPositiveCaption = QStringLiteral(u"[Velmora] 正离子模式");
const QString kNegativeCaption = QStringLiteral(u"[Velmora] 负离子模式");

// The window as the editor saw it when it was asked to open a file.
struct EditorCall {
  // The full path handed to the launcher, compared whole, so a wrong folder or separator shows as
  // well as a wrong file name.
  QString path;
  QString caption;
  bool negativeOn = false;
};

class TableWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    SetProgramFolderForTesting(folder_.path());
    // The lambda runs when the window asks for the editor, so it notes the title and the checked
    // button of that very moment. A call during construction would find window_ still null,
    // because it is assigned only after the constructor returns; the checks then give an empty
    // caption and false.
    SetEditorLauncherForTesting([this](const QString& path) {
      editorCalls_.push_back({path, window_ ? window_->windowTitle() : QString(),
                              window_ && Control<QRadioButton>("optNegative")->isChecked()});
      // Read at call time, so a test may change editorStarts_ after SetUp and still steer the
      // answer.
      return editorStarts_;
    });
    // Built last, so that the folder, message box and launcher replacements already stand for
    // whatever the constructor does.
    window_ = std::make_unique<TableWindow>();
  }

  void TearDown() override {
    window_->close();
    // The window goes before the replacements do. The launcher lambda holds a pointer to this
    // fixture, so it must be taken out before the fixture is destroyed.
    window_.reset();
    SetEditorLauncherForTesting({});
    SetProgramFolderForTesting(QString());
  }

  // The pointer belongs to the current window and is valid only until TearDown destroys it.
  template <class Widget>
  Widget* Control(const char* name) const {
    return FindControl<Widget>(window_.get(), name);
  }

  // Needed before mouse and focus tests: the native window handle, mapped positions and focus rely
  // on a window that is on the screen. It returns void because ASSERT_TRUE can only be used in a
  // void function.
  void ShowWindow() {
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  QString TablePath(const char* fileName) const { return WithTrailingSeparator(folder_.path()) + fileName; }

  QTemporaryDir folder_;
  RecordingMessageBox messages_;
  // Must be declared after messages_, whose address it takes: members are destroyed in reverse
  // order, so the seam is gone before the recorder it points to.
  ScopedMessageBoxSeam seam_{&messages_};
  std::vector<EditorCall> editorCalls_;
  bool editorStarts_ = true;
  std::unique_ptr<TableWindow> window_;
};

// The window is never shown here, so these values come from construction alone.
TEST_F(TableWindowTest, OpensInPositiveMode) {
  EXPECT_EQ(window_->windowTitle(), kPositiveCaption);
  EXPECT_EQ(Control<QLabel>("Label1")->text(), QStringLiteral("[M+H]"));
  EXPECT_EQ(Control<QLabel>("Label2")->text(), QStringLiteral("+"));
  EXPECT_EQ(Control<QLineEdit>("txtChargeNum")->text(), QStringLiteral("1"));
  EXPECT_TRUE(Control<QRadioButton>("optPositive")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>("optNegative")->isChecked());
  EXPECT_TRUE(Control<QPlainTextEdit>("txtOutput")->toPlainText().isEmpty());
  EXPECT_TRUE(Control<QComboBox>("cbParentMS")->currentText().isEmpty());
  // An editable combo box can show an empty text and still hold entries, so the count is checked
  // as well.
  EXPECT_EQ(Control<QComboBox>("cbParentMS")->count(), 0);
  EXPECT_TRUE(Control<QLabel>("lbStatus")->text().isEmpty());
  EXPECT_TRUE(messages_.prompts.isEmpty());
  EXPECT_TRUE(editorCalls_.empty());
}

TEST_F(TableWindowTest, ModeSwitchesOverwriteTheChargeNumber) {
  ShowWindow();
  auto* charge = Control<QLineEdit>("txtChargeNum");
  // A 2 tells overwriting from a change of sign: flipping the sign would give -2, while the rule
  // must give -1. The second half types 2 again for the same reason, where a kept value would stay
  // 2 instead of becoming 1.
  charge->setText(QStringLiteral("2"));
  QTest::mouseClick(Control<QRadioButton>("optNegative"), Qt::LeftButton);
  EXPECT_TRUE(Control<QRadioButton>("optNegative")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>("optPositive")->isChecked());
  EXPECT_EQ(charge->text(), QStringLiteral("-1"));
  EXPECT_EQ(Control<QLabel>("Label1")->text(), QStringLiteral("[M--H]"));
  EXPECT_EQ(Control<QLabel>("Label2")->text(), QStringLiteral("--"));
  EXPECT_EQ(window_->windowTitle(), kNegativeCaption);

  charge->setText(QStringLiteral("2"));
  QTest::mouseClick(Control<QRadioButton>("optPositive"), Qt::LeftButton);
  EXPECT_FALSE(Control<QRadioButton>("optNegative")->isChecked());
  EXPECT_EQ(charge->text(), QStringLiteral("1"));
  EXPECT_EQ(Control<QLabel>("Label1")->text(), QStringLiteral("[M+H]"));
  EXPECT_EQ(Control<QLabel>("Label2")->text(), QStringLiteral("+"));
  EXPECT_EQ(window_->windowTitle(), kPositiveCaption);
}

TEST_F(TableWindowTest, ClickOnTheButtonAlreadyOnRunsTheModeRule) {
  ShowWindow();
  auto* charge = Control<QLineEdit>("txtChargeNum");
  charge->setText(QStringLiteral("3"));
  // A click on a checked radio button emits clicked but not toggled, since its state stays the
  // same. The 3 turns into 1 only if the window also listens for clicks.
  QTest::mouseClick(Control<QRadioButton>("optPositive"), Qt::LeftButton);
  EXPECT_TRUE(Control<QRadioButton>("optPositive")->isChecked());
  EXPECT_EQ(charge->text(), QStringLiteral("1"));
}

TEST_F(TableWindowTest, TurningAButtonOnFromCodeRunsTheModeRule) {
  auto* charge = Control<QLineEdit>("txtChargeNum");
  charge->setText(QStringLiteral("3"));
  // The counterpart of the click on a checked button: setChecked emits toggled but not clicked, so
  // a window that listened for clicks alone would leave the 3 standing.
  Control<QRadioButton>("optNegative")->setChecked(true);
  EXPECT_FALSE(Control<QRadioButton>("optPositive")->isChecked());
  EXPECT_EQ(charge->text(), QStringLiteral("-1"));
  EXPECT_EQ(window_->windowTitle(), kNegativeCaption);
}

// A double click is delivered both as a lone double-click event (the widget
// path of QTest) and as the press, release, press, release of a real mouse.
struct DoubleClickCase {
  std::string name;
  const char* button;
  bool realMouse;
  // When true, the test sets the program folder again with a separator at its end.
  bool folderEndsInSeparator;
  const char* fileName;
  bool negativeAfter;
};

// GoogleTest finds this overload by the argument's type and prints the case name in a failure
// message instead of the bytes of the struct.
void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.name; }

class TableWindowDoubleClick : public TableWindowTest, public ::testing::WithParamInterface<DoubleClickCase> {};

// Each case starts in positive mode. For NegativeFromPositiveMode, the double click on optNegative
// must give one editor call for negative.txt, made with the negative caption already set, and
// leave -1 as the charge.
TEST_P(TableWindowDoubleClick, SwitchesTheModeFirstThenOpensItsTable) {
  const DoubleClickCase& c = GetParam();
  // The expected path is still built from the plain folder path, so a second separator before the
  // file name would fail the case.
  if (c.folderEndsInSeparator) SetProgramFolderForTesting(folder_.path() + QDir::separator());
  ShowWindow();
  auto* button = Control<QRadioButton>(c.button);
  if (c.realMouse) {
    // Events sent to the native window need window coordinates, hence the mapping of the button's
    // centre. This way Qt itself finds the widget under the mouse, as it does for real input.
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {},
                       button->mapTo(window_.get(), button->rect().center()));
  } else {
    QTest::mouseDClick(button, Qt::LeftButton);
  }
  // Exactly one call: the two presses of a real double click must not open the table twice. The
  // assert also guards the index below.
  ASSERT_EQ(editorCalls_.size(), 1u);
  EXPECT_EQ(editorCalls_[0].path, TablePath(c.fileName));
  // The mode had already switched when the editor was asked.
  EXPECT_EQ(editorCalls_[0].negativeOn, c.negativeAfter);
  EXPECT_EQ(editorCalls_[0].caption, c.negativeAfter ? kNegativeCaption : kPositiveCaption);
  EXPECT_EQ(Control<QRadioButton>("optNegative")->isChecked(), c.negativeAfter);
  EXPECT_EQ(Control<QLineEdit>("txtChargeNum")->text(), c.negativeAfter ? QStringLiteral("-1") : QStringLiteral("1"));
  EXPECT_TRUE(messages_.prompts.isEmpty());
}

// The last argument makes the case name part of the test name, so each name must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Buttons, TableWindowDoubleClick,
    ::testing::Values(DoubleClickCase{"NegativeFromPositiveMode", "optNegative", false, false, "negative.txt", true},
                      DoubleClickCase{"NegativeByRealMouse", "optNegative", true, false, "negative.txt", true},
                      DoubleClickCase{"PositiveWhileOn", "optPositive", false, false, "positive.txt", false},
                      DoubleClickCase{"PositiveWhileOnByRealMouse", "optPositive", true, false, "positive.txt", false},
                      DoubleClickCase{"FolderAlreadyEndingInSeparator", "optNegative", false, true, "negative.txt",
                                      true}),
    [](const ::testing::TestParamInfo<DoubleClickCase>& info) { return info.param.name; });

TEST_F(TableWindowTest, DoubleClickOnPositiveFromNegativeModeSwitchesBack) {
  ShowWindow();
  // The parameterized cases all begin in positive mode, so the way back needs this click first. It
  // must not open a table itself, as the single call checked below shows.
  QTest::mouseClick(Control<QRadioButton>("optNegative"), Qt::LeftButton);
  QTest::mouseDClick(Control<QRadioButton>("optPositive"), Qt::LeftButton);
  ASSERT_EQ(editorCalls_.size(), 1u);
  EXPECT_EQ(editorCalls_[0].path, TablePath("positive.txt"));
  EXPECT_EQ(editorCalls_[0].caption, kPositiveCaption);
}

TEST_F(TableWindowTest, EditorThatCannotStartIsReported) {
  editorStarts_ = false;
  ShowWindow();
  QTest::mouseDClick(Control<QRadioButton>("optNegative"), Qt::LeftButton);
  ASSERT_EQ(editorCalls_.size(), 1u);
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_EQ(messages_.prompts[0],
            QStringLiteral("The text editor could not be started to open the file %1.").arg(TablePath("negative.txt")));
  // The mode switch stands even though the editor did not start.
  EXPECT_EQ(window_->windowTitle(), kNegativeCaption);
}

TEST_F(TableWindowTest, DoubleClickInTheOutputShowsTheCreditAndChangesNothing) {
  ShowWindow();
  auto* output = Control<QPlainTextEdit>("txtOutput");
  const QString text = QStringLiteral("323 [1M+1Na]+1\n301 [1M+1H]+1");
  output->setPlainText(text);
  // A text edit gets its mouse events through its viewport, so the double click is sent there and
  // not to the widget itself.
  QTest::mouseDClick(output->viewport(), Qt::LeftButton);
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_TRUE(messages_.prompts[0].contains(QStringLiteral("Velmora developers")));
  EXPECT_TRUE(messages_.prompts[0].endsWith(QStringLiteral("2008-02-26")));
  EXPECT_EQ(output->toPlainText(), text);
  EXPECT_TRUE(editorCalls_.empty());
}

// --- the window definition ---

QString TextOf(const QWidget* widget) {
  // None of these classes derives from another in the list, so at most one cast succeeds and their
  // order does not matter.
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* box = qobject_cast<const QLineEdit*>(widget)) return box->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) return frame->title();
  if (const auto* output = qobject_cast<const QPlainTextEdit*>(widget)) return output->toPlainText();
  // A visible text rather than an empty one, so that a control of a new kind fails the comparison
  // instead of passing where an empty text is expected.
  return QStringLiteral("<unknown kind>");
}

struct ControlCase {
  const char* name;
  const char* className;
  const char* parent;
  // UTF-16, because one of the labels holds Chinese characters; the other strings of a case are
  // read as Latin-1.
  const char16_t* text;
  const char* toolTip;  // null: told apart below
  int left, top, width, height;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

// Places and sizes in twips within the parent's client area; the texts as
// they stand after load.
const ControlCase kControls[] = {
    {"txtOutput", "QPlainTextEdit", "Form1", u"", "", 0, 0, 6495, 3015},
    {"Frame2", "QGroupBox", "Form1", u"", "", 0, 3000, 6495, 1335},
    {"Label1", "QLabel", "Frame2", u"[M+H]", "", 120, 240, 615, 255},
    {"Label2", "QLabel", "Frame2", u"+", "", 585, 120, 255, 255},
    {"cbParentMS", "QComboBox", "Frame2", u"", "", 720, 240, 735, 315},
    {"Label4", "QLabel", "Frame2", u"[M+X]", "", 1560, 240, 495, 255},
    {"txtAdductIon", "QLineEdit", "Frame2", u"1", "Adduct Ions", 2040, 240, 2535, 315},
    {"txtMRI", "QLineEdit", "Frame2", u"1", "Minimal Relative intensity (%)", 4680, 240, 255, 315},
    {"txtMRII", "QLineEdit", "Frame2", u"30", "Maximal Relative Isotope Intensity (%)", 4960, 240, 350, 315},
    {"cmdPaste", "QPushButton", "Frame2", u"Paste MS", "", 5400, 240, 975, 315},
    {"Frame1", "QGroupBox", "Frame2", u"", "", 5160, 600, 1215, 615},
    {"optPositive", "QRadioButton", "Frame1", u"P", "", 120, 240, 495, 195},
    {"optNegative", "QRadioButton", "Frame1", u"N", "", 600, 215, 495, 255},
    {"Label5", "QLabel", "Frame2", u"电荷数", "", 120, 840, 615, 255},
    {"txtChargeNum", "QLineEdit", "Frame2", u"1", "Number of charges", 720, 840, 255, 315},
    {"Label6", "QLabel", "Frame2", u"Max M", "", 1080, 840, 735, 375},
    {"txtMaxM", "QLineEdit", "Frame2", u"2", "Max number of M", 1590, 840, 375, 315},
    {"Label3", "QLabel", "Frame2", u"Max Type", "", 2160, 840, 735, 375},
    {"txtMaxType", "QLineEdit", "Frame2", u"3", "Max number of ion types", 2910, 840, 255, 315},
    {"lbStatus", "QLabel", "Frame2", u"", "Status Text", 3360, 840, 975, 315},
    {"cmdRefresh", "QPushButton", "Frame2", u"Go", nullptr, 4440, 840, 615, 315},
};

class TableWindowControls : public TableWindowTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(TableWindowControls, StandAsDefined) {
  const ControlCase& c = GetParam();
  auto* widget = Control<QWidget>(c.name);
  ASSERT_NE(widget, nullptr);
  // This is the exact class: a subclass with its own Q_OBJECT macro reports its own name and fails
  // here.
  EXPECT_STREQ(widget->metaObject()->className(), c.className);
  ASSERT_NE(widget->parentWidget(), nullptr);
  EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent));
  EXPECT_EQ(TextOf(widget), QString::fromUtf16(c.text));
  // Only cmdRefresh has a null tool tip. Its text holds the temporary folder's path, which differs
  // from run to run, so a test of its own checks it.
  if (c.toolTip) {
    EXPECT_EQ(widget->toolTip(), QString::fromLatin1(c.toolTip));
  }
  // Each of the four values is converted by itself, so the width is not the difference of two
  // converted edges. At 96 dpi a pixel is 15 twips, which makes txtOutput, at 6495 by 3015 twips,
  // 433 by 201 pixels.
  EXPECT_EQ(widget->geometry(), QRect(TwipsToPixels(widget, c.left), TwipsToPixels(widget, c.top),
                                      TwipsToPixels(widget, c.width), TwipsToPixels(widget, c.height)));
}

INSTANTIATE_TEST_SUITE_P(Definition, TableWindowControls, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TableWindowTest, WindowHasAFixedBorderWithMinimiseOnly) {
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
  // The size without the window frame. Frame2 ends at 3000 + 1335 = 4335 twips, so 60 twips stay
  // free below it.
  EXPECT_EQ(window_->size(), QSize(TwipsToPixels(window_.get(), 6495), TwipsToPixels(window_.get(), 4395)));
  EXPECT_FALSE(window_->windowIcon().isNull());
  EXPECT_EQ(window_->objectName(), QStringLiteral("Form1"));
  EXPECT_TRUE(window_->acceptDrops());
}

TEST_F(TableWindowTest, WindowOpensInTheCentreOfTheScreen) {
  ShowWindow();
  const QRect available = window_->screen()->availableGeometry();
  const QPoint centre = window_->frameGeometry().center();
  // Centres are whole pixels, and a window or screen of even size has none exactly in the middle,
  // hence the small tolerance. The available area leaves out task bars, and the frame geometry
  // counts the title bar.
  EXPECT_LE(std::abs(centre.x() - available.center().x()), 2);
  EXPECT_LE(std::abs(centre.y() - available.center().y()), 2);
}

TEST_F(TableWindowTest, ControlsHaveTheirKinds) {
  auto* output = Control<QPlainTextEdit>("txtOutput");
  EXPECT_EQ(output->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(output->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(output->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(Control<QComboBox>("cbParentMS")->isEditable());
  auto* status = Control<QLabel>("lbStatus");
  EXPECT_EQ(status->frameShape(), QFrame::Box);
  EXPECT_TRUE(status->alignment().testFlag(Qt::AlignHCenter));
  EXPECT_TRUE(status->autoFillBackground());
  EXPECT_EQ(status->backgroundRole(), QPalette::Base);
  // The sign stands over the ion text.
  auto* frame = Control<QGroupBox>("Frame2");
  // Later siblings are drawn on top. Label1 reaches from 120 to 735 twips and Label2 starts at
  // 585, so they overlap, and the sign would be covered if the order were reversed. Neither may
  // fill its background, or the upper one would blot out part of the lower.
  EXPECT_GT(frame->children().indexOf(Control<QLabel>("Label2")), frame->children().indexOf(Control<QLabel>("Label1")));
  EXPECT_FALSE(Control<QLabel>("Label1")->autoFillBackground());
  EXPECT_FALSE(Control<QLabel>("Label2")->autoFillBackground());
}

TEST_F(TableWindowTest, GoTellsTheFileItWritesInTheProgramFolder) {
  // Worked out here because the temporary folder has a new name in each run.
  const QString resultPath = WithTrailingSeparator(folder_.path()) + QStringLiteral("1.txt");
  EXPECT_EQ(Control<QPushButton>("cmdRefresh")->toolTip(),
            QStringLiteral("Lists the fits and writes every one to ") + resultPath);
  EXPECT_EQ(Control<QPushButton>("cmdRefresh")->statusTip(), Control<QPushButton>("cmdRefresh")->toolTip());
}

TEST_F(TableWindowTest, TabInTheOutputBoxMovesTheFocusOnAndTypesNothing) {
  ShowWindow();
  window_->activateWindow();
  // A widget has keyboard focus only while its window is active, so without this wait the hasFocus
  // check below could fail by chance.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  auto* output = Control<QPlainTextEdit>("txtOutput");
  output->setPlainText(QStringLiteral("323 [1M+1Na]+1"));
  output->setFocus();
  ASSERT_TRUE(output->hasFocus());
  // By default a QPlainTextEdit takes Tab as text and inserts it, so both the unchanged text and
  // the lost focus have to be checked.
  QTest::keyClick(output, Qt::Key_Tab);
  EXPECT_EQ(output->toPlainText(), QStringLiteral("323 [1M+1Na]+1"));
  EXPECT_FALSE(output->hasFocus());
}

TEST_F(TableWindowTest, FocusVisitsTheControlsInTheDefinedOrder) {
  // The order is set on purpose and does not follow the layout: optNegative comes before
  // optPositive although it stands to its right.
  const QStringList expected = {
      QStringLiteral("txtOutput"),  QStringLiteral("optNegative"),  QStringLiteral("optPositive"),
      QStringLiteral("cmdRefresh"), QStringLiteral("txtAdductIon"), QStringLiteral("txtChargeNum"),
      QStringLiteral("txtMaxM"),    QStringLiteral("cmdPaste"),     QStringLiteral("cbParentMS"),
      QStringLiteral("txtMRII"),    QStringLiteral("txtMRI"),       QStringLiteral("txtMaxType")};
  QStringList visited;
  QWidget* widget = Control<QWidget>("txtOutput");
  // The focus chain is a ring that also holds labels, frames and inner widgets. The walk ends when
  // all expected names are found; the limit of 200 steps ends it when one never turns up, and the
  // comparison then fails.
  for (int step = 0; step < 200 && visited.size() < expected.size(); ++step) {
    // Inner parts of a control (the edit of the combo box) stand for it.
    QWidget* control = widget;
    while (control && control->objectName().isEmpty()) control = control->parentWidget();
    // Each name is taken once, at its first place in the chain, so the combo box and its inner
    // edit count as one stop. A control that Tab cannot reach is left out and so fails the test.
    if (control && (control->focusPolicy() & Qt::TabFocus) && expected.contains(control->objectName()) &&
        !visited.contains(control->objectName())) {
      visited.append(control->objectName());
    }
    widget = widget->nextInFocusChain();
  }
  EXPECT_EQ(visited, expected);
}

}  // namespace
}  // namespace velmora
