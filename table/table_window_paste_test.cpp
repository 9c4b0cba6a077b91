/*
 * Drives a real window through clipboard pastes and file drops and checks what reaches its boxes,
 * while a recorder stands in for the message boxes. A paste puts text on the platform's clipboard
 * and clicks the button; a drop sends the two drag events straight to the window. Both finish
 * before the call returns, so the tests look at the boxes at once and wait only for the search
 * that Go starts. The refusal tests first fill the window with a good spectrum and compare
 * snapshots, so that an emptied box shows up as well as a wrongly filled one.
 */
#include "table_window.h"

#include "desktop_seams.h"
#include "message_box.h"
#include "program_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace velmora {
namespace {

// Relative to the base peak of 1000, the peaks are 5, 2, 100, 20 and 0.5 percent. With the minimum
// 1 and the isotope threshold 30, 152.50 falls out as too weak and 151.30 as an isotope peak,
// being 20 percent of its neighbour 150.40. 101.10 stays because it is 40 percent of 100.20 (20 of
// 50), although it is only 2 percent of the base peak. What remains is listed from the last line
// to the first: 150, 101, 100.
const QString kWorkedExample = QStringLiteral(
    "SPECTRUM - MS\r\n"
    "Sample: worked example\r\n"
    "Data points: 5\r\n"
    "Mass\tIntensity\r\n"
    "100.20\t50.0\r\n"
    "101.10\t20.0\r\n"
    "150.40\t1000.0\r\n"
    "151.30\t200.0\r\n"
    "152.50\t5.0\r\n");

// Two peaks, the base peak at 300.
const QString kOtherSpectrum = QStringLiteral("SPECTRUM\nData points: 2\nMass\n200\t500\n300\t1000\n");

// Reads the list items only. The text in the edit field is not among them, so the tests check it
// separately through currentText().
QStringList Entries(const QComboBox* box) {
  QStringList entries;
  for (int i = 0; i < box->count(); ++i) entries.append(box->itemText(i));
  return entries;
}

class TableWindowPasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClipboardTextSourceForTesting({});  // the real clipboard of the platform
    // The clipboard belongs to the application and outlives the window, so text left by an earlier
    // test must not reach this one.
    QGuiApplication::clipboard()->clear();
    cmdPaste = window.findChild<QPushButton*>(QStringLiteral("cmdPaste"));
    cbParentMS = window.findChild<QComboBox*>(QStringLiteral("cbParentMS"));
    txtAdductIon = window.findChild<QLineEdit*>(QStringLiteral("txtAdductIon"));
    txtMRI = window.findChild<QLineEdit*>(QStringLiteral("txtMRI"));
    txtMRII = window.findChild<QLineEdit*>(QStringLiteral("txtMRII"));
    // A fatal failure in SetUp keeps the test body from running, so a control renamed in the
    // window is reported here and not met later as a null pointer.
    ASSERT_TRUE(cmdPaste && cbParentMS && txtAdductIon && txtMRI && txtMRII);
    // The button must be disabled while a message is up.
    messages.onShow = [this](const QString&) { enabledDuringMessage = cmdPaste->isEnabled(); };
  }
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  // click() does nothing on a disabled button, so a paste that left the button disabled would make
  // the next Paste() change nothing. The reading runs inside the click, which is why the boxes can
  // be checked as soon as this returns.
  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    cmdPaste->click();
  }

  // The three results of a paste, to compare before and after.
  struct Results {
    QStringList entries;
    // -1 is the index a combo box gives when no entry is selected.
    int current = -1;
    QString editText;
    QString toolTip;
    QString massList;
    bool operator==(const Results&) const = default;
  };
  // The edit text is taken beside the index because an editable box can show text that belongs to
  // no entry.
  Results Current() const {
    return Results{Entries(cbParentMS), cbParentMS->currentIndex(), cbParentMS->currentText(),
                   txtAdductIon->toolTip(), txtAdductIon->text()};
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // window goes while the seam and the recorder it points to still exist.
  RecordingMessageBox messages;
  ScopedMessageBoxSeam seam{&messages};
  TableWindow window;
  QPushButton* cmdPaste = nullptr;
  QComboBox* cbParentMS = nullptr;
  QLineEdit* txtAdductIon = nullptr;
  QLineEdit* txtMRI = nullptr;
  QLineEdit* txtMRII = nullptr;
  // Starts as true so that a test expecting false also fails when no message came up at all; only
  // the recorder's callback sets it.
  bool enabledDuringMessage = true;
};

