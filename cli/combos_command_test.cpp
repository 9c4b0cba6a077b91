// velmora-cli combos against the counts, listings and messages that the
// combination window must give, as literal fixtures.

#include "cli_run_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::cli::testing {
namespace {

struct CombosCase {
  const char* name;  // also the stem of its fixtures in expected/combos
  const char* n;
  const char* k;
};

void PrintTo(const CombosCase& row, std::ostream* out) { *out << row.name; }

// The fixtures hold the binomial count and every k-combination of the first n
// pool numbers in lexicographic order, worked out apart from the program.
QByteArray Expected(const CombosCase& row, const char* ending) {
  return ExpectedBytes("combos", QString::fromUtf8(row.name) + QString::fromUtf8(ending));
}

class CombosCommandTest : public ::testing::TestWithParam<CombosCase> {};

TEST_P(CombosCommandTest, PrintsTheCountThenTheCombinations) {
  const CliRun run = RunCli({"combos", "--n", GetParam().n, "--k", GetParam().k});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, Expected(GetParam(), ".out"));
  EXPECT_TRUE(run.standardError.isEmpty());
}

TEST_P(CombosCommandTest, WritesTheCombinationsToTheResultFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("1.txt");
  WriteFileBytes(path, "an earlier run\r\n");
  const CliRun run = RunCli({"combos", "--n", GetParam().n, "--k", GetParam().k, "--result", path});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  // The count alone: the first line of what is printed without a result file.
  const QByteArray printed = Expected(GetParam(), ".out");
  EXPECT_EQ(run.standardOutput, printed.left(printed.indexOf('\n') + 1));
  EXPECT_EQ(FileBytes(path), Expected(GetParam(), ".1.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CombosCommandTest,
                         ::testing::Values(CombosCase{"FourPickTwo", "4", "2"},
                                           CombosCase{"TenPickFive", "10", "5"},
                                           CombosCase{"TenPickTen", "10", "10"},
                                           CombosCase{"TenPickOne", "10", "1"},
                                           CombosCase{"HalfRoundsToEven", "6", "2.5"},
                                           CombosCase{"BlanksAroundTheNumbers", " 5 ", " 3"},
                                           CombosCase{"NegativeNListsNothing", "-3", "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CombosCommandExampleTest, FourPickTwoAsTheWindowShowsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("1.txt");
  const CliRun printed = RunCli({"combos", "--n", "4", "--k", "2"});
  EXPECT_EQ(printed.standardOutput, QByteArray("6\n2\t7\n2\t10\n2\t13\n7\t10\n7\t13\n10\t13\n"));
  const CliRun written = RunCli({"combos", "--n", "4", "--k", "2", "--result", path});
  EXPECT_EQ(written.standardOutput, QByteArray("6\n"));
  EXPECT_EQ(FileBytes(path), QByteArray("2\t7\r\n2\t10\r\n2\t13\r\n7\t10\r\n7\t13\r\n10\t13\r\n"));
  // "-": the file's bytes on standard output, after the count as without it.
  const CliRun piped = RunCli({"combos", "--n", "4", "--k", "2", "--result=-"});
  EXPECT_EQ(piped.standardOutput, QByteArray("6\n2\t7\r\n2\t10\r\n2\t13\r\n7\t10\r\n7\t13\r\n10\t13\r\n"));
}

struct RefusedCombosCase {
  const char* name;
  const char* n;
  const char* k;
  const char* message;
};

void PrintTo(const RefusedCombosCase& row, std::ostream* out) { *out << row.name; }

class CombosRefusalTest : public ::testing::TestWithParam<RefusedCombosCase> {};

TEST_P(CombosRefusalTest, GivesTheWindowsMessageAndLeavesTheResultFile) {
  ExpectRefusalLeavesResultFile(
      [](const QString& path) {
        return QStringList{"combos", "--n", GetParam().n, "--k", GetParam().k, "--result", path};
      },
      QString::fromUtf8(GetParam().message));
}

constexpr const char* kTooMany = "结果太多，请不要尝试了！";

INSTANTIATE_TEST_SUITE_P(
    Cases, CombosRefusalTest,
    ::testing::Values(
        RefusedCombosCase{"NAboveThePool", "11", "2", "--n: \"11\" asks for 11 numbers, but the pool holds only 10."},
        RefusedCombosCase{"KAboveN", "5", "7", kTooMany},
        RefusedCombosCase{"NothingFromZero", "0", "1", kTooMany},
        RefusedCombosCase{"KBelowOne", "4", "0",
                          "--k: \"0\" gives 0 numbers in each combination; it must be at least 1."},
        RefusedCombosCase{"EmptyN", "", "2", "--n: \"\" is not a number that can be used here."},
        RefusedCombosCase{"EmptyK", "4", "", "--k: \"\" is not a number that can be used here."},
        RefusedCombosCase{"NNotANumber", "Text1", "2", "--n: \"Text1\" is not a number that can be used here."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CombosRefusalMessageTest, KAboveNIsTooManyResults) {
  const CliRun run = RunCli({"combos", "--n", "5", "--k", "7"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, ErrorLines("combos", {QString::fromUtf8(kTooMany)}));
}

TEST(CombosResultFileTest, AFolderThatCannotBeWrittenIsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("no such folder/1.txt");
  const CliRun run = RunCli({"combos", "--n", "4", "--k", "2", "--result", path});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty());
  EXPECT_EQ(run.standardError,
            ErrorLines("combos", {QStringLiteral("Cannot write the file %1: No such file or directory. Its earlier "
                                                 "contents are kept.")
                                      .arg(path)}));
}

}  // namespace
}  // namespace velmora::cli::testing
