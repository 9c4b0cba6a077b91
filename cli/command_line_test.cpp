// The parsing of velmora-cli: help for each subcommand, usage errors.

#include "cli_run_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::cli::testing {
namespace {

struct ArgumentsCase {
  const char* name;
  std::vector<const char*> arguments;
};

QStringList Arguments(const ArgumentsCase& row) {
  QStringList arguments;
  for (const char* argument : row.arguments) arguments.append(QString::fromUtf8(argument));
  return arguments;
}

class HelpTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(HelpTest, DocumentsTheSubcommandOnStandardOutput) {
  const QStringList arguments = Arguments(GetParam());
  const CliRun run = RunCli(arguments);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.toStdString();
  const QString help = QString::fromUtf8(run.standardOutput);
  EXPECT_TRUE(help.contains("Usage:")) << help.toStdString();
  EXPECT_TRUE(help.contains("Exit status: 0")) << help.toStdString();
  if (arguments.size() > 1) {
    EXPECT_TRUE(help.contains("velmora-cli " + arguments.first() + " [OPTIONS]")) << help.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpTest,
                         ::testing::Values(ArgumentsCase{"Program", {"--help"}},
                                           ArgumentsCase{"Fixed", {"fixed", "--help"}},
                                           ArgumentsCase{"Search", {"search", "--help"}},
                                           ArgumentsCase{"Spectrum", {"spectrum", "--help"}},
                                           ArgumentsCase{"Annotate", {"annotate", "--help"}},
                                           ArgumentsCase{"Combos", {"combos", "--help"}}),
                         [](const auto& info) { return std::string(info.param.name); });

class UsageErrorTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(UsageErrorTest, ExitsWithTwoAndPrintsNothingButTheComplaint) {
  const CliRun run = RunCli(Arguments(GetParam()));
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
  EXPECT_TRUE(run.standardError.contains("--help")) << run.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(ArgumentsCase{"NoSubcommand", {}},
                      ArgumentsCase{"UnknownSubcommand", {"frobnicate"}},
                      ArgumentsCase{"TwoSubcommands", {"combos", "--n", "4", "--k", "2", "combos"}},
                      ArgumentsCase{"FixedWithoutMode", {"fixed", "--ion", "100", "--adduct", "100"}},
                      ArgumentsCase{"FixedUnknownMode", {"fixed", "--mode", "neutral", "--ion", "100", "--adduct", "100"}},
                      ArgumentsCase{"FixedWithoutAdduct", {"fixed", "--mode", "positive", "--ion", "100"}},
                      ArgumentsCase{"FixedSevenLimits",
                                    {"fixed", "--mode", "positive", "--ion", "100", "--adduct", "100", "--limits",
                                     "3,1,1,3,1,1,2"}},
                      ArgumentsCase{"FixedNineLimits",
                                    {"fixed", "--mode", "positive", "--ion", "100", "--adduct", "100", "--limits",
                                     "3,1,1,3,1,1,2,1,"}},
                      ArgumentsCase{"SearchWithoutMasses", {"search", "--mode", "positive", "--parent", "301"}},
                      ArgumentsCase{"SearchWithoutParent", {"search", "--mode", "negative", "--masses", "299"}},
                      ArgumentsCase{"SearchWithoutMode", {"search", "--parent", "301", "--masses", "323"}},
                      ArgumentsCase{"SearchWithAFile",
                                    {"search", "--mode", "positive", "--parent", "301", "--masses", "323", "x.txt"}},
                      ArgumentsCase{"SpectrumTwoFiles", {"spectrum", "a.txt", "b.txt"}},
                      ArgumentsCase{"SpectrumWithAMode", {"spectrum", "a.txt", "--mode", "positive"}},
                      ArgumentsCase{"AnnotateWithoutMode", {"annotate", "a.txt"}},
                      ArgumentsCase{"AnnotateWithMasses", {"annotate", "a.txt", "--mode", "positive", "--masses", "1"}},
                      ArgumentsCase{"CombosWithoutK", {"combos", "--n", "4"}},
                      ArgumentsCase{"CombosUnknownOption", {"combos", "--n", "4", "--k", "2", "--m", "3"}},
                      ArgumentsCase{"CombosNTwice", {"combos", "--n", "4", "--n", "5", "--k", "2"}},
                      ArgumentsCase{"CombosResultWithoutFile", {"combos", "--n", "4", "--k", "2", "--result"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::cli::testing
