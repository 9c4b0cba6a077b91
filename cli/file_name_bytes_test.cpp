// File names are bytes: a name that is not text in the system's encoding
// (a lone 0xFF, a broken UTF-8 sequence) reaches the system calls as given.
// A lossy conversion would turn it into the name of another file (each bad
// byte into U+FFFD, written back as EF BF BD): decoys of those names stand
// beside the files and must stay as they are.
#include "cli_run_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velmora::cli::testing {
namespace {

// A file name in a folder, as bytes.
QByteArray Join(const QTemporaryDir& dir, const QByteArray& name) { return QFile::encodeName(dir.path()) + '/' + name; }

void WriteBytes(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path.toStdString();
  ASSERT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
  ::close(fd);
}

QByteArray ReadBytes(const QByteArray& path) {
  QByteArray bytes;
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "(no file)";
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
  ::close(fd);
  return bytes;
}

// The names in a folder, as bytes, sorted.
std::vector<QByteArray> Listing(const QByteArray& folder) {
  std::vector<QByteArray> names;
  if (DIR* d = ::opendir(folder.constData())) {
    while (const dirent* entry = ::readdir(d)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs velmora-cli in the folder with the arguments as bytes (QProcess
// would pass them through text), under a soft limit of descriptors when one
// is given.
CliRun RunWithBytes(const QByteArray& folder, const std::vector<QByteArray>& arguments, rlim_t descriptors = 0) {
  QTemporaryDir streams;
  const QByteArray out = QFile::encodeName(streams.filePath("out"));
  const QByteArray err = QFile::encodeName(streams.filePath("err"));
  std::vector<char*> argv{const_cast<char*>(VELMORA_CLI_PATH)};
  for (const QByteArray& argument : arguments) argv.push_back(const_cast<char*>(argument.constData()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int o = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || ::dup2(o, STDOUT_FILENO) < 0 || ::dup2(e, STDERR_FILENO) < 0 || ::chdir(folder.constData()) != 0)
      ::_exit(126);
    struct rlimit limit {};
    if (descriptors > 0 && ::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
      limit.rlim_cur = descriptors;
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
    }
    ::execv(VELMORA_CLI_PATH, argv.data());
    ::_exit(127);
  }
  CliRun run;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.standardOutput = ReadBytes(out);
  run.standardError = ReadBytes(err);
  return run;
}

struct NameCase {
  const char* label;
  QByteArray part;       // in the middle of every name of the case
  QByteArray converted;  // what a conversion through text makes of it
  QByteArray shown;      // as messages and outputs show it (UTF-8)
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class FileNameBytesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameBytesTest, TheFileOfThatNameIsReadAndWrittenAndNoOther) {
  const NameCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray folder = QFile::encodeName(dir.path());
  WriteBytes(Join(dir, "run" + c.part + ".mgf"), FileBytes(TestDataPath("caffeine_ms1.mgf")));
  WriteBytes(Join(dir, "run" + c.part + ".mzML"), FileBytes(QStringLiteral(VELMORA_SPECTRA_TESTDATA "/run.mzML")));
  WriteBytes(Join(dir, "table" + c.part + ".txt"), FileBytes(TestDataPath("worked_positive.txt")));
  // The decoys: other contents under the names a conversion would give.
  const QByteArray decoyRun = "BEGIN IONS\nTITLE=decoy\n100 1\nEND IONS\n";
  const QByteArray decoyTable = "not a table\n";
  const QByteArray unrelated = "unrelated\n";
  std::vector<QByteArray> names{"keep\xEF\xBF\xBD"};
  if (c.converted != c.part) {
    WriteBytes(Join(dir, "run" + c.converted + ".mgf"), decoyRun);
    WriteBytes(Join(dir, "run" + c.converted + ".mzML"), decoyRun);
    WriteBytes(Join(dir, "table" + c.converted + ".txt"), decoyTable);
    names.push_back("keep" + c.converted);
  }
  for (const QByteArray& name : names) WriteBytes(Join(dir, name), unrelated);
  const std::vector<QByteArray> before = Listing(folder);

  const CliRun listed = RunWithBytes(folder, {"spectra", "run" + c.part + ".mgf", "run" + c.part + ".mzML"});
  EXPECT_EQ(listed.exitStatus, 0) << listed.standardError.toStdString();
  EXPECT_TRUE(listed.standardOutput.contains("\nrun" + c.shown + ".mgf\t1\tcaffeine standard MS1\t"))
      << listed.standardOutput.toStdString();
  EXPECT_TRUE(listed.standardOutput.contains("\nrun" + c.shown + ".mzML\t2\tcaffeine [M+H]+\t"))
      << listed.standardOutput.toStdString();
  EXPECT_FALSE(listed.standardOutput.contains("decoy"));

  const QByteArray result = "keep" + c.part;
  const CliRun searched = RunWithBytes(folder, {"search", "--mode", "positive", "--parent", "301", "--masses",
                                                "323 301", "--table", "table" + c.part + ".txt", "--result", result});
  EXPECT_EQ(searched.exitStatus, 0) << searched.standardError.toStdString();
  EXPECT_EQ(ReadBytes(Join(dir, result)), ExpectedBytes("search", "WorkedPositive.1.txt"));
  for (const QByteArray& name : names) EXPECT_EQ(ReadBytes(Join(dir, name)), unrelated) << name.toStdString();
  if (c.converted != c.part) {
    EXPECT_EQ(ReadBytes(Join(dir, "run" + c.converted + ".mgf")), decoyRun);
    EXPECT_EQ(ReadBytes(Join(dir, "table" + c.converted + ".txt")), decoyTable);
  }
  // The result and nothing else came into the folder.
  std::vector<QByteArray> after = before;
  after.push_back(result);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(Listing(folder), after);

  // A missing file is named as given, among the files that are read.
  const CliRun missing = RunWithBytes(folder, {"spectra", "run" + c.part + ".mgf", "none" + c.part + ".mgf"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.standardError, "velmora-cli: spectra: Cannot read the file none" + c.shown +
                                       ".mgf: No such file or directory\nvelmora-cli: spectra: 0 spectra skipped, 1 "
                                       "file not read, 2 spectra read\n");
}

// Each such input keeps a descriptor while the run lasts: more of them than
// the soft limit allows are still read.
TEST(FileNameBytesLimitTest, MoreNamesThanTheSoftLimitOfDescriptorsAreRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray spectra = FileBytes(TestDataPath("caffeine_ms1.mgf"));
  std::vector<QByteArray> arguments{"spectra"};
  for (int i = 0; i < 48; ++i) {
    arguments.push_back("run" + QByteArray::number(i) + "\xFF.mgf");
    WriteBytes(Join(dir, arguments.back()), spectra);
  }
  const CliRun run = RunWithBytes(QFile::encodeName(dir.path()), arguments, 32);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
  EXPECT_EQ(run.standardOutput.count("\tcaffeine standard MS1\t"), 48);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameBytesTest,
                         ::testing::Values(NameCase{"LoneByteFF", "\xFF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
                                           NameCase{"BrokenSequence", "\xC3\x28", "\xEF\xBF\xBD(", "\xEF\xBF\xBD("},
                                           NameCase{"Ordinary", "plain", "plain", "plain"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace velmora::cli::testing
