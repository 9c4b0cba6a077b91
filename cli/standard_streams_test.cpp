// Standard output that cannot be written (a full device, a descriptor the
// shell closed): the run says so, with status 2.
#include "cli_run_test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <ostream>

namespace velmora::cli::testing {
namespace {

// Runs velmora-cli through the shell with the redirections given.
CliRun RunRedirected(const QString& redirections, const QStringList& arguments) {
  QProcess process;
  process.setProgram(QStringLiteral("/bin/sh"));
  process.setArguments(QStringList{"-c", "exec \"$0\" \"$@\" " + redirections, QStringLiteral(VELMORA_CLI_PATH)} +
                       arguments);
  process.start();
  if (!process.waitForStarted()) {
    ADD_FAILURE() << "/bin/sh did not start";
    return {};
  }
  process.closeWriteChannel();
  process.waitForFinished(-1);
  CliRun run;
  run.standardOutput = process.readAllStandardOutput();
  run.standardError = process.readAllStandardError();
  run.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return run;
}

struct FailedOutputCase {
  const char* name;
  const char* redirection;
  QStringList arguments;
  const char* message;
};
void PrintTo(const FailedOutputCase& c, std::ostream* out) { *out << c.name; }

class FailedOutputTest : public ::testing::TestWithParam<FailedOutputCase> {};

TEST_P(FailedOutputTest, IsStatusTwoWithTheReason) {
  const FailedOutputCase& c = GetParam();
  const CliRun run = RunRedirected(c.redirection, c.arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError.toStdString(), c.message);
}

const QString kTable = TestDataPath("worked_positive.txt");
const QString kSpectra = QStringLiteral(VELMORA_SPECTRA_TESTDATA "/run.mgf");
const QStringList kSearch{"search", "--mode", "positive", "--parent", "301", "--masses", "323 301", "--table", kTable};

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedOutputTest,
    ::testing::Values(
        FailedOutputCase{"VersionIntoAFullDevice", ">/dev/full", {"--version"},
                         "velmora-cli: Cannot write to standard output: No space left on device\n"},
        FailedOutputCase{"HelpIntoAClosedOutput", ">&-", {"--help"},
                         "velmora-cli: Cannot write to standard output: Bad file descriptor\n"},
        FailedOutputCase{"SubcommandHelpIntoAFullDevice", ">/dev/full", {"fixed", "--help"},
                         "velmora-cli: fixed: Cannot write to standard output: No space left on device\n"},
        FailedOutputCase{"SearchIntoAFullDevice", ">/dev/full", kSearch,
                         "velmora-cli: search: Cannot write to standard output: No space left on device\n"},
        FailedOutputCase{"SearchResultDashIntoAFullDevice", ">/dev/full", kSearch + QStringList{"--result", "-"},
                         "velmora-cli: search: Cannot write to standard output: No space left on device\n"},
        FailedOutputCase{"SpectraIntoAClosedOutput", ">&-", {"spectra", kSpectra},
                         "velmora-cli: spectra: Cannot write to standard output: Bad file descriptor\n"},
        FailedOutputCase{"SpectraJsonIntoAFullDevice", ">/dev/full", {"spectra", kSpectra, "--format", "json"},
                         "velmora-cli: spectra: Cannot write to standard output: No space left on device\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::cli::testing