TEST_F(TableWindowPasteTest, WorkedExampleFillsTheListAndTheMasses) {
  Paste(kWorkedExample);
  EXPECT_TRUE(messages.prompts.isEmpty()) << messages.prompts.join(u'\n').toStdString();
  EXPECT_EQ(Entries(cbParentMS), (QStringList{"150", "101", "100"}));
  EXPECT_EQ(cbParentMS->currentIndex(), 0);
  EXPECT_EQ(cbParentMS->currentText(), QStringLiteral("150"));
  EXPECT_EQ(txtAdductIon->toolTip(), QStringLiteral(" 3 adduct ions"));
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("150 101 100"));
  EXPECT_TRUE(cmdPaste->isEnabled());
}

// The typed text matches no entry of the second spectrum, so it would stay visible if a paste
// exchanged the list without resetting the edit field.
TEST_F(TableWindowPasteTest, EachPasteReplacesThePreviousOne) {
  Paste(kWorkedExample);
  cbParentMS->setEditText(QStringLiteral("typed"));
  Paste(kOtherSpectrum);
  EXPECT_EQ(Entries(cbParentMS), (QStringList{"300", "200"}));
  EXPECT_EQ(cbParentMS->currentText(), QStringLiteral("300"));
  EXPECT_EQ(txtAdductIon->toolTip(), QStringLiteral(" 2 adduct ions"));
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("300 200"));
}

// The entries follow the lines in reverse, not the size of the masses, so 100 stands before 150.
// Qt selects the first entry added to an empty box by itself; unless the window undoes that, 100
// would pass for the base peak.
TEST_F(TableWindowPasteTest, BasePeakWithoutItsEntryLeavesNoSelectionAndNoText) {
  Paste(kWorkedExample);
  // 150.6 rounds to 151 but is listed as 150; nothing is listed at 151.
  Paste(QStringLiteral("SPECTRUM\nData points: 2\nMass\n150.6\t1000\n100\t500\n"));
  EXPECT_TRUE(messages.prompts.isEmpty());
  EXPECT_EQ(Entries(cbParentMS), (QStringList{"100", "150"}));
  EXPECT_EQ(cbParentMS->currentIndex(), -1);
  EXPECT_EQ(cbParentMS->currentText(), QString());
}

// A peak must lie above the minimum, not at it: the base peak is 100 percent by definition, so a
// minimum of 100 removes it with all the others. An empty result is still a successful paste, so
// the old entries go and no message comes.
TEST_F(TableWindowPasteTest, NothingAboveTheMinimumEmptiesEverything) {
  Paste(kWorkedExample);
  txtMRI->setText(QStringLiteral("100"));
  Paste(kWorkedExample);
  EXPECT_TRUE(messages.prompts.isEmpty());
  EXPECT_EQ(cbParentMS->count(), 0);
  EXPECT_EQ(cbParentMS->currentText(), QString());
  EXPECT_EQ(txtAdductIon->toolTip(), QStringLiteral(" 0 adduct ions"));
  EXPECT_EQ(txtAdductIon->text(), QString());
}

// In the second paste the minimum 4 drops 101 at 2 percent and keeps 100 at 5 percent. The isotope
// threshold 0 lets 151 stay beside 150.
TEST_F(TableWindowPasteTest, ThresholdsAreReadAtEveryPaste) {
  txtMRII->setText(QStringLiteral("10abc"));  // 10 by its leading number: 151 (20) stays
  Paste(kWorkedExample);
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("151 150 101 100"));
  txtMRI->setText(QStringLiteral("4"));
  txtMRII->setText(QStringLiteral("abc"));  // no leading number: 0
  Paste(kWorkedExample);
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("151 150 100"));
}

