// The parsing of velmora-cli: help for each subcommand, usage errors.

#include "cli_run_test_support.h"
#include "command_line.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::cli::testing {
namespace {

struct ArgumentsCase {
  const char* name;
  std::vector<const char*> arguments;
};
void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }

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

std::vector<std::string> SubcommandNames() {
  const CommandLine commandLine = MakeCommandLine();
  std::vector<std::string> names;
  for (const CLI::App* command : commandLine.app->get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return names;
}

// Read from the parser, so that a new subcommand is held to the same rules.
class SubcommandHelpTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SubcommandHelpTest, HasAnExampleAndNamesNoControl) {
  const QString name = QString::fromStdString(GetParam());
  const CliRun run = RunCli({name, "--help"});
  EXPECT_EQ(run.exitStatus, 0);
  const QString help = QString::fromUtf8(run.standardOutput);
  const QRegularExpression example("\\nExamples?:\\n  velmora-cli " + name + " ");
  EXPECT_TRUE(help.contains(example)) << help.toStdString();
  // The user sees the boxes by their labels, never by the names the program
  // gives its controls.
  const QRegularExpression controlName(
      QStringLiteral("\\b(txt[A-Z]\\w*|cb[A-Z]\\w*|lb[A-Z]\\w*|Text\\d+|cmd[A-Z]\\w*)\\b"));
  EXPECT_FALSE(help.contains(controlName)) << controlName.match(help).captured().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EverySubcommand, SubcommandHelpTest, ::testing::ValuesIn(SubcommandNames()),
                         [](const auto& info) { return info.param; });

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
                      ArgumentsCase{"SearchMassesTwice",
                                    {"search", "--mode", "positive", "--parent", "301", "--masses", "323",
                                     "--masses-file", "m.txt"}},
                      ArgumentsCase{"SearchTableAndMassesBothFromStandardInput",
                                    {"search", "--mode", "positive", "--parent", "301", "--masses-file", "-",
                                     "--table", "-"}},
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

TEST(VersionTest, PrintsTheProjectVersion) {
  const CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, QByteArray("velmora-cli " VELMORA_PROJECT_VERSION "\n"));
  EXPECT_TRUE(run.standardError.isEmpty());
}

// The first line of the complaint names the program, the subcommand and what
// is wrong; the second points to the help.
struct UsageMessageCase {
  const char* name;
  std::vector<const char*> arguments;
  const char* firstLine;
};
void PrintTo(const UsageMessageCase& c, std::ostream* out) { *out << c.name; }

class UsageMessageTest : public ::testing::TestWithParam<UsageMessageCase> {};

