// What a shell can hand the program that a test through QProcess cannot:
// standard output that cannot be written (a full device, a closed
// descriptor).
#include "cli_run_test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <pty.h>
#include <string>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace velmora::cli::testing {
namespace {

// Runs velmora-cli through the shell with the arguments and then the shell
// text given (the redirections, or an argument made by the shell's printf).
CliRun RunRedirected(const QString& shellText, const QStringList& arguments, const QString& folder = {}) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.setProgram(QStringLiteral("/bin/sh"));
  process.setArguments(QStringList{"-c", "exec \"$0\" \"$@\" " + shellText, QStringLiteral(VELMORA_CLI_PATH)} +
                       arguments);
  return RunProcess(process, "/bin/sh");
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

// Past the size limit of the process (ulimit -f, in blocks of 512 or 1024
// bytes) a write to standard output fails as on a full disk, with the
// system's reason, instead of the process being killed.
TEST(FileSizeLimitOutputTest, IsStatusTwoWithTheReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess process;
  process.setProgram(QStringLiteral("/bin/sh"));
  process.setArguments({"-c", "ulimit -f 1 && exec \"$0\" --help >\"$1\"", QStringLiteral(VELMORA_CLI_PATH),
                        dir.filePath("help.txt")});
  const CliRun run = RunProcess(process, "/bin/sh");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError.toStdString(), "velmora-cli: Cannot write to standard output: File too large\n");
}

}  // namespace
// At a terminal the first Ctrl-D ends standard input: the command reads
// what was typed and ends, without waiting for a second one.
class TerminalInputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalInputTest, EndsAtTheFirstEndOfFile) {
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(VELMORA_CLI_PATH, "velmora-cli", GetParam(), "-", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  struct termios modes {};
  ASSERT_EQ(::tcgetattr(terminal, &modes), 0);
  const std::string typed = std::string("100 1\n200 2\n") + static_cast<char>(modes.c_cc[VEOF]);
  ASSERT_EQ(::write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // Waits, reading what the command shows, until it ends or long past any
  // reading of two peaks; then it is waiting for more, and is stopped.
  std::string shown;
  int status = 0;
  pid_t ended = 0;
  for (int tick = 0; tick < 1000 && ended == 0; ++tick) {
    pollfd ready{terminal, POLLIN, 0};
    char buffer[4096];
    // A terminal whose other side has closed reads as an error at once.
    const ssize_t n = ::poll(&ready, 1, 20) > 0 ? ::read(terminal, buffer, sizeof buffer) : 0;
    if (n > 0)
      shown.append(buffer, static_cast<std::size_t>(n));
    else
      ::usleep(20000);
    ended = ::waitpid(child, &status, WNOHANG);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::close(terminal);
  ASSERT_NE(ended, 0) << "still waiting for input after one end of file; shown: " << shown;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_NE(shown.find("200"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(Commands, TerminalInputTest, ::testing::Values("spectra", "spectrum"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace velmora::cli::testing
