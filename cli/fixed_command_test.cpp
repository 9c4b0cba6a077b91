// velmora-cli fixed against the matches and messages that the start window
// must give, as literal fixtures.

#include "cli_run_test_support.h"
#include "fixed_search.h"

#include <gtest/gtest.h>

namespace velmora::cli::testing {
namespace {

const char* ModeArgument(FixedAdductMode mode) { return mode == FixedAdductMode::Positive ? "positive" : "negative"; }

struct FixedCase {
  const char* name;  // also the stem of its fixture in expected/fixed
  FixedAdductMode mode;
  const char* ion;
  const char* adduct;
  const char* limits;  // null: the start values of the mode
};

void PrintTo(const FixedCase& row, std::ostream* out) { *out << row.name; }

QStringList Arguments(const FixedCase& row) {
  QStringList arguments{"fixed", "--mode", ModeArgument(row.mode), "--ion", row.ion, "--adduct", row.adduct};
  if (row.limits) arguments << "--limits" << row.limits;
  return arguments;
}

class FixedCommandTest : public ::testing::TestWithParam<FixedCase> {};

// The fixtures hold every match in the order of the loops, worked out by
// enumerating the counts of the eight columns apart from the program.
TEST_P(FixedCommandTest, PrintsEveryMatchInEnumerationOrder) {
  const FixedCase& row = GetParam();
  const CliRun run = RunCli(Arguments(row));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, ExpectedBytes("fixed", QString::fromUtf8(row.name) + ".out"));
  EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.toStdString();
}

constexpr auto kNegative = FixedAdductMode::Negative;
constexpr auto kPositive = FixedAdductMode::Positive;

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedCommandTest,
    ::testing::Values(FixedCase{"NegativeMinusHydrogen", kNegative, "100", "100", nullptr},
                      FixedCase{"NegativeChloride", kNegative, "100", "136", nullptr},
                      FixedCase{"NegativeSevenMatches", kNegative, "100", "218", nullptr},
                      FixedCase{"NegativeTenMatches", kNegative, "100", "240", nullptr},
                      FixedCase{"PositiveProton", kPositive, "100", "100", nullptr},
                      FixedCase{"PositiveAmmonium", kPositive, "100", "117", nullptr},
                      FixedCase{"PositiveSodium", kPositive, "100", "122", nullptr},
                      FixedCase{"PositiveNoMatch", kPositive, "100", "5000", nullptr},
                      FixedCase{"PositiveFractionalWater", kPositive, "100", "91", "3,1,1,3,1,1,1.5,1"},
                      FixedCase{"NegativeWaterHalfRoundsToEven", kNegative, "100", "100", "3,3,2,3,2,2,2,2.5"},
                      FixedCase{"EmptyMoleculeLimit", kNegative, "100", "100", ",3,2,3,2,2,2,2"},
                      FixedCase{"EmptyLimitsAllowOnlyZero", kPositive, "100", "100", "1,,,,,,,"},
                      FixedCase{"PastedDecimalIon", kNegative, "100.5", "101", nullptr},
                      FixedCase{"BlankIonReadsAsZero", kPositive, " 0", "1", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixedCommandExampleTest, NegativeIonOneHundredAsTheWindowShowsIt) {
  const CliRun run = RunCli({"fixed", "--mode", "negative", "--ion", "100", "--adduct", "100"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, QByteArray("1\t0\t0\t0\t0\t0\t1\t-2\n1\t0\t0\t-1\t0\t0\t0\t0\n"));
}

TEST(FixedCommandExampleTest, SevenMatchesAreAllPrinted) {
  const CliRun run = RunCli({"fixed", "--mode", "negative", "--ion", "100", "--adduct", "218"});
  const QList<QByteArray> lines = run.standardOutput.split('\n');
  ASSERT_EQ(lines.size(), 8);  // seven lines and the empty rest after the last LF
  EXPECT_EQ(lines[6], QByteArray("1\t2\t1\t-3\t0\t0\t1\t0"));
}

TEST(FixedRefusalMessageTest, TheWindowsTexts) {
  const CliRun empty = RunCli({"fixed", "--mode", "negative", "--ion", "", "--adduct", "100"});
  EXPECT_EQ(empty.standardError, QByteArray("velmora-cli: fixed: Please input M-1 and adduct ion.\n"));
  const CliRun letter = RunCli({"fixed", "--mode", "negative", "--ion", "100", "--adduct", "10x"});
  EXPECT_EQ(letter.standardError, QByteArray("velmora-cli: fixed: Please input a number!\n"));
}

struct RefusedFixedCase {
  const char* name;
  FixedAdductMode mode;
  const char* ion;
  const char* adduct;
  const char* limits;
  const char* message;
};

void PrintTo(const RefusedFixedCase& row, std::ostream* out) { *out << row.name; }

class FixedRefusalTest : public ::testing::TestWithParam<RefusedFixedCase> {};

TEST_P(FixedRefusalTest, GivesTheWindowsMessageAndPrintsNothing) {
  const RefusedFixedCase& row = GetParam();
  QStringList arguments{"fixed", "--mode", ModeArgument(row.mode), "--ion", row.ion, "--adduct", row.adduct};
  if (row.limits) arguments << "--limits" << row.limits;
  const CliRun run = RunCli(arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
  EXPECT_EQ(run.standardError, ErrorLines("fixed", {QString::fromUtf8(row.message)}));
}

constexpr const char* kMissingIon = "Please input M-1 and adduct ion.";
constexpr const char* kNotANumber = "Please input a number!";

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedRefusalTest,
    ::testing::Values(RefusedFixedCase{"EmptyIon", kNegative, "", "100", nullptr, kMissingIon},
                      RefusedFixedCase{"EmptyAdduct", kPositive, "100", "", nullptr, kMissingIon},
                      RefusedFixedCase{"IonEndsInALetter", kPositive, "100a", "122", nullptr, kNotANumber},
                      RefusedFixedCase{"AdductEndsInABlank", kNegative, "100", "136 ", nullptr, kNotANumber},
                      RefusedFixedCase{"AdductEndsInAPoint", kNegative, "100", "136.", nullptr, kNotANumber},
                      RefusedFixedCase{"WaterLimitBeyondSixteenBits", kNegative, "100", "100",
                                       "3,3,2,3,2,2,2,40000",
                                       "--limits, item 8: \"40000\" is not a number that can be used here."},
                      RefusedFixedCase{"LimitBeyondTheDoubleRange", kPositive, "100", "100",
                                       "3,1e400,1,3,1,1,2,1",
                                       "--limits, item 2: \"1e400\" is not a number that can be used here."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::cli::testing