TEST_P(UsageMessageTest, SaysWhatIsWrongAndWhereHelpIs) {
  const UsageMessageCase& row = GetParam();
  const CliRun run = RunCli(Arguments({row.name, row.arguments}));
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
  const QList<QByteArray> lines = run.standardError.split('\n');
  ASSERT_EQ(lines.size(), 3) << run.standardError.toStdString();
  EXPECT_EQ(lines[0], QByteArray(row.firstLine));
  // A subcommand whose name came before the fault has its own help.
  const QByteArray subcommand =
      !row.arguments.empty() && lines[0].startsWith("velmora-cli: " + QByteArray(row.arguments.front()) + ": ")
          ? QByteArray(row.arguments.front()) + ' '
          : QByteArray();
  EXPECT_EQ(lines[1], "Run 'velmora-cli " + subcommand + "--help' for the options.");
  EXPECT_TRUE(lines[2].isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageMessageTest,
    ::testing::Values(
        UsageMessageCase{"NoSubcommand", {}, "velmora-cli: a subcommand is needed: fixed, search, spectrum, annotate, combos, formula, spectra, explain, ions, features, summary"},
        UsageMessageCase{"UnknownSubcommand", {"frobnicate"},
                         "velmora-cli: unknown subcommand frobnicate; the subcommands are fixed, search, spectrum, "
                         "annotate, combos, formula, spectra, explain, ions, features, summary"},
        UsageMessageCase{"UnknownOption", {"combos", "--n", "4", "--k", "2", "--m", "3"},
                         "velmora-cli: combos: unknown option --m"},
        UsageMessageCase{"UnknownOptionWithAText", {"combos", "--n", "4", "--k", "2", "--m=3"},
                         "velmora-cli: combos: unknown option --m"},
        UsageMessageCase{"RepeatedOption", {"combos", "--n", "4", "--k", "2", "--n=5"},
                         "velmora-cli: combos: --n is given more than once; give each option once"},
        UsageMessageCase{"MissingRequiredOption", {"combos", "--n", "4"}, "velmora-cli: combos: --k is required"},
        UsageMessageCase{"ValueMissingAtTheEnd", {"combos", "--n", "4", "--k"},
                         "velmora-cli: combos: --k needs a value; an empty text is written --k= or --k \"\""},
        UsageMessageCase{"OptionWhereAValueBelongs", {"search", "--mode", "positive", "--parent", "--masses", "323"},
                         "velmora-cli: search: --parent needs a value, but the next argument is the option --masses; "
                         "an empty text is written --parent= or --parent \"\""},
        UsageMessageCase{"SecondSpectrumFile", {"spectrum", "a.txt", "b.txt"},
                         "velmora-cli: spectrum: unexpected argument b.txt"},
        UsageMessageCase{"ModeOutsideTheSet", {"annotate", "--mode", "neutral"},
                         "velmora-cli: annotate: --mode: neutral not in {positive,negative}"},
        UsageMessageCase{"ModeEmpty", {"annotate", "--mode="},
                         "velmora-cli: annotate: --mode: \"\" not in {positive,negative}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionOrderTest, AnyOrderGivesTheSameRun) {
  const QString table = TestDataPath("adducts_positive.txt");
  const CliRun usual = RunCli({"search", "--mode", "positive", "--parent", "301", "--masses", "323 339", "--table",
                               table, "--max-type", "2"});
  const CliRun reordered = RunCli({"search", "--max-type=2", "--table", table, "--masses", "323 339", "--parent=301",
                                   "--mode", "positive"});
  EXPECT_EQ(usual.exitStatus, 0);
  EXPECT_FALSE(usual.standardOutput.isEmpty());
  EXPECT_EQ(reordered.exitStatus, usual.exitStatus);
  EXPECT_EQ(reordered.standardOutput, usual.standardOutput);
  EXPECT_EQ(reordered.standardError, usual.standardError);
}

// "-" names standard input wherever a file is read.
TEST(StandardInputTest, DashReadsTheSpectrumFromStandardInput) {
  const QByteArray spectrum = FileBytes(TestDataPath("adducts_spectrum.txt"));
  ASSERT_FALSE(spectrum.isEmpty());
  const CliRun fromFile = RunCli({"spectrum", TestDataPath("adducts_spectrum.txt")});
  const CliRun fromDash = RunCli({"spectrum", "-"}, spectrum);
  EXPECT_EQ(fromFile.exitStatus, 0);
  EXPECT_EQ(fromDash.exitStatus, 0) << fromDash.standardError.toStdString();
  EXPECT_EQ(fromDash.standardOutput, fromFile.standardOutput);
}

TEST(StandardInputTest, DashReadsTheTableFromStandardInput) {
  const QString table = TestDataPath("worked_positive.txt");
  const CliRun fromDash =
      RunCli({"search", "--mode", "positive", "--parent", "301", "--masses", "323 301", "--table", "-"},
             FileBytes(table));
  EXPECT_EQ(fromDash.exitStatus, 0) << fromDash.standardError.toStdString();
  EXPECT_EQ(fromDash.standardOutput, QByteArray("323 [1M+1Na]+1\n301 [1M+1H]+1\n"));
}

TEST(StandardInputTest, ATableFromStandardInputIsNamedSo) {
  const CliRun run = RunCli({"search", "--mode", "positive", "--parent", "301", "--masses", "323", "--table", "-"},
                            QByteArray("Na\t1\t0\n"));
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(run.standardError.startsWith("velmora-cli: search: standard input, line 1: ")) << run.standardError.toStdString();
}

TEST(StandardInputTest, DashReadsAnIonListFromStandardInput) {
  const CliRun run = RunCli({"ions", "--mode", "positive", "--mass", "194.08", "--ions", "-"}, "[M+H]+ 1\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  // 194.08 plus a proton, 1.007276.
  EXPECT_EQ(run.standardOutput, QByteArray("ion\tcharge\tmz\tprior\n[M+H]+\t1\t195.087276\t1\n"));
}

TEST(StandardInputTest, SpectrumAndTableCannotBothComeFromIt) {
  const CliRun run = RunCli({"annotate", "-", "--mode", "positive", "--table", "-"},
                            FileBytes(TestDataPath("adducts_spectrum.txt")));
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError,
            QByteArray("velmora-cli: annotate: Standard input can give the spectrum or the table, not both.\n"));
}

}  // namespace
}  // namespace velmora::cli::testing