// An image gives the clipboard content but no text, which must lead to the same message as an
// empty clipboard and leave the earlier paste in place.
TEST_F(TableWindowPasteTest, ClipboardWithoutTextGivesTheFirstMessage) {
  Paste(kWorkedExample);
  const Results before = Current();
  auto* image = new QMimeData;
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  image->setImageData(picture);
  QGuiApplication::clipboard()->setMimeData(image);  // the clipboard owns it
  cmdPaste->click();
  EXPECT_EQ(messages.prompts, QStringList{"Please copy the MS data to your clipboard first!"});
  EXPECT_EQ(Current(), before);
  EXPECT_FALSE(enabledDuringMessage);
  EXPECT_TRUE(cmdPaste->isEnabled());
}

// One row of the refusal table. The thresholds have usable defaults, so a row about the text names
// only text and message, and a row about a threshold changes just that box.
struct RefusedPaste {
  const char* name;
  QString text;
  QString message;
  QString minimalText = QStringLiteral("1");
  QString isotopeText = QStringLiteral("30");
};

// Failures name the row, not its bytes.
void PrintTo(const RefusedPaste& c, std::ostream* os) { *os << c.name; }

class TableWindowRefusedPasteTest : public TableWindowPasteTest, public ::testing::WithParamInterface<RefusedPaste> {};

// The good paste comes before the row's thresholds are set, so the snapshot holds real entries to
// lose. Comparing the whole prompt list also catches a second message.
TEST_P(TableWindowRefusedPasteTest, ShowsItsMessageAndChangesNothing) {
  Paste(kWorkedExample);
  ASSERT_TRUE(messages.prompts.isEmpty());
  const Results before = Current();
  txtMRI->setText(GetParam().minimalText);
  txtMRII->setText(GetParam().isotopeText);
  Paste(GetParam().text);
  EXPECT_EQ(messages.prompts, QStringList{GetParam().message});
  EXPECT_EQ(Current(), before);
  EXPECT_FALSE(enabledDuringMessage);
  EXPECT_TRUE(cmdPaste->isEnabled());
}

