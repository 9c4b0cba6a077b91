// Spectrum files of the field's formats dropped on the table-driven window:
// listed, one chosen when there are several, and Paste MS's rule on its peaks.

#include "message_box.h"
#include "spectrum_chooser.h"
#include "table_window.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <memory>
#include <ostream>
#include <string>

namespace velmora {
namespace {

// The folder comes from the build as a string literal and is joined to the slash at compile time,
// so the macro must expand to a quoted path.
QString Fixture(const char* name) { return QStringLiteral(VELMORA_SPECTRA_TESTDATA "/") + QString::fromUtf8(name); }

QStringList Entries(const QComboBox* box) {
  QStringList entries;
  for (int i = 0; i < box->count(); ++i) entries.append(box->itemText(i));
  return entries;
}

// Answers the chooser with a title's row and records what it was offered.
struct ScriptedChooser {
  // Must equal the whole title; a title that is not in the file counts as cancelled too.
  QString answerTitle;  // empty: cancelled
  int calls = 0;
  QStringList offeredTitles;
  // Gives the position in the offered list, as the real chooser does, and not the spectrum's own
  // index, which the window looks up from that row. If several titles match, the last one wins.
  std::optional<int> Choose(const std::vector<spectra::Spectrum>& descriptions) {
    ++calls;
    offeredTitles.clear();
    std::optional<int> row;
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
      offeredTitles.append(descriptions[i].title);
      if (!answerTitle.isEmpty() && descriptions[i].title == answerTitle) row = static_cast<int>(i);
    }
    return row;
  }
};

class TableWindowSpectrumFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this replacement, a file with several spectra would open a dialog and wait for a
    // user. The function keeps a pointer to the fixture, so TearDown has to remove it before the
    // fixture is gone.
    SetSpectrumChooserForTesting([this](QWidget*, const QString&, const std::vector<spectra::Spectrum>& descriptions) {
      return chooser.Choose(descriptions);
    });
    cmdPaste = FindControl<QPushButton>(&window, "cmdPaste");
    cmdRefresh = FindControl<QPushButton>(&window, "cmdRefresh");
    cbParentMS = FindControl<QComboBox>(&window, "cbParentMS");
    txtAdductIon = FindControl<QLineEdit>(&window, "txtAdductIon");
    ASSERT_TRUE(cmdPaste && cmdRefresh && cbParentMS && txtAdductIon);
    messages.onShow = [this](const QString&) { enabledDuringMessage = cmdPaste->isEnabled(); };
  }
  void TearDown() override { SetSpectrumChooserForTesting({}); }

  // The drag enter and the drop as the desktop sends them; true when taken.
  bool Drop(const QString& path) {
    // Local data is enough although the reading goes on after this returns: the window takes the
    // path out of it during the drop, and the reading works on its own copy.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return enter.isAccepted() && drop.isAccepted();
  }
  bool DropAndWait(const QString& path) {
    const bool taken = Drop(path);
    // A file with several spectra is read twice, first for the list and then for the peaks. The
    // second reading starts in the same call that ends the first, as the scripted chooser answers
    // at once, so the wait cannot stop between the two. After a refused drop it ends immediately.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window.IsReadingSpectrumFile(); }, 60000));
    return taken;
  }

  ScriptedChooser chooser;
  RecordingMessageBox messages;
  ScopedMessageBoxSeam seam{&messages};
  // Declared after the chooser, the recorder and the seam, so it is destroyed before them and a
  // reading still under way ends while they exist.
  TableWindow window;
  QPushButton* cmdPaste = nullptr;
  QPushButton* cmdRefresh = nullptr;
  QComboBox* cbParentMS = nullptr;
  QLineEdit* txtAdductIon = nullptr;
  bool enabledDuringMessage = true;
};

