// The run window on a synthetic run of caffeine and tryptophan, each as
// three ions: the feature and group tables against velmora-cli features
// over the same file, the groups against the ions put in, the selection
// between tables and plots, stopping the work and the exports.

#include "run_window.h"

#include "chromatogram_plot.h"
#include "file_dialog_seam.h"
#include "synthetic_runs.h"
#include "viewer_settings.h"
#include "window_test_support.h"
#include "xic_plot.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace velmora::runview {
namespace {

// Caffeine (M = 194.080376) and tryptophan (M = 204.089878), apart in time.
const std::vector<features::ElutingCompound> kCompounds = {
    {QStringLiteral("caffeine"), QStringLiteral("C8H10N4O2"), 40, 5, 2e6, 0,
     {{QStringLiteral("[M+H]+"), 1.0}, {QStringLiteral("[M+Na]+"), 0.4}, {QStringLiteral("[M+K]+"), 0.2}}},
    {QStringLiteral("tryptophan"), QStringLiteral("C11H12N2O2"), 80, 5, 1e6, 0,
     {{QStringLiteral("[M+H]+"), 1.0}, {QStringLiteral("[M+Na]+"), 0.3}, {QStringLiteral("[M+NH4]+"), 0.25}}},
};

// Collects the display text of a row over however many columns the model has at that moment, so a
// column that comes with a library is compared too and one that goes is not missed.
QStringList Cells(const QAbstractItemModel& model, int row) {
  QStringList cells;
  for (int column = 0; column < model.columnCount(); ++column) cells << model.index(row, column).data().toString();
  return cells;
}

// The header and the rows of a table as TAB-separated lines, as the
// command line writes them.
QStringList TableLines(const QAbstractItemModel& model) {
  QStringList header;
  for (int column = 0; column < model.columnCount(); ++column) header << model.headerData(column, Qt::Horizontal).toString();
  QStringList lines{header.join(u'\t')};
  for (int row = 0; row < model.rowCount(); ++row) lines << Cells(model, row).join(u'\t');
  return lines;
}

// The size check guards the indexing below. A failed ASSERT leaves only this helper, not the test
// that called it, so the caller's remaining steps still run. The lines are turned into std::string
// so that gtest prints them as readable text.
void ExpectSameLines(const QStringList& shown, const QStringList& expected) {
  ASSERT_EQ(shown.size(), expected.size());
  for (qsizetype line = 0; line < shown.size(); ++line)
    EXPECT_EQ(shown[line].toStdString(), expected[line].toStdString()) << "line " << line;
}

// A file that cannot be opened gives one line with its path, so the comparison that follows fails
// and says why. The final newline would leave an empty last part, which SkipEmptyParts drops;
// blank lines within the file are dropped as well.
QStringList ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("cannot open ") + path};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Finds a column by its header text, because the group table gains and loses one with the library.
// Gives the first match, or -1 when no header is exactly that name; the library test relies on the
// -1 to see that the column has gone.
int Column(const QAbstractItemModel& model, const QString& name) {
  for (int column = 0; column < model.columnCount(); ++column)
    if (model.headerData(column, Qt::Horizontal).toString() == name) return column;
  return -1;
}

