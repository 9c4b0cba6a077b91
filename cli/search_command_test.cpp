// velmora-cli search against fixtures: what standard output, standard error
// and the result file must hold, worked out apart from the program by
// enumerating every composition of the small tables.

#include "cli_run_test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace velmora::cli::testing {
namespace {

struct SearchCase {
  const char* name;  // also the stem of its fixtures in expected/search
  std::vector<const char*> arguments;  // after "search"
  const char* status;                  // standard error
};

void PrintTo(const SearchCase& row, std::ostream* out) { *out << row.name; }

QStringList Arguments(const SearchCase& row) {
  QStringList arguments{"search"};
  for (const char* argument : row.arguments) {
    // A fixture table is named by its file in testdata.
    const QString text = QString::fromUtf8(argument);
    arguments << (text.endsWith(u".txt") ? TestDataPath(text) : text);
  }
  return arguments;
}

class SearchCommandTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchCommandTest, PrintsTheOutputLinesAndTheStatus) {
  const SearchCase& row = GetParam();
  const CliRun run = RunCli(Arguments(row));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, ExpectedBytes("search", QString::fromUtf8(row.name) + ".out"));
  EXPECT_EQ(run.standardError, QByteArray(row.status));
}

TEST_P(SearchCommandTest, ReplacesTheResultFileWithWhatGoWrites) {
  const SearchCase& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("1.txt");
  WriteFileBytes(path, "an earlier run\r\n");
  const CliRun run = RunCli(Arguments(row) << "--result" << path);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, ExpectedBytes("search", QString::fromUtf8(row.name) + ".out"));
  EXPECT_EQ(FileBytes(path), ExpectedBytes("search", QString::fromUtf8(row.name) + ".1.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchCommandTest,
    ::testing::Values(
        SearchCase{"WorkedPositive",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses", "323 301"},
                   " 2 results!\n"},
        SearchCase{"WorkedPositiveTypeLimitZero",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses", "323 301",
                    "--max-type", "0"},
                   " 0 results!\n"},
        SearchCase{"WorkedNegativeHydrogen",
                   {"--mode", "negative", "--table", "worked_negative_h.txt", "--parent", "299", "--masses", "299"},
                   " 1 results!\n"},
        SearchCase{"WorkedNegativeChloride",
                   {"--mode", "negative", "--table", "worked_negative_cl.txt", "--parent", "299", "--masses", "335"},
                   " 1 results!\n"},
        SearchCase{"SamePieceTwice",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses", "323 323"},
                   " 2 results!\n"},
        SearchCase{"TwoBlanksGiveAnEmptyPiece",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses", "323  301"},
                   " 2 results!\n"},
        SearchCase{"NoPiece",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses", ""},
                   " 0 results!\n"},
        SearchCase{"DecimalPiece",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses",
                    "323.0 323.5"},
                   " 1 results!\n"},
        SearchCase{"MaxMZero",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses", "323",
                    "--max-m", "0"},
                   " 0 results!\n"},
        SearchCase{"ChargeTwo",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses", "324 624",
                    "--charge", "2"},
                   " 2 results!\n"},
        SearchCase{"EmptyParentReadsAsZero",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "", "--masses", "22 0"},
                   " 2 results!\n"},
        SearchCase{"LargerPositiveTable",
                   {"--mode", "positive", "--table", "adducts_positive.txt", "--parent", "301", "--masses",
                    "283 301 318 323 339 601"},
                   " 6 results!\n"},
        SearchCase{"LargerNegativeTable",
                   {"--mode", "negative", "--table", "adducts_negative.txt", "--parent", "299", "--masses",
                    "299 321 335 359 598"},
                   " 4 results!\n"},
        // The mode's sample table in the program folder.
        SearchCase{"SamplePositiveTable",
                   {"--mode", "positive", "--parent", "301", "--masses", "283 301 318 323 339 601"},
                   " 7 results!\n"},
        SearchCase{"SampleNegativeTable",
                   {"--mode", "negative", "--parent", "299", "--masses", "299 321 335 359 598"},
                   " 7 results!\n"},
        // An empty option text is an empty box, in both spellings.
        SearchCase{"BoxChargeEqualsBeforeAnOption",
                   {"--mode", "positive", "--parent", "301", "--masses", "323 339", "--charge=", "--max-type=0"},
                   " 0 results!\n"},
        SearchCase{"BoxChargeEqualsAtTheEnd",
                   {"--mode", "positive", "--parent", "301", "--masses", "323 339", "--charge="},
                   " 2 results!\n"},
        SearchCase{"BoxChargeEmptyArgumentAtTheEnd",
                   {"--mode", "positive", "--parent", "301", "--masses", "323 339", "--charge", ""},
                   " 2 results!\n"},
        SearchCase{"BoxParentEqualsBeforeAnOption", {"--mode", "positive", "--parent=", "--masses", "323 339"},
                   " 0 results!\n"},
        SearchCase{"BoxMassesEmptyArgumentBeforeAnOption", {"--mode", "positive", "--masses", "", "--parent", "301"},
                   " 0 results!\n"},
        SearchCase{"BoxMaxMEqualsBeforeAnOption",
                   {"--mode", "positive", "--max-m=", "--parent", "301", "--masses", "323"},
                   " 0 results!\n"},
        SearchCase{"BoxChargeEqualsMinusOne",
                   {"--mode", "positive", "--parent", "301", "--masses", "323 339", "--charge=-1"},
                   " 2 results!\n"},
        SearchCase{"BoxMaxTypeEqualsMinusFive",
                   {"--mode", "positive", "--max-type=-5", "--parent", "301", "--masses", "323"},
                   " 0 results!\n"},
        // "323 \t339\r\n\n  301\n": the pieces 323, 339 and 301.
        SearchCase{"MassesFileBetweenAnyBlanks",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses-file",
                    "masses_mixed_blanks.txt"},
                   " 2 results!\n"},
        SearchCase{"EmptyMassesFile",
                   {"--mode", "positive", "--table", "worked_positive.txt", "--parent", "301", "--masses-file",
                    "empty.txt"},
                   " 0 results!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchCommandExampleTest, WorkedPositiveAsTheWindowShowsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("1.txt");
  const CliRun run = RunCli({"search", "--mode", "positive", "--parent", "301", "--masses", "323 301", "--table",
                             TestDataPath("worked_positive.txt"), "--result", path});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, QByteArray("323 [1M+1Na]+1\n301 [1M+1H]+1\n"));
  EXPECT_EQ(run.standardError, QByteArray(" 2 results!\n"));
  EXPECT_EQ(FileBytes(path), QByteArray("1M\t1Na\t0H\r\n1M\t0Na\t1H\r\n"));
}

