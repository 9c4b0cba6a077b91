#include "table_window.h"

#include "folder_test_support.h"
#include "message_box.h"
#include "program_folder.h"
#include "species_table_loader.h"
#include "window_test_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace velmora {
namespace {

// Lets the window run until the condition holds; false when it does not
// within the limit (a hung search, not a slow one).
bool WaitUntil(const std::function<bool()>& condition, int limitMs = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > limitMs) return false;
    QTest::qWait(10);
  }
  return true;
}

class TableWindowGoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    SetProgramFolderForTesting(folder_.path());
    window_ = std::make_unique<TableWindow>();
  }

  void TearDown() override {
    window_->close();
    window_.reset();
    SetProgramFolderForTesting(QString());
  }

  template <class Widget>
  Widget* Control(const char* name) const {
    return FindControl<Widget>(window_.get(), name);
  }

  QString FilePath(const char* name) const { return WithTrailingSeparator(folder_.path()) + name; }

  void WriteFile(const char* name, const QByteArray& bytes) const {
    QFile file(FilePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  QByteArray FileBytes(const char* name) const {
    QFile file(FilePath(name));
    if (!file.open(QIODevice::ReadOnly)) return "(missing)";
    return file.readAll();
  }

  void SetInputs(const QString& parentIon, const QString& adductIon, const QString& maxType = "3") {
    Control<QComboBox>("cbParentMS")->setEditText(parentIon);
    Control<QLineEdit>("txtAdductIon")->setText(adductIon);
    Control<QLineEdit>("txtMaxType")->setText(maxType);
  }

  // Clicks Go and lets the window run until Go is enabled again.
  void ClickGoAndWait() {
    auto* go = Control<QPushButton>("cmdRefresh");
    ASSERT_TRUE(go->isEnabled());
    go->click();
    ASSERT_TRUE(WaitUntil([go] { return go->isEnabled(); }));
  }

  QString OutputText() const { return Control<QPlainTextEdit>("txtOutput")->toPlainText(); }
  QString StatusText() const { return Control<QLabel>("lbStatus")->text(); }

  QTemporaryDir folder_;
  RecordingMessageBox messages_;
  ScopedMessageBoxSeam seam_{&messages_};
  std::unique_ptr<TableWindow> window_;
};

// --- searches that complete ------------------------------------------------

struct GoCase {
  const char* name;
  bool negative;
  QByteArray tableFile;
  QString parentIon;
  QString adductIon;
  QString maxType;
  QString output;  // as the box shows it: one line per result
  QString status;
  QByteArray resultFile;
};

void PrintTo(const GoCase& goCase, std::ostream* os) { *os << goCase.name; }

const GoCase kGoCases[] = {
    {"PositiveNaAndH", false, "Na\t1\t0\t1\t23\r\nH\t1\t0\t1\t1\r\n", "301", "323 301", "3",
     "323 [1M+1Na]+1\n301 [1M+1H]+1\n", " 2 results!", "1M\t1Na\t0H\r\n1M\t0Na\t1H\r\n"},
    {"TypeLimitZero", false, "Na\t1\t0\t1\t23\r\nH\t1\t0\t1\t1\r\n", "301", "323 301", "0", "", " 0 results!",
     "1M\t1Na\t0H\r\n1M\t0Na\t1H\r\n"},
    {"NegativeH", true, "# negative\r\nH\t1\t-1\t0\t1\r\n", "299", "299", "3", "299 [1M--1H]--1\n", " 1 results!",
     "1M\t-1H\r\n"},
    {"NegativeCl", true, "Cl\t-1\t0\t1\t35\r\n", "299", "335", "3", "335 [1M+1Cl]--1\n", " 1 results!",
     "1M\t1Cl\r\n"},
};

class TableWindowGoCase : public TableWindowGoTest, public ::testing::WithParamInterface<GoCase> {};

TEST_P(TableWindowGoCase, ListsTheFitsAndWritesTheResultFile) {
  const GoCase& c = GetParam();
  WriteFile(c.negative ? "negative.txt" : "positive.txt", c.tableFile);
  WriteFile("1.txt", "earlier results\r\n");
  if (c.negative) Control<QRadioButton>("optNegative")->click();
  SetInputs(c.parentIon, c.adductIon, c.maxType);
  // A second Go replaces everything; nothing accumulates.
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE("click " + std::to_string(click + 1));
    ClickGoAndWait();
    EXPECT_EQ(OutputText(), c.output);
    EXPECT_EQ(StatusText(), c.status);
    EXPECT_EQ(FileBytes("1.txt"), c.resultFile);
  }
  EXPECT_TRUE(messages_.prompts.isEmpty()) << messages_.prompts.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TableWindowGoCase, ::testing::ValuesIn(kGoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- clicks that end before the search ------------------------------------

TEST_F(TableWindowGoTest, RefusedParentIonLeavesTheResultFileAndStatus) {
  WriteFile("positive.txt", "Na\t1\t0\t1\t23\r\nH\t1\t0\t1\t1\r\n");
  SetInputs("301", "323 301");
  ClickGoAndWait();
  ASSERT_EQ(StatusText(), " 2 results!");
  const QByteArray earlier = FileBytes("1.txt");

  Control<QComboBox>("cbParentMS")->setEditText("1");  // M+1 of 1: a molecule of mass 0
  ClickGoAndWait();
  EXPECT_EQ(messages_.prompts, QStringList{InvalidParentIonMessage()});
  EXPECT_EQ(messages_.prompts.value(0), QString::fromUtf8("请输入有效的准分子离子."));
  EXPECT_EQ(OutputText(), "");
  EXPECT_EQ(StatusText(), " 2 results!");
  EXPECT_EQ(FileBytes("1.txt"), earlier);
}

TEST_F(TableWindowGoTest, LoaderFailureShowsItsMessageAndChangesNoFile) {
  WriteFile("1.txt", "earlier results\r\n");  // no positive.txt
  SetInputs("301", "323");
  Control<QPlainTextEdit>("txtOutput")->setPlainText("old output");
  ClickGoAndWait();
  const Expected<SpeciesTable> expected = LoadSpeciesTable(IonMode::Positive, folder_.path(), u"2", u"301");
  ASSERT_FALSE(expected.ok());
  EXPECT_EQ(messages_.prompts, QStringList{expected.message()});
  EXPECT_EQ(OutputText(), "");
  EXPECT_EQ(FileBytes("1.txt"), "earlier results\r\n");
}

TEST_F(TableWindowGoTest, ObservedMassBeyondRangeNamesTheBox) {
  WriteFile("positive.txt", "Na\t1\t0\t1\t23\r\n");
  WriteFile("1.txt", "earlier results\r\n");
  SetInputs("301", "323 1e999");
  ClickGoAndWait();
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_TRUE(messages_.prompts[0].contains("txtAdductIon")) << messages_.prompts[0].toStdString();
  EXPECT_TRUE(messages_.prompts[0].contains("1e999"));
  EXPECT_EQ(FileBytes("1.txt"), "earlier results\r\n");
}

TEST_F(TableWindowGoTest, ResultFileThatCannotBeWrittenIsNamed) {
  WriteFile("positive.txt", "Na\t1\t0\t1\t23\r\n");
  // A folder where 1.txt should be: no file can take its place.
  ASSERT_TRUE(QDir(folder_.path()).mkpath("1.txt/kept"));
  SetInputs("301", "323");
  ClickGoAndWait();
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_TRUE(messages_.prompts[0].contains(FilePath("1.txt"))) << messages_.prompts[0].toStdString();
  EXPECT_TRUE(QFileInfo(FilePath("1.txt/kept")).isDir());
  EXPECT_TRUE(Control<QLineEdit>("txtAdductIon")->isEnabled());
}

TEST_F(TableWindowGoTest, UnwritableFolderKeepsTheEarlierResultFile) {
  WriteFile("positive.txt", "Na\t1\t0\t1\t23\r\n");
  WriteFile("1.txt", "earlier results\r\n");
  testing::ReadOnlyFolderForTesting readOnly(folder_.path());
  if (!readOnly.problem().isEmpty()) GTEST_SKIP() << readOnly.problem().toStdString();
  SetInputs("301", "323");
  ClickGoAndWait();
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_TRUE(messages_.prompts[0].contains(FilePath("1.txt"))) << messages_.prompts[0].toStdString();
  EXPECT_EQ(FileBytes("1.txt"), "earlier results\r\n");
}

// --- a long search ----------------------------------------------------------

// Seven rows of (1000, +1) and seven of (1000, -1), counts 0..1000, and one
// of (1, 0), counts 0..999: 7001900 at charge 0 needs 7001 of the heavy
// units (with M at 1 or 2), an odd number that cannot leave the charge at 0,
// and 7003900 needs 7003. Mass alone, charge alone, the lattice and the
// polygon of the sums all allow them, the weights across the polygon's edge
// are kept for one observed mass only, and the exact tables cover only the
// last rows, so the search meets no fit and runs far longer than the test.
QByteArray EndlessTable() {
  QByteArray table;
  for (int row = 0; row < 7; ++row) table += "P\t1\t0\t1000\t1000\r\n";
  for (int row = 0; row < 7; ++row) table += "N\t-1\t0\t1000\t1000\r\n";
  table += "S\t0\t0\t999\t1\r\n";
  return table;
}
constexpr const char* kEndlessObserved = "7001900 7003900";

TEST_F(TableWindowGoTest, LongSearchLocksItsInputsShowsProgressAndStopsOnClose) {
  WriteFile("positive.txt", EndlessTable());
  WriteFile("1.txt", "earlier results\r\n");
  SetInputs("301", kEndlessObserved, "20");
  Control<QLineEdit>("txtChargeNum")->setText("0");
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));

  auto* go = Control<QPushButton>("cmdRefresh");
  go->click();
  EXPECT_FALSE(go->isEnabled());
  for (const char* name : {"cbParentMS", "txtAdductIon", "txtChargeNum", "txtMaxM", "txtMaxType", "optPositive",
                           "optNegative", "cmdPaste"}) {
    EXPECT_FALSE(Control<QWidget>(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(window_->acceptDrops());
  auto* adductIon = Control<QLineEdit>("txtAdductIon");
  QTest::keyClicks(adductIon, "9");
  EXPECT_EQ(adductIon->text(), kEndlessObserved);

  // The window goes on handling events: the progress appears, with the fits
  // so far, the time left and the size of the result so far.
  const QRegularExpression progress(QStringLiteral(
      R"(^ \d+\.\d%, \d+ fits, (about \d+ (s|min|h|days) left|less than a second left|time left unknown|more than a million days left), 1\.txt \d+(\.\d)? (bytes|KiB|MiB|GiB)$)"));
  ASSERT_TRUE(WaitUntil([&] { return progress.match(StatusText()).hasMatch(); })) << StatusText().toStdString();
  EXPECT_FALSE(go->isEnabled());

  window_->close();
  EXPECT_TRUE(go->isEnabled());
  EXPECT_TRUE(adductIon->isEnabled());
  EXPECT_TRUE(window_->acceptDrops());
  EXPECT_EQ(StatusText(), " 0 results! (search stopped)");
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_TRUE(messages_.prompts[0].contains(FilePath("1.txt"))) << messages_.prompts[0].toStdString();
  EXPECT_EQ(FileBytes("1.txt"), "earlier results\r\n");
  // The unfinished file is gone with the search.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), (QStringList{"1.txt", "positive.txt"}));
}

// The program folder on a small file system: the search that would write
// about 10^12 fits stops when the disk is full, the message gives the
// system's reason, and 1.txt keeps its earlier contents.
TEST_F(TableWindowGoTest, FullDiskStopsTheSearchAndKeepsTheResultFile) {
  const QString disk = FilePath("disk");
  ASSERT_TRUE(QDir().mkpath(disk));
  if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  SetProgramFolderForTesting(disk);
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(disk + u'/' + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  };
  write("positive.txt", QByteArray("Z\t0\t0\t1000\t0\r\n").repeated(4));
  write("1.txt", "earlier results\r\n");
  SetInputs("301", "300", "3");
  Control<QLineEdit>("txtChargeNum")->setText("0");
  ClickGoAndWait();

  QFile result(disk + QStringLiteral("/1.txt"));
  const bool opened = result.open(QIODevice::ReadOnly);
  const QByteArray kept = result.readAll();
  result.close();
  const QStringList left = QDir(disk).entryList(QDir::Files);
  SetProgramFolderForTesting(folder_.path());
  ::umount(QFile::encodeName(disk).constData());

  EXPECT_TRUE(StatusText().endsWith(QStringLiteral(" (1.txt not written)"))) << StatusText().toStdString();
  ASSERT_EQ(messages_.prompts.size(), 1);
  EXPECT_EQ(messages_.prompts[0],
            QStringLiteral("Cannot write the file %1/1.txt: No space left on device. Its earlier contents are kept.")
                .arg(disk));
  ASSERT_TRUE(opened);
  EXPECT_EQ(kept, "earlier results\r\n");
  EXPECT_EQ(left, (QStringList{"1.txt", "positive.txt"}));
}

TEST_F(TableWindowGoTest, WindowDeletedDuringASearchStopsItAndKeepsTheResultFile) {
  WriteFile("positive.txt", EndlessTable());
  WriteFile("1.txt", "earlier results\r\n");
  SetInputs("301", kEndlessObserved, "20");
  Control<QLineEdit>("txtChargeNum")->setText("0");
  auto* go = Control<QPushButton>("cmdRefresh");
  go->click();
  ASSERT_FALSE(go->isEnabled());
  // Deleted while the search is counting, not before it has begun.
  ASSERT_TRUE(WaitUntil([this] { return window_->IsSearching(); }));
  window_.reset();
  EXPECT_EQ(FileBytes("1.txt"), "earlier results\r\n");
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), (QStringList{"1.txt", "positive.txt"}));
  window_ = std::make_unique<TableWindow>();  // for TearDown
}

}  // namespace
}  // namespace velmora