// Shares one synthetic run file among the tests, since it is built and written once, and gives
// each test its own scratch folder for settings, libraries and exports. Tests only read the shared
// members; a change to one would carry over into the tests that run later.
class RunWindowFeaturesTest : public ::testing::Test {
 protected:
  // Runs once before the first test. The run reaches to 120, past both compounds at 40 and 80, and
  // has noise peaks added, which is why the tests ask for at least the rows of the compounds
  // rather than an exact count.
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    features::RunShape shape;
    shape.rtEnd = 120;
    shape.noisePeaks = 30;
    features::SyntheticRunBuilder builder(shape, 24);
    for (const auto& compound : kCompounds) ASSERT_TRUE(builder.Add(compound));
    // The same vector is kept in memory and written to the file, so a test can hold a scan read
    // back from disk against what was put in.
    scans_ = new std::vector<spectra::Spectrum>(builder.Build().scans);
    runPath_ = folder_->filePath(QStringLiteral("two_compounds.mzML"));
    ASSERT_TRUE(features::WriteMzMl(runPath_, *scans_));
  }
  // Deleting the QTemporaryDir removes the folder together with the run file. The pointers are set
  // to null so that nothing is left pointing at freed objects.
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
    delete scans_;
    scans_ = nullptr;
  }

  // gtest builds a new fixture for each test, so scratch_ and the settings file in it start out
  // new. What one window saves cannot change the tolerance or the filters another test starts
  // with, which the comparison with the command line's defaults depends on.
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    viewer::SetViewerSettingsFileForTesting(scratch_.filePath(QStringLiteral("settings.ini")));
  }
  // Pending events are handled first, while the settings path still points into the scratch
  // folder. The path is then replaced, because scratch_ and its folder go with the fixture right
  // after this.
  void TearDown() override {
    QApplication::processEvents();
    viewer::SetViewerSettingsFileForTesting(QString());
  }

  // The window with the run open and its features found; keepScansUpTo as
  // RunWindow::SetKeepScansUpTo.
  std::unique_ptr<RunWindow> OpenRun(qint64 keepScansUpTo = kKeepScansUpTo) {
    // The bound is set before the run is opened, so that it holds for that reading. The spy is
    // also made before OpenRun, as a signal sent before a spy exists is not counted. Checks here
    // are EXPECT, since ASSERT cannot be used in a function that returns a value; the window is
    // returned even after a timeout.
    auto window = std::make_unique<RunWindow>();
    window->SetKeepScansUpTo(keepScansUpTo);
    window->show();
    QSignalSpy found(window.get(), &RunWindow::answerShown);
    window->OpenRun(runPath_);
    EXPECT_TRUE(found.wait(60000)) << window->statusText().toStdString();
    // The answer can be on show while other work, such as reading a scan, still goes on. Waiting
    // that out gives the tests an idle window, so the next workEnded they see belongs to what they
    // started. No events run between busy() and wait(), so the end cannot slip through in between.
    QSignalSpy ended(window.get(), &RunWindow::workEnded);
    if (window->busy()) {
      EXPECT_TRUE(ended.wait(60000));
    }
    return window;
  }

  // A library file of the text given in the scratch folder, chosen with the
  // window's "Library..." button.
  QString ChooseLibrary(RunWindow& window, const char* name, const char* text) {
    // The file is closed before the click so that its whole text is on disk when the window reads
    // it. The scripted answer and the seam live only until this function returns, so the button
    // has to ask for the file within click() itself. The reading may still be going on afterwards:
    // callers make their signal spy before calling and wait on it.
    const QString path = scratch_.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ScriptedFileDialog dialogs;
    ScopedFileDialogSeam seam(&dialogs);
    dialogs.openAnswers.push_back({path});
    FindControl<QPushButton>(&window, "cmdRunLibrary")->click();
    return path;
  }

  // What velmora-cli prints for the run.
  static QStringList CliLines(const QStringList& arguments) {
    // Runs the program to its end, so a file named with --groups is complete once this returns.
    // The run's path goes before the extra arguments. Standard output is the feature table whether
    // or not --groups is given, and a non-zero exit code fails the test with the program's own
    // error text.
    QProcess process;
    process.start(QStringLiteral(VELMORA_CLI_PATH), QStringList{QStringLiteral("features"), runPath_} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }

  // Made in SetUpTestSuite and deleted in TearDownTestSuite, so they are valid only while the
  // tests of this fixture run.
  static QTemporaryDir* folder_;
  static std::vector<spectra::Spectrum>* scans_;  // as written to the run
  static QString runPath_;
  QTemporaryDir scratch_;
};

QTemporaryDir* RunWindowFeaturesTest::folder_ = nullptr;
std::vector<spectra::Spectrum>* RunWindowFeaturesTest::scans_ = nullptr;
QString RunWindowFeaturesTest::runPath_;