TEST(SearchCommandExampleTest, WorkedNegativeAsTheWindowShowsIt) {
  const CliRun run = RunCli({"search", "--mode", "negative", "--parent", "299", "--masses", "299", "--table",
                             TestDataPath("worked_negative_h.txt")});
  EXPECT_EQ(run.standardOutput, QByteArray("299 [1M--1H]--1\n"));
  EXPECT_EQ(run.standardError, QByteArray(" 1 results!\n"));
}

TEST(SearchMassesFileTest, ReadsStandardInput) {
  const CliRun run = RunCli({"search", "--mode", "positive", "--parent", "301", "--table",
                             TestDataPath("worked_positive.txt"), "--masses-file", "-"},
                            "323\n301\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, QByteArray("323 [1M+1Na]+1\n301 [1M+1H]+1\n"));
  EXPECT_EQ(run.standardError, QByteArray(" 2 results!\n"));
}

// More masses than fit in the system's limit on the arguments of a command:
// 323, the 29,998 masses 1000 to 30997 that nothing reaches, then 301.
TEST(SearchMassesFileTest, ThirtyThousandMasses) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray masses = "323\n";
  for (int mass = 1000; mass <= 30997; ++mass) masses += QByteArray::number(mass) + (mass % 10 ? " " : "\n");
  masses += "301\n";
  const QString path = dir.filePath("masses.txt");
  WriteFileBytes(path, masses);
  const CliRun run = RunCli({"search", "--mode", "positive", "--parent", "301", "--table",
                             TestDataPath("worked_positive.txt"), "--masses-file", path});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, QByteArray("323 [1M+1Na]+1\n301 [1M+1H]+1\n"));
  EXPECT_EQ(run.standardError, QByteArray(" 2 results!\n"));
}

TEST(SearchMassesFileTest, AMissingFileIsNamedAndTheResultFileKept) {
  const QString missing = TestDataPath("no_such_masses.txt");
  ExpectRefusalLeavesResultFile(
      [&missing](const QString& path) {
        return QStringList{"search",        "--mode",  "positive", "--parent", "301",  "--table",
                           TestDataPath("worked_positive.txt"), "--masses-file", missing, "--result", path};
      },
      QStringLiteral("Cannot read the file %1: No such file or directory").arg(missing));
}