// The caffeine spectrum of every fixture: 83.0604 is 1.2 % of the base peak,
// which rounds to 1 and is not above the default 1; 195, 138 and 110 stay,
// and the base peak 138 is selected.
struct FormatCase {
  const char* name;
  const char* file;
  const char* chosenTitle;  // null: one spectrum, no chooser
};
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class TableWindowSpectrumFormatTest : public TableWindowSpectrumFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TableWindowSpectrumFormatTest, TheCaffeineSpectrumFillsTheBoxesAsPasteMs) {
  // A case without a title leaves the answer empty, so a chooser called by mistake would cancel
  // and the boxes would stay unfilled.
  chooser.answerTitle = GetParam().chosenTitle ? QString::fromUtf8(GetParam().chosenTitle) : QString();
  EXPECT_TRUE(DropAndWait(Fixture(GetParam().file)));
  EXPECT_TRUE(messages.prompts.isEmpty()) << messages.prompts.join(u'\n').toStdString();
  EXPECT_EQ(chooser.calls, GetParam().chosenTitle ? 1 : 0);
  EXPECT_EQ(Entries(cbParentMS), (QStringList{"195", "138", "110"}));
  // The base peak is the second entry, so this also shows that the selection was set and is not
  // just the first entry that Qt selects by itself.
  EXPECT_EQ(cbParentMS->currentText(), QStringLiteral("138"));
  EXPECT_EQ(txtAdductIon->toolTip(), QStringLiteral(" 3 adduct ions"));
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("195 138 110"));
  EXPECT_TRUE(cmdPaste->isEnabled());
  EXPECT_TRUE(cmdRefresh->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TableWindowSpectrumFormatTest,
    ::testing::Values(FormatCase{"Mgf", "run.mgf", "caffeine [M+H]+"},
                      FormatCase{"Msp", "library.msp", "caffeine"},
                      FormatCase{"MassBankRecord", "caffeine_massbank.txt", nullptr},
                      FormatCase{"PeakList", "peaks_semicolon.csv", nullptr},
                      FormatCase{"GzippedMzMl", "run.mzML.gz", "caffeine [M+H]+"},
                      FormatCase{"MzXml", "run.mzXML", "scan=2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer is the last of three spectra, so a window that ignored the chosen row and read the
// first one would show other masses.
TEST_F(TableWindowSpectrumFileTest, TheChooserListsTheSpectraInFileOrder) {
  chooser.answerTitle = QStringLiteral("ibuprofen [M-H]-");
  EXPECT_TRUE(DropAndWait(Fixture("run.mgf")));
  EXPECT_EQ(chooser.offeredTitles, (QStringList{"Scan 1020 MS1", "caffeine [M+H]+", "ibuprofen [M-H]-"}));
  // 205 (100 %), 161 (4 %) and 159 (25 %): 161 and 159 are no isotopes of one another.
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("205 161 159"));
  EXPECT_EQ(cbParentMS->currentText(), QStringLiteral("205"));
}

// A cancelled choice ends the run with an empty message: no box comes up, but the buttons must
// still be enabled again. The mass text is compared with its value before the drop, so the test
// does not depend on what a new window shows there.
TEST_F(TableWindowSpectrumFileTest, ACancelledChooserChangesNothing) {
  const QString masses = txtAdductIon->text();
  EXPECT_TRUE(DropAndWait(Fixture("library.msp")));  // no answer: cancelled
  EXPECT_EQ(chooser.calls, 1);
  EXPECT_TRUE(messages.prompts.isEmpty());
  EXPECT_EQ(cbParentMS->count(), 0);
  EXPECT_EQ(txtAdductIon->text(), masses);
  EXPECT_TRUE(cmdPaste->isEnabled());
}

TEST_F(TableWindowSpectrumFileTest, BadFilesGetTheirMessageAndChangeNothing) {
  const QString masses = txtAdductIon->text();
  // The answer takes bad_array.mzML past its listing, which asks for no peaks, to the reading of
  // the chosen spectrum. Its message therefore names the spectrum, while the one for
  // truncated.mzML names only the file.
  chooser.answerTitle = QStringLiteral("caffeine [M+H]+");
  EXPECT_TRUE(DropAndWait(Fixture("truncated.mzML")));
  EXPECT_TRUE(DropAndWait(Fixture("bad_array.mzML")));
  ASSERT_EQ(messages.prompts.size(), 2);
  EXPECT_TRUE(messages.prompts[0].startsWith(Fixture("truncated.mzML") + ": cannot be read as mzML")) << messages.prompts[0].toStdString();
  EXPECT_TRUE(messages.prompts[1].startsWith(Fixture("bad_array.mzML") + ", spectrum 2 (\"caffeine [M+H]+\"): cannot be decoded"))
      << messages.prompts[1].toStdString();
  EXPECT_FALSE(enabledDuringMessage);
  EXPECT_EQ(cbParentMS->count(), 0);
  EXPECT_EQ(txtAdductIon->text(), masses);
  EXPECT_TRUE(cmdPaste->isEnabled());
}

// The second drop is refused, not kept for later. The first run counts as active until its end is
// handled on this thread, and no events are processed between the two drops, so the result does
// not depend on how fast the file is read. The final masses come from run.mgf: the scripted title
// is not the one library.msp uses for caffeine.
TEST_F(TableWindowSpectrumFileTest, ASecondDropWaitsForTheFirstReading) {
  chooser.answerTitle = QStringLiteral("caffeine [M+H]+");
  EXPECT_TRUE(Drop(Fixture("run.mgf")));
  EXPECT_TRUE(window.IsReadingSpectrumFile());
  EXPECT_FALSE(cmdRefresh->isEnabled());
  EXPECT_FALSE(Drop(Fixture("library.msp")));
  EXPECT_TRUE(QTest::qWaitFor([this] { return !window.IsReadingSpectrumFile(); }, 60000));
  EXPECT_EQ(txtAdductIon->text(), QStringLiteral("195 138 110"));
}

// A window that goes while a file is read stops the reading and waits for
// it: no thread is left behind to fill the boxes of a window that is gone.
TEST(TableWindowSpectrumFileGoneTest, AWindowThatGoesMidReadingLeavesNothingRunning) {
  RecordingMessageBox messages;
  ScopedMessageBoxSeam seam{&messages};
  int chooserCalls = 0;
  SetSpectrumChooserForTesting([&](QWidget*, const QString&, const std::vector<spectra::Spectrum>&) {
    // This would choose the first spectrum and start the second reading, so a callback that
    // outlived the window would show in the count.
    ++chooserCalls;
    return std::optional<int>(0);
  });
  auto window = std::make_unique<TableWindow>();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Fixture("run.mgf"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  EXPECT_TRUE(window->IsReadingSpectrumFile());
  // No events have been processed since the drop, so the end of the reading has not been reported
  // yet. Processing them afterwards gives a report still in the queue its chance to arrive, and
  // none may reach the chooser or the message box.
  window.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(chooserCalls, 0);
  EXPECT_TRUE(messages.prompts.isEmpty());
  SetSpectrumChooserForTesting({});
}

// The first spectrum has no precursor and the second has every field, so the test covers both a
// blank cell and a full row.
TEST(SpectrumChooserDialogTest, ListsTheDescriptionsAndGivesTheSelectedRow) {
  spectra::Spectrum first;
  first.index = 1;
  first.title = QStringLiteral("Scan 1020 MS1");
  first.msLevel = 1;
  first.retentionTime = 311.9;
  spectra::Spectrum second;
  second.index = 2;
  second.title = QStringLiteral("caffeine [M+H]+");
  second.msLevel = 2;
  second.retentionTime = 312.4;
  second.precursorMz = 195.0877;
  SpectrumChooserDialog dialog(nullptr, QStringLiteral("/data/run.mgf"), {first, second});
  auto* list = FindControl<QTableWidget>(&dialog, "lstSpectra");
  auto* choose = FindControl<QPushButton>(&dialog, "cmdChoose");
  ASSERT_TRUE(list && choose);
  ASSERT_EQ(list->rowCount(), 2);
  QStringList row;
  for (int column = 0; column < list->columnCount(); ++column) row << list->item(1, column)->text();
  // The first column shows the spectrum's index as the file counts it, here 2.
  EXPECT_EQ(row, (QStringList{"2", "caffeine [M+H]+", "2", "312.4", "195.0877"}));
  EXPECT_TRUE(list->item(0, 4)->text().isEmpty());  // no precursor
  EXPECT_FALSE(choose->isEnabled());
  EXPECT_FALSE(dialog.chosenRow().has_value());
  list->selectRow(1);
  EXPECT_TRUE(choose->isEnabled());
  // The chosen row counts from 0, so the spectrum shown with index 2 is row 1. Before a selection
  // there is no row at all, which the window treats as cancelled.
  EXPECT_EQ(dialog.chosenRow(), 1);
}

}  // namespace
}  // namespace velmora