// Neither side is given any settings, so this also holds the window's defaults to those of the
// command line: a default changed in one place alone changes the rows and fails here.
TEST_F(RunWindowFeaturesTest, TheFeatureTableHoldsTheRowsOfTheCommandLine) {
  auto window = OpenRun();
  auto* table = FindControl<QTableView>(window.get(), "featureTable");
  ASSERT_NE(table, nullptr);
  const QAbstractItemModel& model = *table->model();
  const QStringList cli = CliLines({});
  // Two compounds of three ions each make six rows, and the header makes seven lines. Without this
  // bound two equally empty tables would pass as the same.
  ASSERT_GE(cli.size(), 7);  // the header and the six ions at least
  // Row for row, cell for cell: the features with their groups and ions.
  ExpectSameLines(TableLines(model), cli);
  // The chromatogram marks every feature's apex.
  EXPECT_EQ(FindControl<ChromatogramPlot>(window.get(), "chromatogramPlot")->apexMarks(), model.rowCount());
  window->close();
}

// The command line writes its groups to a file, so the lines returned by CliLines are of no use
// here and the file is read instead.
TEST_F(RunWindowFeaturesTest, TheGroupTableHoldsTheRowsOfTheCommandLinesGroups) {
  auto window = OpenRun();
  const QAbstractItemModel& model = *FindControl<QTableView>(window.get(), "groupTable")->model();
  const QString groupsPath = scratch_.filePath(QStringLiteral("cli-groups.tsv"));
  CliLines({QStringLiteral("--groups"), groupsPath});
  const QStringList cli = ReadLines(groupsPath);
  ASSERT_GE(cli.size(), 3);  // the header and the two compounds at least
  ExpectSameLines(TableLines(model), cli);
  window->close();
}

TEST_F(RunWindowFeaturesTest, ALibraryChosenNamesTheKnownCompoundsOfEachGroupAsTheCommandLineDoes) {
  // Theophylline (C7H8N4O2, M = 180.0647) is no compound of the run and
  // names no group; caffeine and tryptophan, put in, do.
  auto window = OpenRun();
  // Made before the library is chosen, because the click inside ChooseLibrary is what sets off the
  // new answer. OpenRun has already used up the first answerShown, so this spy sees only the one
  // with the library.
  QSignalSpy found(window.get(), &RunWindow::answerShown);
  const QString library = ChooseLibrary(*window, "known.tsv",
                                        "name\tformula\ncaffeine\tC8H10N4O2\ntheophylline\tC7H8N4O2\n"
                                        "tryptophan\tC11H12N2O2\n");
  ASSERT_TRUE(found.wait(60000)) << window->statusText().toStdString();
  EXPECT_EQ(FindControl<QLabel>(window.get(), "lblRunLibrary")->text(), QStringLiteral("known.tsv"));

  // The reference is used again after the library is cleared, so the table has to keep the same
  // model object and change its columns in place, not be given a new model with each answer.
  const QAbstractItemModel& model = *FindControl<QTableView>(window.get(), "groupTable")->model();
  const QString groupsPath = scratch_.filePath(QStringLiteral("cli-groups.tsv"));
  CliLines({QStringLiteral("--groups"), groupsPath, QStringLiteral("--library"), library});
  const QStringList cli = ReadLines(groupsPath);
  ASSERT_GE(cli.size(), 3);
  ExpectSameLines(TableLines(model), cli);
  // Each compound put in is named beside its group's M.
  const int compounds = Column(model, QStringLiteral("compounds"));
  ASSERT_GE(compounds, 0);
  // contains() compares whole cells: a cell of "caffeine" counts, while a cell that held a second
  // name beside it would not.
  QStringList named;
  for (int row = 0; row < model.rowCount(); ++row) named << model.index(row, compounds).data().toString();
  EXPECT_TRUE(named.contains(QStringLiteral("caffeine"))) << named.join(u'|').toStdString();
  EXPECT_TRUE(named.contains(QStringLiteral("tryptophan"))) << named.join(u'|').toStdString();

  // Cleared, the column goes again.
  QSignalSpy again(window.get(), &RunWindow::answerShown);
  FindControl<QPushButton>(window.get(), "cmdRunNoLibrary")->click();
  ASSERT_TRUE(again.wait(60000)) << window->statusText().toStdString();
  EXPECT_EQ(Column(model, QStringLiteral("compounds")), -1);
  window->close();
}