// The name of each row becomes part of the test's name, so it must be unique and made of letters
// and digits. The last two fields are positional: a row that sets the isotope text has to give the
// minimum too, as the final one does with "1".
INSTANTIATE_TEST_SUITE_P(
    Cases, TableWindowRefusedPasteTest,
    ::testing::Values(
        RefusedPaste{"EmptyClipboard", "", "Please copy the MS data to your clipboard first!"},
        RefusedPaste{"SignatureInOtherCase", "Spectrum\nData points: 1\nMass\n100\t5\n",
                     "No suitable MS data is copied to your clipborad!"},
        RefusedPaste{"ShorterThanTheSignature", "SPECTR", "No suitable MS data is copied to your clipborad!"},
        RefusedPaste{"MalformedDataLine", "SPECTRUM\nData points: 2\nMass\n100\t5\n200 7\n",
                     "Line 5 of the MS data (data point 2), \"200 7\", has no TAB between mass and intensity."},
        RefusedPaste{"GreatestIntensityZero", "SPECTRUM\nData points: 1\nMass\n100\t0\n",
                     "The greatest intensity in the MS data is 0 (line 4); relative intensities need a greatest "
                     "intensity above 0."},
        RefusedPaste{"UnreadableMinimum", kWorkedExample,
                     "txtMRI: \"one\" is not a number that can be used here. It must be a whole number from -32768 "
                     "to 32767.",
                     "one"},
        RefusedPaste{"MinimumOutOfRange", kWorkedExample,
                     "txtMRI: \"40000\" is not a number that can be used here. It must be a whole number from "
                     "-32768 to 32767.",
                     "40000"},
        RefusedPaste{"IsotopeBeyondTheDoubleRange", kWorkedExample,
                     "txtMRII: \"1e400\" is not a number that can be used here.", "1", "1e400"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Drops ---

std::unique_ptr<QMimeData> FileUrls(const QStringList& paths) {
  // The caller owns the data and must keep it until the events are handled, since a drop event
  // only points to it.
  auto mime = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  mime->setUrls(urls);
  return mime;
}

class TableWindowDropTest : public TableWindowPasteTest {
 protected:
  void SetUp() override {
    TableWindowPasteTest::SetUp();
    ASSERT_TRUE(folder.isValid());
  }

  // The file is closed when the local QFile goes out of scope, so its bytes are written out before
  // the caller can drop the path.
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Sends the drag enter and the drop as the desktop would; true when the
  // window took both.
  bool Drop(const QMimeData* mime, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    // The drop is sent even after a refused enter, which a desktop would not do. That way
    // dropEvent has to refuse bad data by itself, and the comparison below shows whether both
    // handlers apply the same conditions.
    QDragEnterEvent enter(QPoint(10, 10), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_EQ(enter.isAccepted(), drop.isAccepted());
    if (drop.isAccepted()) {
      EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // never a move: the file stays where it is
    }
    return enter.isAccepted() && drop.isAccepted();
  }

  QTemporaryDir folder;
};

// A spectrum text is read on the window's thread inside the drop, unlike the other formats, so
// nothing has to be waited for here.
TEST_F(TableWindowDropTest, DroppedFileIsReadAsIfPasted) {
  const QString path = WriteFile(QStringLiteral("spectrum.txt"), kWorkedExample.toUtf8());
  const auto mime = FileUrls({path});
  EXPECT_TRUE(Drop(mime.get()));
  EXPECT_TRUE(messages.prompts.isEmpty()) << messages.prompts.join(u'\n').toStdString();
  EXPECT_EQ(Entries(cbParentMS), (QStringList{"150", "101", "100"}));
  EXPECT_EQ(cbParentMS->currentText(), QStringLiteral("150"));
  EXPECT_EQ(txtAdductIon->toolTip(), QStringLiteral(" 3 adduct ions"));
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("150 101 100"));
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(cmdPaste->isEnabled());
}

// A file gets the clipboard's two messages in words that name it.
TEST_F(TableWindowDropTest, DroppedFileGetsThePasteMessagesWithItsName) {
  Paste(kWorkedExample);
  const Results before = Current();
  const QString empty = WriteFile(QStringLiteral("empty.txt"), QByteArray());
  const QString other = WriteFile(QStringLiteral("notes.txt"), "Spectrum notes\n");
  const QString broken = WriteFile(QStringLiteral("broken.txt"), "SPECTRUM\nData points: 3\nMass\n100\t5\n");
  // The drops are accepted although the files are unusable: acceptance depends on there being one
  // local file, and its content is judged afterwards. The temporary mime data lives until the
  // whole expression ends, which covers both events.
  for (const QString& path : {empty, other, broken}) EXPECT_TRUE(Drop(FileUrls({path}).get()));
  EXPECT_EQ(messages.prompts,
            (QStringList{empty + ": The text is empty, so it holds no MS data; a spectrum text begins with "
                                 "\"SPECTRUM\".",
                         other + ": The text does not begin with \"SPECTRUM\" (in capitals), so it holds no MS data "
                                 "that can be read. Its first line is \"Spectrum notes\".",
                         broken + ": The MS data announces 3 data points after \"Data points:\", but only 1 lines "
                                  "ended by a line feed follow the \"Mass\" line."}));
  EXPECT_EQ(Current(), before);
  EXPECT_TRUE(cmdPaste->isEnabled());
}

TEST_F(TableWindowDropTest, UnreadableFileGetsItsMessage) {
  const QString path = folder.filePath(QStringLiteral("locked.txt"));
#ifdef __linux__
  // A regular file whose reading fails for every user, root included: the
  // process's own memory, whose first page is never mapped.
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
#else
  WriteFile(QStringLiteral("locked.txt"), kWorkedExample.toUtf8());
  // The permissions are taken away after writing, as the file could not be filled otherwise. The
  // probe then skips the test for a user whom they do not hold back.
  QFile::setPermissions(path, QFileDevice::Permissions());
  if (QFile probe(path); probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "this user reads every file";
#endif
  const Results before = Current();
  // The drop is taken because the path names a regular file; the failure comes up only when its
  // bytes are read.
  EXPECT_TRUE(Drop(FileUrls({path}).get()));
  ASSERT_EQ(messages.prompts.size(), 1);
  EXPECT_TRUE(messages.prompts.front().startsWith(QStringLiteral("Cannot read the file ") + path));
  EXPECT_EQ(Current(), before);
}

struct RefusedDrop {
  const char* name;
  // A function and not finished data, because the temporary folder and the file in it exist only
  // once the test is running.
  std::function<std::unique_ptr<QMimeData>(const QString& folder, const QString& spectrumFile)> mime;
  Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
};

// Failures name the row, not its bytes.
void PrintTo(const RefusedDrop& c, std::ostream* os) { *os << c.name; }

class TableWindowRefusedDropTest : public TableWindowDropTest, public ::testing::WithParamInterface<RefusedDrop> {};

TEST_P(TableWindowRefusedDropTest, IsRefusedWithoutAChange) {
  // The file holds another spectrum than the one pasted. With the same content, a drop taken by
  // mistake would leave the boxes equal and go unnoticed.
  const QString spectrumFile = WriteFile(QStringLiteral("spectrum.txt"), kOtherSpectrum.toUtf8());
  Paste(kWorkedExample);
  const Results before = Current();
  const auto mime = GetParam().mime(folder.path(), spectrumFile);
  EXPECT_FALSE(Drop(mime.get(), GetParam().actions));
  EXPECT_TRUE(messages.prompts.isEmpty());
  EXPECT_EQ(Current(), before);
}

// Each row fails one condition: two URLs where one is required, a path that is a folder or does
// not exist, a URL that is not local, text without URLs, and a proper file offered without the
// copy action.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableWindowRefusedDropTest,
    ::testing::Values(
        RefusedDrop{"TwoFiles",
                    [](const QString&, const QString& file) { return FileUrls({file, file}); }},
        RefusedDrop{"Folder", [](const QString& folder, const QString&) { return FileUrls({folder}); }},
        RefusedDrop{"MissingFile",
                    [](const QString& folder, const QString&) {
                      return FileUrls({folder + QStringLiteral("/missing.txt")});
                    }},
        RefusedDrop{"RemoteUrl",
                    [](const QString&, const QString&) {
                      auto mime = std::make_unique<QMimeData>();
                      mime->setUrls({QUrl(QStringLiteral("https://example.org/spectrum.txt"))});
                      return mime;
                    }},
        RefusedDrop{"PlainText",
                    [](const QString&, const QString&) {
                      auto mime = std::make_unique<QMimeData>();
                      // This text would be accepted from the clipboard, so the refusal is due to
                      // the missing file and not to the content.
                      mime->setText(kOtherSpectrum);
                      return mime;
                    }},
        RefusedDrop{"OnlyAsAMove",
                    [](const QString&, const QString& file) { return FileUrls({file}); },
                    Qt::MoveAction}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Paste, then Go ---

// A pasted spectrum feeds the search: its masses are the observed ones and
// its base peak the parent ion.
TEST_F(TableWindowDropTest, PastedSpectrumIsSearchedByGo) {
  // With these adducts the parent 301 read as M+H gives M = 300, and 300 + 23 = 323 explains the
  // other mass as M+Na.
  WriteFile(QStringLiteral("positive.txt"), "# name\tcharge\tmin\tmax\tmass\r\nNa\t1\t0\t1\t23\r\nH\t1\t0\t1\t1\r\n");
  // Stays in force until the test ends, so the search finds the adduct file in the temporary
  // folder for as long as it runs.
  const ScopedProgramFolderForTesting programFolder(folder.path());
  Paste(QStringLiteral("SPECTRUM\r\nData points: 3\r\nMass\tIntensity\r\n"
                       "301.2\t1000\r\n302.1\t120\r\n323.1\t400\r\n"));
  ASSERT_TRUE(messages.prompts.isEmpty()) << messages.prompts.join(u'\n').toStdString();
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("323 301"));  // 302 is the isotope peak of 301
  EXPECT_EQ(cbParentMS->currentText(), QStringLiteral("301"));
  auto* cmdRefresh = window.findChild<QPushButton*>(QStringLiteral("cmdRefresh"));
  cmdRefresh->click();
  // The wait handles events, which lets the search report back to the window. It would end at once
  // if the button were still enabled, so it relies on the click having disabled it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cmdRefresh->isEnabled(); }, 60000));
  EXPECT_TRUE(messages.prompts.isEmpty()) << messages.prompts.join(u'\n').toStdString();
  const QString output = window.findChild<QPlainTextEdit*>(QStringLiteral("txtOutput"))->toPlainText();
  EXPECT_EQ(output.split(u'\n', Qt::SkipEmptyParts), (QStringList{"323 [1M+1Na]+1", "301 [1M+1H]+1"}));
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lbStatus"))->text(), QStringLiteral(" 2 results!"));
}

}  // namespace
}  // namespace velmora
