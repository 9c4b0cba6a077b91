// velmora-cli features with its ion groups on a synthetic run of caffeine.

#include "cli_run_test_support.h"
#include "synthetic_runs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string_view>

namespace velmora::cli::testing {
namespace {

// Caffeine C8H10N4O2, M 194.080376, as [M+H]+ 195.087652, [M+Na]+
// 217.069597 and [M+K]+ 233.043534, apex at 30 s.
class FeatureGroupsTest : public ::testing::Test {
 protected:
  // The apex at 30 s lies in the middle of a run of 60 s, so the peak has room on both sides. The
  // three ions share that apex and differ in relative height: 1.0, 0.4 and 0.2. A fatal assertion
  // here keeps the test body from running on a run that was not written.
  void SetUp() override {
    features::RunShape shape;
    shape.rtEnd = 60;
    shape.noisePeaks = 30;
    features::SyntheticRunBuilder builder(shape, 3);
    ASSERT_TRUE(builder.Add({"caffeine", "C8H10N4O2", 30, 6, 1e6, 0, {{"[M+H]+", 1.0}, {"[M+Na]+", 0.4}, {"[M+K]+", 0.2}}}));
    ASSERT_TRUE(features::WriteMzMl(folder_.filePath("run.mzML"), builder.Build().scans));
  }
  // The feature rows of the ions, by their m/z: group, ion and neutral_mass.
  static std::vector<QList<QByteArray>> IonRows(const QByteArray& table) {
    std::vector<QList<QByteArray>> rows;
    // Rows come back in the table's order, not in that of the m/z list below. A second feature
    // near the same ion would add a row, which the tests' count of three would catch.
    for (const QByteArray& line : table.split('\n')) {
      const QList<QByteArray> cells = line.split('\t');
      if (cells.size() != 15) continue;
      for (double mz : {195.087652, 217.069597, 233.043534}) {
        // The window is 5 ppm, about 0.00098 at 195.087652. The last three of the 15 cells, from
        // index 12, are kept, so the tests see group, ion and neutral_mass as indices 0, 1 and 2.
        if (std::abs(cells[1].toDouble() - mz) < mz * 5e-6) rows.push_back(cells.mid(12));
      }
    }
    return rows;
  }
  QTemporaryDir folder_;
};

TEST_F(FeatureGroupsTest, TheIonsOfCaffeineAreOneGroup) {
  // One run writes all three files besides the feature table on standard output, so their group
  // ids can be compared with each other. The relative paths are meant for the temporary folder.
  const CliRun run = RunCli({"features", "run.mzML", "--groups", "groups.tsv", "--edges", "edges.csv", "--mgf", "groups.mgf"},
                            {}, folder_.path());
  ASSERT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  const auto rows = IonRows(run.standardOutput);
  // Fatal because the loop below indexes ions by row: a fourth row would read past its end.
  ASSERT_EQ(rows.size(), 3u) << run.standardOutput.toStdString();
  const char* ions[] = {"[M+H]+", "[M+Na]+", "[M+K]+"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The id itself is not fixed, only that the three rows share it, since noise features can form
    // groups too.
    EXPECT_EQ(rows[i][0], rows[0][0]);
    EXPECT_EQ(rows[i][1], ions[i]);
    EXPECT_NEAR(rows[i][2].toDouble(), 194.080376, 194.080376 * 5e-6);
  }
  const QList<QByteArray> groups = FileBytes(folder_.filePath("groups.tsv")).split('\n');
  // A header with its line end already splits into two pieces, so this only guards groups[0]. It
  // is the caffeine flag that proves the row exists.
  ASSERT_GE(groups.size(), 2);
  EXPECT_EQ(groups[0], "group\tneutral_mass\trt\tions\tfeatures\tscore\tformula");
  bool caffeine = false;
  for (const QByteArray& line : groups) {
    const QList<QByteArray> cells = line.split('\t');
    // The cell count protects the indices below and skips the empty last piece. The id taken from
    // the feature table picks out the row, which ties the file to standard output.
    if (cells.size() == 7 && cells[0] == rows[0][0]) {
      caffeine = true;
      EXPECT_EQ(cells[3], "[M+H]+;[M+Na]+;[M+K]+");
      EXPECT_NEAR(cells[1].toDouble(), 194.080376, 194.080376 * 5e-6);
      EXPECT_EQ(cells[6], "C8H10N4O2");
    }
  }
  EXPECT_TRUE(caffeine) << FileBytes(folder_.filePath("groups.tsv")).toStdString();
  const QByteArray edges = FileBytes(folder_.filePath("edges.csv"));
  EXPECT_TRUE(edges.startsWith("ID1,ID2,EdgeType,Score,Annotation\n"));
  // 217.069597 - 195.087652 = 21.981945
  EXPECT_TRUE(edges.contains(",MS1 annotation,")) << edges.toStdString();
  // The text stops after two decimals, so 21.982 and 21.9819 both pass: the number of digits
  // written is left open.
  EXPECT_TRUE(edges.contains("[M+H]+ [M+Na]+ dm/z=21.98")) << edges.toStdString();
  const QByteArray mgf = FileBytes(folder_.filePath("groups.mgf"));
  EXPECT_TRUE(mgf.contains("PEPMASS=195.087")) << mgf.toStdString();
  // The line ends on both sides ask for a whole line, so an ion name that merely begins this way
  // does not pass.
  EXPECT_TRUE(mgf.contains("\nION=[M+H]+\n"));
}

TEST_F(FeatureGroupsTest, NoGroupsAndNoFormulas) {
  const CliRun plain = RunCli({"features", "run.mzML", "--no-groups"}, {}, folder_.path());
  ASSERT_EQ(plain.exitStatus, 0) << plain.standardError.toStdString();
  const auto rows = IonRows(plain.standardOutput);
  ASSERT_EQ(rows.size(), 3u);
  // The features are still found by m/z and the rows still have 15 cells; without grouping only
  // the last three are empty.
  for (const auto& row : rows) EXPECT_EQ(row, (QList<QByteArray>{"", "", ""}));

  const CliRun bare = RunCli({"features", "run.mzML", "--groups", "groups.tsv", "--formulas", "0"}, {}, folder_.path());
  ASSERT_EQ(bare.exitStatus, 0) << bare.standardError.toStdString();
  for (const QByteArray& line : FileBytes(folder_.filePath("groups.tsv")).split('\n').mid(1)) {
    if (!line.isEmpty()) {
      // Formula is the last column, so an empty one leaves the line ending in its separator.
      EXPECT_TRUE(line.endsWith('\t')) << line.toStdString();
    }
  }
}

TEST_F(FeatureGroupsTest, ALibraryNamesTheCompoundsOfEachM) {
  // Caffeine's M 194.080376 and theobromine's (C7H8N4O2) 180.064726; the
  // mass 3 ppm above caffeine's is within the 5 ppm of the grouping, the one
  // 8 ppm above is not.
  QFile library(folder_.filePath("library.tsv"));
  ASSERT_TRUE(library.open(QIODevice::WriteOnly));
  // Each row fills either formula or mass, so both ways of giving a compound are tried. The 5 ppm
  // window is about 0.00097 wide on each side: 194.080958 is 0.00058 away and matches, 194.081929
  // is 0.00155 away and does not. One name holds a comma, which makes the CSV output quote its
  // cell.
  library.write("name\tformula\tmass\n"
                "theobromine\tC7H8N4O2\t\n"
                "caffeine\tC8H10N4O2\t\n"
                "8 ppm above\t\t194.081929\n"
                "3 ppm above, by mass\t\t194.080958\n");
  // Closing flushes the buffered text to disk before the command reads the file.
  library.close();
  for (const char* format : {"tsv", "csv"}) {
    const char* separator = std::string_view(format) == "csv" ? "," : "\t";
    const CliRun run = RunCli({"features", "run.mzML", "--format", format, "--groups", "groups.txt", "--library", "library.tsv"},
                              {}, folder_.path());
    ASSERT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    const QByteArray text = FileBytes(folder_.filePath("groups.txt"));
    const QList<QByteArray> lines = text.split('\n');
    // The groups file is named .txt for both formats, so its separator has to follow --format and
    // not the suffix.
    EXPECT_EQ(lines[0], QByteArray("group,neutral_mass,rt,ions,features,score,formula,compounds").replace(",", separator));
    int named = 0;
    for (const QByteArray& line : lines.mid(1)) {
      if (line.isEmpty()) continue;
      // The joined ions identify caffeine's group without its id. Counting the matches makes the
      // test fail if no line has them, when the checks inside would otherwise never run.
      if (line.contains("[M+H]+;[M+Na]+;[M+K]+")) {
        ++named;
        EXPECT_TRUE(line.endsWith(std::string_view(format) == "csv" ? ",\"caffeine; 3 ppm above, by mass\""
                                                                    : "\tcaffeine; 3 ppm above, by mass"))
            << line.toStdString();
      } else {
        // The noise's groups of one are no compound of the library.
        EXPECT_TRUE(line.endsWith(separator)) << line.toStdString();
      }
    }
    EXPECT_EQ(named, 1) << text.toStdString();
  }
  const CliRun json = RunCli({"features", "run.mzML", "--format", "json", "--groups", "groups.json", "--library", "library.tsv"},
                             {}, folder_.path());
  ASSERT_EQ(json.exitStatus, 0) << json.standardError.toStdString();
  // A missing or unreadable document gives an empty array here, so it shows up as named being 0 at
  // the end.
  const QJsonArray groups = QJsonDocument::fromJson(FileBytes(folder_.filePath("groups.json")))["groups"].toArray();
  int named = 0;
  for (const QJsonValue& group : groups) {
    const QJsonArray compounds = group["compounds"].toArray();
    if (compounds.isEmpty()) continue;
    ++named;
    // JSON keeps the names as separate elements, so the comma inside one needs no quoting.
    EXPECT_EQ(compounds, (QJsonArray{"caffeine", "3 ppm above, by mass"}));
    EXPECT_NEAR(group["neutral_mass"].toDouble(), 194.080376, 194.080376 * 5e-6);
  }
  EXPECT_EQ(named, 1);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RefusedCase {
  const char* name;
  QStringList arguments;  // after "features run.mzML"
  const char* message;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const RefusedCase& row, std::ostream* out) { *out << row.name; }

class FeatureGroupsRefusalTest : public FeatureGroupsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(FeatureGroupsRefusalTest, LeavesTheResultFile) {
  // SetUp of the base fixture has written this run, so a missing input cannot be what causes the
  // refusal.
  const QString runPath = folder_.filePath("run.mzML");
  const QStringList arguments = GetParam().arguments;
  ExpectRefusalLeavesResultFile(
      [&](const QString& result) { return QStringList{"features", runPath} + arguments + QStringList{"--result", result}; },
      QString::fromUtf8(GetParam().message));
}

// LibraryMissing also gives --groups, because a library without a groups file is refused before
// the library is opened. IonListMissing is refused later than the others: the options' reader does
// not open the ion list, GroupFeatures does.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeatureGroupsRefusalTest,
    ::testing::Values(
        RefusedCase{"GroupsWithNoGroups", {"--no-groups", "--groups", "g.tsv"}, "--groups: --no-groups finds no groups to write"},
        RefusedCase{"EdgesToStandardOutput", {"--edges", "-"}, "--edges: give a file; standard output holds the features"},
        RefusedCase{"CorrelationAboveOne", {"--correlation", "2"}, "--correlation: \"2\" is not a number from 0 to 1"},
        RefusedCase{"LibraryWithNoGroups", {"--no-groups", "--library", "library.tsv"}, "--library: --no-groups finds no groups to match"},
        RefusedCase{"LibraryWithoutAGroupsFile", {"--library", "library.tsv"}, "--library: the compounds are named in the --groups file; give one"},
        RefusedCase{"LibraryMissing", {"--groups", "g.tsv", "--library", "/nonexistent/library.tsv"},
                    "--library: Cannot read the file /nonexistent/library.tsv: No such file or directory"},
        RefusedCase{"IonsAndLibraryBothFromStandardInput", {"--groups", "g.tsv", "--ions", "-", "--library", "-"},
                    "--library: standard input holds the --ions list; give a file"},
        RefusedCase{"IonListMissing", {"--ions", "/nonexistent/ions.txt"}, "--ions: Cannot read the file /nonexistent/ions.txt: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// The run from standard input (named "-" or by default) leaves it to no list.
TEST(FeatureGroupsStandardInput, HoldsTheRunAlone) {
  const struct {
    QStringList arguments;
    const char* message;
  } cases[] = {
      {{"features", "--groups", "g.tsv", "--ions", "-"}, "--ions: standard input holds the run; give a file"},
      {{"features", "-", "--groups", "g.tsv", "--library", "-"}, "--library: standard input holds the run; give a file"},
  };
  for (const auto& c : cases) {
    // Both cases run inside one test, so the trace tells which of them failed.
    SCOPED_TRACE(c.message);
    ExpectRefusalLeavesResultFile([&](const QString& result) { return c.arguments + QStringList{"--result", result}; },
                                  QString::fromUtf8(c.message));
  }
}

}  // namespace
}  // namespace velmora::cli::testing