// The second row gives "soup" where a formula belongs, so the whole file is refused although its
// first row reads well. The status line has to name the full path, and the answer shown before has
// to stay.
TEST_F(RunWindowFeaturesTest, ALibraryThatCannotBeReadIsNamedAndTheGroupsShownStay) {
  auto window = OpenRun();
  const auto before = window->answer();
  QSignalSpy ended(window.get(), &RunWindow::workEnded);
  const QString library = ChooseLibrary(*window, "broken.tsv", "glucose\tC6H12O6\nwater\tsoup\n");
  ASSERT_TRUE(ended.wait(60000));
  // One workEnded need not be the last, so a second one is awaited if something is still running;
  // the status line is read only when the window has come to rest.
  if (window->busy()) {
    ASSERT_TRUE(ended.wait(60000));
  }
  EXPECT_TRUE(window->statusText().startsWith(QStringLiteral("Library: ") + library)) << window->statusText().toStdString();
  // Compares the pointers, not the contents: an answer worked out again would fail here even if it
  // held the same groups.
  EXPECT_EQ(window->answer(), before);
  window->close();
}

// Checks the grouping against what was put in rather than against the command line, so a mistake
// shared by the window and the command line would still be found.
TEST_F(RunWindowFeaturesTest, EachCompoundIsOneGroupOfTheIonsPutIn) {
  auto window = OpenRun();
  const QAbstractItemModel& groups = *FindControl<QTableView>(window.get(), "groupTable")->model();
  const int ions = Column(groups, QStringLiteral("ions"));
  const int mass = Column(groups, QStringLiteral("neutral_mass"));
  ASSERT_GE(ions, 0);
  ASSERT_GE(mass, 0);
  // Published monoisotopic masses: caffeine 194.080376, tryptophan 204.089878.
  const struct {
    double mass;
    std::set<QString> ions;
  } expected[] = {{194.080376, {"[M+H]+", "[M+Na]+", "[M+K]+"}}, {204.089878, {"[M+H]+", "[M+Na]+", "[M+NH4]+"}}};
  for (const auto& compound : expected) {
    bool found = false;
    // Takes the first group within 0.002 of the mass: 194.0815 is off by 0.0011 and counts,
    // 194.0830 is off by 0.0026 and is passed over. A cell whose text is no number is skipped, as
    // it would otherwise be read as a mass of 0.
    for (int row = 0; row < groups.rowCount() && !found; ++row) {
      bool number = false;
      const double m = groups.index(row, mass).data().toString().toDouble(&number);
      if (!number || std::abs(m - compound.mass) > 0.002) continue;
      const QStringList list = groups.index(row, ions).data().toString().split(u';');
      // Compared as sets, so the order in which the table lists the ions does not matter, but an
      // ion missing or one too many does.
      EXPECT_EQ(std::set<QString>(list.begin(), list.end()), compound.ions) << "M = " << compound.mass;
      found = true;
    }
    EXPECT_TRUE(found) << "no group of M = " << compound.mass;
  }
  window->close();
}