// A search that meets no fit and does not end (the endless table and
// observed masses of the window tests), asked for its progress into a pipe: a line of its own, with
// the share, the fits so far, the time left and the size written. The test
// waits for the line, then ends the run.
TEST(SearchProgressTest, ProgressIntoAPipeWithProgressOption) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray table;
  for (int row = 0; row < 7; ++row) table += "P\t1\t0\t1000\t1000\r\n";
  for (int row = 0; row < 7; ++row) table += "N\t-1\t0\t1000\t1000\r\n";
  table += "S\t0\t0\t999\t1\r\n";
  WriteFileBytes(dir.filePath("endless.txt"), table);
  QProcess process;
  process.setProgram(QStringLiteral(VELMORA_CLI_PATH));
  process.setArguments({"search", "--mode", "positive", "--parent", "301", "--masses", "7001900 7003900", "--charge", "0",
                        "--table", dir.filePath("endless.txt"), "--progress"});
  process.setReadChannel(QProcess::StandardError);
  process.start();
  ASSERT_TRUE(process.waitForStarted());
  QByteArray error;
  while (!error.contains('\n') && process.waitForReadyRead(30000)) error += process.readAllStandardError();
  process.kill();
  process.waitForFinished();
  const QRegularExpression line(QStringLiteral(
      R"(^Searching: \d+\.\d%, 0 fits, (about \d+ (s|min|h|days) left|less than a second left|time left unknown|more than a million days left), 0 bytes written\n)"));
  EXPECT_TRUE(line.match(QString::fromUtf8(error)).hasMatch()) << error.toStdString();
  EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

struct RefusedSearchCase {
  const char* name;
  const char* mode;
  const char* table;  // a fixture, or a name that no file has; %1 in the message
  const char* parent;
  const char* masses;
  const char* maxM;  // null: left to the default
  const char* message;
};

void PrintTo(const RefusedSearchCase& row, std::ostream* out) { *out << row.name; }

class SearchRefusalTest : public ::testing::TestWithParam<RefusedSearchCase> {};

TEST_P(SearchRefusalTest, GivesTheMessageAndLeavesTheResultFile) {
  const RefusedSearchCase& row = GetParam();
  const QString table = TestDataPath(row.table);
  ExpectRefusalLeavesResultFile(
      [&row, &table](const QString& path) {
        QStringList arguments{"search",   "--mode",   row.mode, "--parent", row.parent, "--masses",
                              row.masses, "--table", table,     "--result", path};
        if (row.maxM) arguments << "--max-m" << row.maxM;
        return arguments;
      },
      QString::fromUtf8(row.message).replace(QStringLiteral("%1"), table));
}

constexpr const char* kFourFields =
    "%1, line 2: a table line needs five fields separated by TABs (name, charge, lowest count, highest count, "
    "mass), but this one has 4: \"K\t1\t0\t1\"";

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchRefusalTest,
    ::testing::Values(
        RefusedSearchCase{"PositiveMoleculeMassZero", "positive", "worked_positive.txt", "1", "23", nullptr,
                          "请输入有效的准分子离子."},
        RefusedSearchCase{"PositiveMoleculeMassRoundsToZero", "positive", "worked_positive.txt", "1.5", "23", nullptr,
                          "请输入有效的准分子离子."},
        RefusedSearchCase{"NegativeMoleculeMassZero", "negative", "worked_negative_h.txt", "-1", "1", nullptr,
                          "请输入有效的准分子离子."},
        RefusedSearchCase{"MissingTable", "positive", "no_such_table.txt", "301", "323", nullptr,
                          "Cannot read the file %1: No such file or directory"},
        RefusedSearchCase{"TableLineWithFourFields", "positive", "four_fields.txt", "301", "323", nullptr,
                          kFourFields},
        RefusedSearchCase{"EmptyTable", "positive", "empty.txt", "301", "323", nullptr,
                          "The table file %1 holds no line."},
        RefusedSearchCase{"MaxMBeyondSixteenBits", "positive", "worked_positive.txt", "301", "323", "40000",
                          "--max-m: \"40000\" is not a number that can be used here."},
        RefusedSearchCase{"MassBeyondTheDoubleRange", "positive", "worked_positive.txt", "301", "323 1e400", nullptr,
                          "--masses: \"1e400\" is not a number that can be used here."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchRefusalMessageTest, MoleculeMassZeroAsksForAValidIon) {
  const CliRun run = RunCli({"search", "--mode", "positive", "--parent", "1", "--masses", "23", "--table",
                             TestDataPath("worked_positive.txt")});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, QByteArray("velmora-cli: search: 请输入有效的准分子离子.\n"));
}

}  // namespace
}  // namespace velmora::cli::testing
