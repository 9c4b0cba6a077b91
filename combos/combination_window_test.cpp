/*
 * Drives a real CombinationWindow through its boxes and button, then looks at its labels, title,
 * message boxes and result file. Each test gets its own temporary program folder and a recorder in
 * place of real message boxes, so prompts can be compared and nothing waits for a user. The cases
 * cover the layout, complete runs, refusals that must leave everything untouched, and the stop
 * flag. The program folder has to be set before the window is built, because the constructor fixes
 * the result path.
 */
#include "combination_window.h"

#include "conversions.h"
#include "folder_test_support.h"
#include "message_box.h"
#include "program_folder.h"
#include "twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmora {
namespace {

// Gives empty bytes for a file that cannot be opened as well as for an empty one, so a test that
// expects an empty file must also check that it exists.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Holds the temporary folder, the message recorder and the window shared by the tests below.
// Controls are looked up by object name, since the window keeps its pointers private.
class CombinationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Must come before the window is made: its constructor builds the path of 1.txt once and keeps
    // it, so a later change of folder would not reach it.
    SetProgramFolderForTesting(QDir::toNativeSeparators(folder_.path()));
    window_ = std::make_unique<CombinationWindow>();
    window_->show();
  }

  void TearDown() override {
    window_->close();
    // The window goes before the folder override is cleared, so it does not outlive the folder it
    // was set up for.
    window_.reset();
    SetProgramFolderForTesting(QString());
  }

  // Finds a child by object name and type; QWidget as T matches a control of whatever kind. The
  // check is an EXPECT because ASSERT can only be used in functions that return void.
  template <class T>
  T* Control(const char* name) {
    T* control = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QString LabelText(const char* name) { return Control<QLabel>(name)->text(); }
  QString ButtonText() { return Control<QPushButton>("Command1")->text(); }

  // The click is delivered synchronously, so by the time this returns the run has ended or been
  // refused, and tests can read labels and files without waiting.
  void Click(const QString& text1, const QString& text2) {
    Control<QLineEdit>("Text1")->setText(text1);
    Control<QLineEdit>("Text2")->setText(text2);
    Control<QPushButton>("Command1")->click();
  }

  QString ResultPath() const { return QDir(folder_.path()).filePath(QStringLiteral("1.txt")); }
  // Hidden entries and folders are listed too, so a temporary file left beside the result would
  // show up in the comparisons.
  QStringList FolderEntries() const {
    return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // Puts down contents that no listing could produce, so a test can tell a kept file from a
  // rewritten one. The file is closed when the local object goes out of scope.
  void WriteOldResult() {
    QFile old(ResultPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\r\n");
  }

  // The state before a first successful run. The button caption is the idle one set by the
  // constructor, not the "Command1" it was created with.
  void ExpectLabelsAsDefined() {
    EXPECT_EQ(LabelText("Label1"), QStringLiteral("Label1"));
    EXPECT_EQ(LabelText("Label2"), QStringLiteral("Label2"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Form3"));
    EXPECT_EQ(ButtonText(), QStringLiteral("处理"));
  }

  QTemporaryDir folder_;
  RecordingMessageBox messages_;
  // Declared after the recorder it points to, so it is destroyed first; the window below goes
  // earlier still.
  ScopedMessageBoxSeam seam_{&messages_};
  std::unique_ptr<CombinationWindow> window_;
};

// --- the window as defined -------------------------------------------------

struct ControlCase {
  const char* name;
  // Qt class name, tested with inherits().
  const char* kind;
  QString text;
  // In twips, relative to the window's client area.
  int left, top, width, height;
};

TEST_F(CombinationWindowTest, ControlsHaveTheirTextsPlacesAndSizes) {
  const ControlCase controls[] = {
      {"Label5", "QLabel", "结果数", 1080, 1080, 855, 255},
      {"Label1", "QLabel", "Label1", 2040, 1080, 975, 255},
      {"Label3", "QLabel", "数字总数", 3960, 1200, 975, 375},
      {"Text1", "QLineEdit", "Text1", 4920, 1200, 1335, 375},
      {"Label6", "QLabel", "组合数", 1080, 1680, 855, 255},
      {"Label2", "QLabel", "Label2", 2040, 1680, 975, 255},
      {"Label4", "QLabel", "取的个数", 3960, 1800, 975, 255},
      {"Text2", "QLineEdit", "Text2", 4920, 1800, 1335, 375},
      {"Command1", "QPushButton", "处理", 3000, 3000, 1335, 495},
  };
  for (const ControlCase& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* control = window_->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), window_.get());
    EXPECT_TRUE(control->inherits(c.kind));
    if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(label->text(), c.text);
      EXPECT_EQ(label->frameShape(), QFrame::NoFrame);
      EXPECT_TRUE(label->autoFillBackground());
      // Tested as a flag, because the alignment value also carries a vertical part.
      EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
      EXPECT_EQ(box->text(), c.text);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      EXPECT_EQ(button->text(), c.text);
    }
    EXPECT_TRUE(control->toolTip().isEmpty());
    // The expected rectangle is converted for each control, so no pixel figure tied to one screen
    // resolution is written here.
    EXPECT_EQ(control->geometry(),
              QRect(TwipsToPixels(control, c.left), TwipsToPixels(control, c.top), TwipsToPixels(control, c.width),
                    TwipsToPixels(control, c.height)));
  }
}

TEST_F(CombinationWindowTest, WindowIsSizableWithItsCaptionAndClientArea) {
  EXPECT_EQ(window_->objectName(), QStringLiteral("Form3"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Form3"));
  EXPECT_TRUE(window_->isWindow());
  EXPECT_EQ(window_->size(), QSize(TwipsToPixels(window_.get(), 7395), TwipsToPixels(window_.get(), 5340)));
  // A window of fixed size would have equal minimum and maximum sizes.
  EXPECT_NE(window_->minimumSize(), window_->maximumSize());
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Equal cache keys mean that the window shows the application's icon rather than one of its own.
  EXPECT_EQ(window_->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

// The focus chain is a ring that also holds the labels, so widgets that do not take Tab are
// filtered out. The loop tests at the end because it starts on the widget that also ends it.
TEST_F(CombinationWindowTest, FocusGoesText1Text2Command1) {
  QWidget* start = Control<QWidget>("Text1");
  QStringList order;
  QWidget* w = start;
  do {
    if (w->focusPolicy() & Qt::TabFocus) order.append(w->objectName());
    w = w->nextInFocusChain();
  } while (w != start);
  EXPECT_EQ(order, (QStringList{"Text1", "Text2", "Command1"}));
}

TEST_F(CombinationWindowTest, LoadSetsTheResultFileInTheProgramFolder) {
  EXPECT_EQ(window_->ResultFilePath(), WithTrailingSeparator(ProgramFolder()) + QStringLiteral("1.txt"));
  // The window's path uses the platform's separators while ResultPath() uses Qt's forward slashes,
  // so one side has to be converted.
  EXPECT_EQ(window_->ResultFilePath(), QDir::toNativeSeparators(ResultPath()));
  EXPECT_FALSE(window_->IsRunning());
}

// --- runs ------------------------------------------------------------------

TEST_F(CombinationWindowTest, RunShowsTheCountTheLinesAndTheSeconds) {
  Click(QStringLiteral("4"), QStringLiteral("2"));
  EXPECT_TRUE(messages_.prompts.isEmpty()) << messages_.prompts.join(u'\n').toStdString();
  EXPECT_EQ(LabelText("Label2"), QStringLiteral("6"));
  // Six lines are far below the batch of 8192, so this figure comes from the end of the run and
  // not from the progress callback.
  EXPECT_EQ(LabelText("Label1"), QStringLiteral("6"));
  // After a committed run the title holds the elapsed seconds. Only its form and sign are checked,
  // since the duration varies.
  const auto seconds = SingleFromText(window_->windowTitle());
  ASSERT_TRUE(seconds.has_value()) << window_->windowTitle().toStdString();
  EXPECT_GE(*seconds, 0.0f);
  EXPECT_EQ(ButtonText(), QStringLiteral("处理"));
  EXPECT_FALSE(window_->IsRunning());
  // The first four pool numbers are 2, 7, 10 and 13. The last position moves fastest, so 2 is
  // paired with 7, 10 and 13 before 7 starts the next group.
  EXPECT_EQ(ReadBytes(ResultPath()), QByteArray("2\t7\r\n2\t10\r\n2\t13\r\n7\t10\r\n7\t13\r\n10\t13\r\n"));
  EXPECT_EQ(FolderEntries(), QStringList{"1.txt"});
}

TEST_F(CombinationWindowTest, SecondRunReplacesTheFirstRunsFileAndFigures) {
  Click(QStringLiteral("10"), QStringLiteral("5"));
  EXPECT_EQ(LabelText("Label2"), QStringLiteral("252"));
  EXPECT_EQ(LabelText("Label1"), QStringLiteral("252"));
  EXPECT_EQ(ReadBytes(ResultPath()).count("\r\n"), 252);

  // Picking 10 of 10 leaves one line, the whole pool in order; leftovers of the 252 earlier lines
  // would show in the file.
  Click(QStringLiteral("10"), QStringLiteral("10"));
  EXPECT_TRUE(messages_.prompts.isEmpty());
  EXPECT_EQ(LabelText("Label2"), QStringLiteral("1"));
  EXPECT_EQ(LabelText("Label1"), QStringLiteral("1"));
  EXPECT_EQ(ReadBytes(ResultPath()), QByteArray("2\t7\t10\t13\t14\t17\t19\t20\t29\t30\r\n"));
}

// The count for -3 and 2 is 6, but the last position to try is -3 - 2 + 1 = -4, below the start at
// 1, so no line is written. The run still commits, replacing the old contents with an empty file.
TEST_F(CombinationWindowTest, NegativeNWithACountWritesAnEmptyFile) {
  WriteOldResult();
  Click(QStringLiteral("-3"), QStringLiteral("2"));
  EXPECT_TRUE(messages_.prompts.isEmpty());
  EXPECT_EQ(LabelText("Label2"), QStringLiteral("6"));
  EXPECT_EQ(LabelText("Label1"), QStringLiteral("0"));
  EXPECT_TRUE(QFile::exists(ResultPath()));
  EXPECT_EQ(ReadBytes(ResultPath()), QByteArray());
}

// --- refusals: a message, and nothing else changes ---------------------------

struct RefusalCase {
  std::string name;
  QString text1;
  QString text2;
  QString message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class CombinationWindowRefusalTest : public CombinationWindowTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CombinationWindowRefusalTest, ShowsTheMessageAndChangesNothing) {
  const RefusalCase& c = GetParam();
  Click(c.text1, c.text2);
  EXPECT_EQ(messages_.prompts, QStringList{c.message});
  ExpectLabelsAsDefined();
  // Refusals come before the result file is opened, so not even an empty file may appear.
  EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(u' ').toStdString();
}

// The expected texts are written out in full, so these rows also pin the wording for unreadable
// numbers, which the request tests take from NumberFailureMessage.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombinationWindowRefusalTest,
    ::testing::Values(
        RefusalCase{"BoxesAsTheWindowStarts", "Text1", "Text2", "Text1: \"Text1\" is not a number that can be used here."},
        RefusalCase{"KBeyond32Bits", "4", "3000000000", "Text2: \"3000000000\" is not a number that can be used here."},
        RefusalCase{"NBeyond32Bits", "3000000000", "2", "Text1: \"3000000000\" is not a number that can be used here."},
        RefusalCase{"NAboveThePool", "11", "3", "Text1: \"11\" asks for 11 numbers, but the pool holds only 10."},
        RefusalCase{"KZero", "4", "0", "Text2: \"0\" gives 0 numbers in each combination; it must be at least 1."},
        RefusalCase{"KAboveN", "5", "7", "结果太多，请不要尝试了！"},
        RefusalCase{"ZeroOne", "0", "1", "结果太多，请不要尝试了！"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(CombinationWindowTest, RefusalKeepsAnEarlierResultFile) {
  WriteOldResult();
  Click(QStringLiteral("5"), QStringLiteral("7"));
  EXPECT_EQ(messages_.prompts, QStringList{QStringLiteral("结果太多，请不要尝试了！")});
  EXPECT_EQ(ReadBytes(ResultPath()), QByteArray("old\r\n"));
  EXPECT_EQ(FolderEntries(), QStringList{"1.txt"});
}

TEST_F(CombinationWindowTest, UnwritableFolderKeepsTheOldFileAndSaysWhichFile) {
  WriteOldResult();
  {
    testing::ReadOnlyFolderForTesting readOnly(folder_.path());
    // Skipped where the folder cannot be made read-only, as the run would then simply succeed.
    if (!readOnly.problem().isEmpty()) GTEST_SKIP() << readOnly.problem().toStdString();
    Click(QStringLiteral("4"), QStringLiteral("2"));
  }

  // Must be an ASSERT, since the next line indexes the first prompt.
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_TRUE(messages_.prompts[0].contains(window_->ResultFilePath())) << messages_.prompts[0].toStdString();
  EXPECT_EQ(ReadBytes(ResultPath()), QByteArray("old\r\n"));
  EXPECT_EQ(FolderEntries(), QStringList{"1.txt"});
  // Shows that the failure came from opening the file: had it come only at the commit, Label2
  // would already read 6.
  ExpectLabelsAsDefined();
}

// Works with any rights: a folder stands where the result file would go.
TEST_F(CombinationWindowTest, ResultPathTakenByAFolderGivesAMessageAndChangesNothing) {
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("1.txt")));
  Click(QStringLiteral("4"), QStringLiteral("2"));
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_TRUE(messages_.prompts[0].contains(window_->ResultFilePath())) << messages_.prompts[0].toStdString();
  EXPECT_TRUE(QFileInfo(ResultPath()).isDir());
  EXPECT_EQ(FolderEntries(), QStringList{"1.txt"});
  ExpectLabelsAsDefined();
}

// --- stopping ----------------------------------------------------------------

// While the button reads anything but "处理" a click only asks for a stop.
TEST_F(CombinationWindowTest, ClickOnTheStopCaptionOnlySetsTheStopFlag) {
  // Only the caption is changed and no run is active, which shows that the click handler goes by
  // the button's text and not by IsRunning().
  Control<QPushButton>("Command1")->setText(QStringLiteral("停止"));
  Click(QStringLiteral("4"), QStringLiteral("2"));
  EXPECT_TRUE(window_->StopRequested());
  EXPECT_TRUE(messages_.prompts.isEmpty());
  EXPECT_EQ(LabelText("Label2"), QStringLiteral("Label2"));
  EXPECT_TRUE(FolderEntries().isEmpty());
}

TEST_F(CombinationWindowTest, RunClearsTheStopFlag) {
  // Closing only hides this window, as it is not set to delete itself, so it can be shown and used
  // again with the flag still set.
  window_->close();
  ASSERT_TRUE(window_->StopRequested());
  window_->show();
  Click(QStringLiteral("4"), QStringLiteral("2"));
  EXPECT_FALSE(window_->StopRequested());
  // A flag left set would make the listing return on its first entry, and the label would read 0.
  EXPECT_EQ(LabelText("Label1"), QStringLiteral("6"));
}

TEST_F(CombinationWindowTest, ClosingSetsTheStopFlagAndCloses) {
  EXPECT_FALSE(window_->StopRequested());
  // close() returns true only if the close event was accepted.
  EXPECT_TRUE(window_->close());
  EXPECT_TRUE(window_->StopRequested());
  EXPECT_FALSE(window_->isVisible());
}

}  // namespace
}  // namespace velmora