TEST_F(RunWindowFeaturesTest, AGroupChosenDrawsOneXicForEachOfItsFeaturesAndPicksItsFeature) {
  auto window = OpenRun();
  auto* groupTable = FindControl<QTableView>(window.get(), "groupTable");
  auto* featureTable = FindControl<QTableView>(window.get(), "featureTable");
  auto* xic = FindControl<XicPlot>(window.get(), "xicPlot");
  ASSERT_TRUE(groupTable && featureTable && xic);
  const QAbstractItemModel& groups = *groupTable->model();
  const QAbstractItemModel& features = *featureTable->model();
  const int members = Column(groups, QStringLiteral("features"));
  const int groupId = Column(groups, QStringLiteral("group"));
  const int ionColumn = Column(groups, QStringLiteral("ions"));
  const int featureGroup = Column(features, QStringLiteral("group"));
  for (int row = 0; row < groups.rowCount(); ++row) {
    // A new spy for each row, so the count is of this selection alone. The drawing has to happen
    // within selectRow, as no events are awaited. Choosing a group also picks a feature, and a
    // feature picks its group; exactly one signal shows that the two selections do not set each
    // other off again.
    QSignalSpy drawn(window.get(), &RunWindow::groupDrawn);
    groupTable->selectRow(row);
    ASSERT_EQ(drawn.count(), 1) << "group row " << row;
    const QStringList ids = groups.index(row, members).data().toString().split(u';');
    EXPECT_EQ(xic->seriesCount(), ids.size()) << "group row " << row;
    // Each ion in the legend with its correlation to the main ion's profile.
    const QStringList ionTexts = groups.index(row, ionColumn).data().toString().split(u';');
    // Legend entries and ions are matched by position. An empty cell splits into one empty text,
    // so a lone feature without a named ion still lines up with its one legend entry, and only the
    // end of that entry is checked.
    const QStringList legend = xic->legendTexts();
    ASSERT_EQ(legend.size(), ionTexts.size());
    int mains = 0;
    for (qsizetype i = 0; i < legend.size(); ++i) {
      if (!ionTexts[i].isEmpty()) {
        EXPECT_TRUE(legend[i].startsWith(ionTexts[i] + u' ')) << legend[i].toStdString();
      }
      // An entry ends either in " main" or in a correlation with three decimals: " r=0.987" and "
      // r=-0.012" match, " r=0.98" does not. Each group must have exactly one main ion, the one
      // the others are correlated with.
      if (legend[i].endsWith(QStringLiteral(" main"))) {
        ++mains;
      } else {
        EXPECT_TRUE(QRegularExpression(QStringLiteral(" r=-?[01]\\.\\d{3}$")).match(legend[i]).hasMatch())
            << legend[i].toStdString();
      }
    }
    EXPECT_EQ(mains, 1);
    // The feature picked is one of the group's.
    const QModelIndexList picked = featureTable->selectionModel()->selectedRows();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(features.index(picked.front().row(), featureGroup).data().toString(),
              groups.index(row, groupId).data().toString());
  }
  window->close();
}

TEST_F(RunWindowFeaturesTest, AFeatureChosenPicksItsGroupAndItsApexScan) {
  auto window = OpenRun();
  auto* groupTable = FindControl<QTableView>(window.get(), "groupTable");
  auto* featureTable = FindControl<QTableView>(window.get(), "featureTable");
  const QAbstractItemModel& groups = *groupTable->model();
  const QAbstractItemModel& features = *featureTable->model();
  const int featureGroup = Column(features, QStringLiteral("group"));
  const int featureRt = Column(features, QStringLiteral("rt"));
  const int groupId = Column(groups, QStringLiteral("group"));
  // Features next to each other in the table may belong to the same group. The group then stays
  // selected, and exactly one row must still be picked.
  for (int row = 0; row < features.rowCount(); ++row) {
    featureTable->selectRow(row);
    const QModelIndexList picked = groupTable->selectionModel()->selectedRows();
    ASSERT_EQ(picked.size(), 1) << "feature row " << row;
    EXPECT_EQ(groups.index(picked.front().row(), groupId).data().toString(),
              features.index(row, featureGroup).data().toString());
    const double rt = features.index(row, featureRt).data().toString().toDouble();
    const auto& scans = window->run()->scans;
    const int chosen = FindControl<ChromatogramPlot>(window.get(), "chromatogramPlot")->chosenScan();
    // chosenScan() is an index into the run's scans. The check comes before the cast, since a
    // negative value would become a huge index. The scan's time may differ from the table's by up
    // to 0.5, as the cell holds the time as written text.
    ASSERT_GE(chosen, 0);
    EXPECT_LE(std::abs(scans[static_cast<std::size_t>(chosen)].rt - rt), 0.5) << "feature row " << row;
  }
  window->close();
}

