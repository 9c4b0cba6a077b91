// velmora-cli against what a careless or hostile command line may name:
// results bounded by --max-results, result paths that are no file, inputs
// that are no file or hold a runaway line, and a disk that fills up.

#include "cli_run_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>

namespace velmora::cli::testing {
namespace {

// Two fits, worked out by hand: 323 = 300 + Na and 301 = 300 + H.
QStringList WorkedSearch() {
  return {"search", "--mode", "positive", "--table", TestDataPath("worked_positive.txt"),
          "--parent", "301", "--masses", "323 301"};
}

struct MaxResultsCase {
  const char* name;
  const char* maxResults;
  bool refused;
  // Streamed before the search was stopped: the listed lines of the fits
  // within the limit.
  const char* listed = "";
};

void PrintTo(const MaxResultsCase& row, std::ostream* out) { *out << row.name; }

class MaxResultsTest : public ::testing::TestWithParam<MaxResultsCase> {};

TEST_P(MaxResultsTest, RefusesMoreFitsAndKeepsTheResultFile) {
  const MaxResultsCase& row = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("1.txt");
  WriteFileBytes(path, "an earlier run\r\n");
  const CliRun run = RunCli(WorkedSearch() << "--max-results" << row.maxResults << "--result" << path);
  if (!row.refused) {
    EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    EXPECT_EQ(FileBytes(path), ExpectedBytes("search", "WorkedPositive.1.txt"));
    return;
  }
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardOutput.toStdString(), row.listed);
  EXPECT_EQ(run.standardError,
            ErrorLines("search", {QStringLiteral("The search finds more than %1 fits (--max-results %1), so it was "
                                                 "stopped before writing beyond them; %2 was not replaced and keeps "
                                                 "its earlier contents.")
                                      .arg(QString::fromUtf8(row.maxResults), path)}));
  EXPECT_EQ(FileBytes(path), "an earlier run\r\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"1.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, MaxResultsTest,
                         ::testing::Values(MaxResultsCase{"None", "0", true},
                                           MaxResultsCase{"FewerThanFound", "1", true, "323 [1M+1Na]+1\n"},
                                           MaxResultsCase{"AsManyAsFound", "2", false},
                                           MaxResultsCase{"More", "1000", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResultToStandardOutputTest, DashPrintsTheFitsInPlaceOfTheListedLines) {
  const CliRun run = RunCli(WorkedSearch() << "--result" << "-");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput, ExpectedBytes("search", "WorkedPositive.1.txt"));
}

// Paths that name no file are refused before anything runs, and left as they
// are; a FIFO is neither waited on nor replaced.
TEST(HostilePathTest, NoFileIsRefusedWithWhatItIs) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  struct Row {
    QStringList arguments;
    QByteArray standardInput;
    QString message;
  };
  const QString result = QStringLiteral(". Only a regular file, or a new one, is replaced by a result; give - to write "
                                        "the result to standard output.");
  const Row rows[] = {
      {WorkedSearch() << "--result" << fifo, {}, "The result file " + fifo + " is a FIFO (named pipe)" + result},
      {WorkedSearch() << "--result" << "/dev/stdout", {},
       "The result file /dev/stdout names a stream that the program has open (such as standard output), not a file" +
           result},
      {QStringList(WorkedSearch()).replaceInStrings(TestDataPath("worked_positive.txt"), "/dev/zero"), {},
       "Cannot read the file /dev/zero: it is a character device, not a regular file"},
      {{"spectrum", fifo}, {}, "Cannot read the file " + fifo + ": it is a FIFO (named pipe), not a regular file"},
      {{"spectrum", "/dev/zero"}, {}, "Cannot read the file /dev/zero: it is a character device, not a regular file"},
  };
  for (const Row& row : rows) {
    const CliRun run = RunCli(row.arguments, row.standardInput);
    EXPECT_EQ(run.exitStatus, 2) << row.message.toStdString();
    EXPECT_TRUE(run.standardOutput.isEmpty());
    EXPECT_EQ(run.standardError, ErrorLines(row.arguments.first(), {row.message}));
  }
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A table line of 2 MiB is refused at the line limit, and the message quotes
// only its beginning.
TEST(HostilePathTest, RunawayTableLineGetsAShortMessage) {
  QTemporaryDir dir;
  const QString table = dir.filePath("positive.txt");
  WriteFileBytes(table, "Na\t1\t0\t1\t23\r\n" + QByteArray(2 << 20, 'x') + "\r\n");
  QStringList arguments = WorkedSearch();
  arguments[4] = table;
  const CliRun run = RunCli(arguments);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError,
            ErrorLines("search", {table + ", line 2 is longer than 1048576 characters, the most that a line may hold: "
                                          "\"" +
                                  QString(100, u'x') + QChar(0x2026) + "\""}));
}

// The result on a small file system: the search that would write about
// 10^12 fits ends at the full disk with the system's reason, status 2 and
// the old file whole.
TEST(FullDiskTest, StopsAtTheFirstFailedWrite) {
  QTemporaryDir dir;
  const QString disk = dir.filePath("disk");
  ASSERT_TRUE(QDir().mkpath(disk));
  if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  const QString table = dir.filePath("positive.txt");
  WriteFileBytes(table, QByteArray("Z\t0\t0\t1000\t0\r\n").repeated(4));
  const QString path = disk + QStringLiteral("/1.txt");
  WriteFileBytes(path, "an earlier run\r\n");
  const CliRun run = RunCli({"search", "--mode", "positive", "--table", table, "--parent", "301", "--masses", "300",
                             "--charge", "0", "--result", path});
  const QByteArray kept = FileBytes(path);
  const QStringList left = QDir(disk).entryList(QDir::Files);
  ::umount(QFile::encodeName(disk).constData());
  EXPECT_EQ(run.exitStatus, 2);
  // The lines listed before the disk filled were streamed: the first
  // compositions in the search's order, the counts of the last Z going down
  // from 1000, each line whole.
  const QList<QByteArray> lines = run.standardOutput.split('\n');
  ASSERT_GE(lines.size(), 2) << run.standardOutput.toStdString();
  EXPECT_EQ(lines.back(), "");
  for (qsizetype i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(lines[i], "300 [1M+1000Z+1000Z+" + QByteArray::number(1000 - i) + "Z]+0") << i;
  EXPECT_EQ(run.standardError,
            ErrorLines("search", {"Cannot write the file " + path +
                                  ": No space left on device. Its earlier contents are kept."}));
  EXPECT_EQ(kept, "an earlier run\r\n");
  EXPECT_EQ(left, QStringList{"1.txt"});
}

// Out of memory is a message and status 2, never an abort. The address
// space is bounded by prlimit, in steps, so that some step lets the program
// start but not hold a spectrum text of 30 MB.
TEST(OutOfMemoryTest, IsAMessageAndStatusTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any bound here leaves";
#else
  if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty()) GTEST_SKIP() << "no prlimit here";
  QTemporaryDir dir;
  const QString path = dir.filePath("big.txt");
  WriteFileBytes(path, "SPECTRUM\n" + QByteArray(1000, 'x').append('\n').repeated(30000));
  const QByteArray outOfMemory =
      "velmora-cli: The run needed more memory than the system could give, so it was stopped; no result file was "
      "changed.\n";
  int outOfMemoryRuns = 0;
  for (int megabytes = 100; megabytes <= 500 && outOfMemoryRuns == 0; megabytes += 20) {
    QProcess process;
    process.start(QStringLiteral("prlimit"), {QStringLiteral("--as=%1").arg(qint64{megabytes} << 20),
                                              QStringLiteral(VELMORA_CLI_PATH), QStringLiteral("spectrum"), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray error = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 127) continue;  // did not even load
    SCOPED_TRACE(megabytes);
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << error.toStdString();
    EXPECT_EQ(process.exitCode(), 2) << error.toStdString();
    if (error == outOfMemory) ++outOfMemoryRuns;
  }
  EXPECT_GT(outOfMemoryRuns, 0);
#endif
}

}  // namespace
}  // namespace velmora::cli::testing
