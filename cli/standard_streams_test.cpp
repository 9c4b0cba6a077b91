// What a shell can hand the program that a test through QProcess cannot:
// standard output that cannot be written (a full device, a closed
// descriptor), and file names that are bytes, not text.
#include "cli_run_test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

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

// A name with a byte that is not UTF-8 would become another name as text
// (0xFF as U+FFFD, written back as EF BF BD): it is refused, and the file
// that the converted name gives is left alone.
TEST(FileNameBytesTest, ANameThatIsNotTextIsRefusedAndNoOtherFileIsTouched) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString converted = dir.filePath(QString::fromUtf8("keep\xEF\xBF\xBD"));
  WriteFileBytes(converted, "unrelated\n");
  const CliRun result = RunRedirected("\"$(printf 'keep\\377')\"", kSearch + QStringList{"--result"}, dir.path());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.standardError.startsWith(
      "velmora-cli: search: --result: the file name is not valid text in the system's encoding, so it cannot be used "
      "as given; rename the file\n"))
      << result.standardError.toStdString();
  EXPECT_EQ(FileBytes(converted), QByteArray("unrelated\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{converted.section(u'/', -1)});

  const CliRun input = RunRedirected("\"$(printf 'run\\377.mgf')\"", {"spectra"}, dir.path());
  EXPECT_EQ(input.exitStatus, 2);
  EXPECT_TRUE(input.standardError.startsWith(
      "velmora-cli: spectra: files: the file name is not valid text in the system's encoding, so it cannot be used "
      "as given; rename the file\n"))
      << input.standardError.toStdString();
}

}  // namespace
}  // namespace velmora::cli::testing