// With a bound of 0 no scan's peaks stay in memory, yet the list of scans is complete and each
// feature has its own profile. The XICs can therefore be drawn without the file, while showing a
// spectrum needs it read again.
TEST_F(RunWindowFeaturesTest, ARunPastTheMemoryBoundKeepsItsTracesAndReadsTheScanShownAgain) {
  auto window = OpenRun(0);
  ASSERT_NE(window->run(), nullptr);
  EXPECT_TRUE(window->run()->kept.empty());
  EXPECT_EQ(window->run()->scans.size(), scans_->size());
  ASSERT_NE(window->answer(), nullptr);
  ASSERT_FALSE(window->answer()->run.features.empty());
  for (const features::Feature& feature : window->answer()->run.features) EXPECT_FALSE(feature.profile.empty());
  auto* groupTable = FindControl<QTableView>(window.get(), "groupTable");
  const QAbstractItemModel& groups = *groupTable->model();
  groupTable->selectRow(0);
  EXPECT_EQ(FindControl<XicPlot>(window.get(), "xicPlot")->seriesCount(),
            groups.index(0, Column(groups, QStringLiteral("features"))).data().toString().split(u';').size());
  // Picking the group's main ion shows the scan at its apex, read again
  // from the file by its index: the peaks the run was written with.
  if (window->busy()) {
    // Selecting the row may have started a read that is still under way; if the window is idle,
    // the scan is already there and a wait would only time out. The spy is made before any event
    // is handled, so the signal cannot be missed.
    QSignalSpy shown(window.get(), &RunWindow::scanShown);
    ASSERT_TRUE(shown.wait(30000)) << window->statusText().toStdString();
  }
  ASSERT_NE(window->scanExplanation(), nullptr);
  const spectra::Spectrum& shown = window->scanExplanation()->spectrum;
  ASSERT_GE(shown.index, 1);
  ASSERT_LE(shown.index, static_cast<int>(scans_->size()));
  // A spectrum's index counts from 1 and the vector from 0, so index 1 is scans_[0]; the two
  // bounds above keep the subscript inside the vector.
  const spectra::Spectrum& written = (*scans_)[static_cast<std::size_t>(shown.index - 1)];
  EXPECT_EQ(shown.retentionTime, written.retentionTime);
  ASSERT_EQ(shown.peaks.size(), written.peaks.size());
  // The m/z values may differ by 1e-6 after the way through the file, whereas the retention time
  // has to come back exactly.
  for (std::size_t p = 0; p < shown.peaks.size(); ++p) EXPECT_NEAR(shown.peaks[p].mz, written.peaks[p].mz, 1e-6) << p;
  window->close();
}

TEST_F(RunWindowFeaturesTest, TheFilterBoxKeepsTheRowsItDescribes) {
  auto window = OpenRun();
  auto* filter = FindControl<QLineEdit>(window.get(), "txtFeatureFilter");
  const QAbstractItemModel& features = *FindControl<QTableView>(window.get(), "featureTable")->model();
  const int all = features.rowCount();
  const int rtColumn = Column(features, QStringLiteral("rt"));
  const int ionColumn = Column(features, QStringLiteral("ion"));
  // Takes in caffeine at 40 and leaves out tryptophan at 80, so some rows must stay and some must
  // go. The filter acts within setText, and the table's model itself shrinks, so the row count can
  // be read at once.
  filter->setText(QStringLiteral("rt:30-50"));
  ASSERT_GT(features.rowCount(), 0);
  EXPECT_LT(features.rowCount(), all);
  for (int row = 0; row < features.rowCount(); ++row) {
    const double rt = features.index(row, rtColumn).data().toString().toDouble();
    EXPECT_TRUE(rt >= 30 && rt <= 50) << rt;
  }
  // The text has to be taken literally. As a regular expression, [M+K]+ would match any run of the
  // characters M, + and K and so keep the rows of other ions as well. Only caffeine was given this
  // ion.
  filter->setText(QStringLiteral("[M+K]+"));
  ASSERT_GE(features.rowCount(), 1);
  for (int row = 0; row < features.rowCount(); ++row)
    EXPECT_EQ(features.index(row, ionColumn).data().toString(), QStringLiteral("[M+K]+"));
  const int kept = features.rowCount();
  // "abc" is no range, so the status line says so and the filter before it stays in force: the
  // count remains that of [M+K]+, neither 0 nor all rows.
  filter->setText(QStringLiteral("rt:abc"));
  EXPECT_TRUE(window->statusText().startsWith(QStringLiteral("Filter: "))) << window->statusText().toStdString();
  EXPECT_EQ(features.rowCount(), kept);
  filter->clear();
  EXPECT_EQ(features.rowCount(), all);
  window->close();
}

TEST_F(RunWindowFeaturesTest, TheAbsoluteSwitchDrawsTheIonsAtTheirOwnHeights) {
  auto window = OpenRun();
  // The intensity bound further down needs the first group to be one of the two compounds put in;
  // 0.8e6 lies below the main ion of either, so it does not matter which of them comes first.
  FindControl<QTableView>(window.get(), "groupTable")->selectRow(0);
  auto* xic = FindControl<XicPlot>(window.get(), "xicPlot");
  ASSERT_GT(xic->seriesCount(), 0);
  // Scaled, every apex is 1; the axis leaves a tenth above it.
  EXPECT_DOUBLE_EQ(xic->IntensityRange().second, 1.1);
  FindControl<QCheckBox>(window.get(), "chkXicAbsolute")->setChecked(true);
  // At their own heights the tallest apex is the group's main ion's, put in
  // at 2e6 (caffeine) or 1e6 (tryptophan) with a few percent of jitter.
  EXPECT_GT(xic->IntensityRange().second, 0.8e6);
  // The switch works on the group already drawn, in both directions, without the row being
  // selected again.
  FindControl<QCheckBox>(window.get(), "chkXicAbsolute")->setChecked(false);
  EXPECT_DOUBLE_EQ(xic->IntensityRange().second, 1.1);
  window->close();
}

// Each case gives the start of the message expected. "10" carries no unit such as ppm or mDa, and
// only the name of the setting is checked for it; the other cases are checked up to the reason
// given.
TEST_F(RunWindowFeaturesTest, ABadSettingIsNamedInTheStatusLineAndTheFeaturesShownStay) {
  const struct {
    const char* box;
    const char* text;
    const char* says;
  } cases[] = {
      {"txtRunTolerance", "10", "Tolerance: "},
      {"txtRunTolerance", "0ppm", "Tolerance: \"0ppm\" allows no error at all; give more than 0"},
      {"txtRunMinIntensity", "-5", "Min intensity: \"-5\" is not a number of 0 or more"},
      {"txtRunMinIntensity", "lots", "Min intensity: \"lots\" is not a number of 0 or more"},
  };
  auto window = OpenRun();
  const auto before = window->answer();
  ASSERT_NE(before, nullptr);
  const QAbstractItemModel& features = *FindControl<QTableView>(window.get(), "featureTable")->model();
  const int rows = features.rowCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " = " + c.text);
    auto* box = FindControl<QLineEdit>(window.get(), c.box);
    const QString good = box->text();
    // Editing the box is enough to start the work, with no button pressed, and a refused setting
    // ends in workEnded like any other piece of work. The spy therefore has to be there before
    // setText.
    QSignalSpy ended(window.get(), &RunWindow::workEnded);
    box->setText(QString::fromUtf8(c.text));
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(window->statusText().startsWith(QString::fromUtf8(c.says))) << window->statusText().toStdString();
    EXPECT_EQ(window->answer(), before);
    EXPECT_EQ(features.rowCount(), rows);
    // Puts the good text back without signals. Otherwise the change would start another finding,
    // and its workEnded could be taken by the next case for its own.
    const QSignalBlocker quiet(box);
    box->setText(good);
  }
  window->close();
}

TEST_F(RunWindowFeaturesTest, CancelStopsTheFindingAndTheFeaturesShownStay) {
  auto window = OpenRun();
  const auto before = window->answer();
  ASSERT_NE(before, nullptr);
  QSignalSpy ended(window.get(), &RunWindow::workEnded);
  // No events are handled between this click and the one on cancel, so the finding cannot put a
  // new answer on show before it is stopped, however short the run.
  FindControl<QPushButton>(window.get(), "cmdFindFeatures")->click();
  auto* cancel = FindControl<QPushButton>(window.get(), "cmdCancel");
  ASSERT_TRUE(cancel->isVisible());
  cancel->click();
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_EQ(window->answer(), before);
  EXPECT_TRUE(window->statusText().contains(QStringLiteral("stopped"))) << window->statusText().toStdString();
  window->close();
}

TEST_F(RunWindowFeaturesTest, ClosingWhileFindingStopsEveryThread) {
  // A plain pointer, because WA_DeleteOnClose makes the window delete itself; an owning pointer
  // would delete it a second time.
  auto* window = new RunWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  QSignalSpy shown(window, &RunWindow::runShown);
  window->OpenRun(runPath_);
  // Waits for the run only, not for its features, so that the window is closed in the middle of
  // the finding. The busy() check makes sure there is something to stop.
  ASSERT_TRUE(shown.wait(60000));
  ASSERT_TRUE(window->busy());  // the features are being found
  window->close();
  // Closing only posts the deletion, which this call carries out at once. The thread count is read
  // right after without waiting, so the window must have seen its threads end by the time its
  // destructor is done.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

TEST_F(RunWindowFeaturesTest, TheTablesAreExportedAsTheCommandLineWritesThem) {
  auto window = OpenRun();
  ScriptedFileDialog dialogs;
  ScopedFileDialogSeam seam(&dialogs);
  const QAbstractItemModel& groups = *FindControl<QTableView>(window.get(), "groupTable")->model();
  // A line count of -1 means that the number of lines is not checked. The others are one header
  // line plus a line for each row: 6 features would make 7. The groups' header has no compounds
  // column, since no library is chosen.
  const struct {
    const char* action;
    const char* file;
    const char* header;
    int lines;
  } cases[] = {
      {"actExportFeatures", "features.csv",
       "feature,mz,rt,rt_start,rt_end,intensity,area,fwhm,scans,snr,charge,isotopes,group,ion,neutral_mass",
       1 + static_cast<int>(window->answer()->run.features.size())},
      {"actExportGroups", "groups.csv", "group,neutral_mass,rt,ions,features,score,formula", 1 + groups.rowCount()},
      {"actExportEdges", "edges.csv", "ID1,ID2,EdgeType,Score,Annotation", -1},
      {"actExportMgf", "groups.mgf", "BEGIN IONS", -1},
  };
  for (const auto& c : cases) {
    const QString path = scratch_.filePath(QString::fromLatin1(c.file));
    // One answer is queued for each trigger. The file is opened straight after trigger(), so the
    // export has to be written and closed before that returns.
    dialogs.saveAnswers.push_back(path);
    window->findChild<QAction*>(QString::fromLatin1(c.action))->trigger();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.file << ": " << window->statusText().toStdString();
    const QByteArray bytes = written.readAll();
    // The newline is part of the comparison, so a further column or a carriage return at the end
    // of the header would fail.
    EXPECT_TRUE(bytes.startsWith(QByteArray(c.header) + '\n')) << c.file;
    EXPECT_TRUE(bytes.endsWith('\n')) << c.file;
    if (c.lines >= 0) {
      EXPECT_EQ(bytes.count('\n'), c.lines) << c.file;
    }
  }
  // The features' and the groups' CSV are the command line's, byte for byte.
  const QString cliGroups = scratch_.filePath(QStringLiteral("cli-groups.csv"));
  // One call gives both tables: the features as CSV on standard output and the groups in the file
  // named.
  const QStringList cli = CliLines({QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--groups"), cliGroups});
  const struct {
    const char* file;
    QStringList expected;
  } same[] = {{"features.csv", cli}, {"groups.csv", ReadLines(cliGroups)}};
  for (const auto& c : same) {
    SCOPED_TRACE(c.file);
    ExpectSameLines(ReadLines(scratch_.filePath(QString::fromLatin1(c.file))), c.expected);
  }
  window->close();
}

}  // namespace
}  // namespace velmora::runview
