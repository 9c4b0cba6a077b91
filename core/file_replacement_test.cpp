// What a result path may name, as root and as a normal user: which files
// are replaced, which are refused, and what is left of them afterwards.

#include "file_replacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {
namespace {

constexpr uid_t kNobody = 65534;
constexpr const char kOld[] = "old contents\n";
constexpr const char kNew[] = "new contents\n";

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

bool MakeFile(const QString& path, const char* text, mode_t mode) {
  const int fd = ::open(Encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const auto size = static_cast<ssize_t>(std::strlen(text));
  const bool written = ::write(fd, text, static_cast<std::size_t>(size)) == size;
  return ::close(fd) == 0 && written && ::fchmodat(AT_FDCWD, Encoded(path).constData(), mode, 0) == 0;
}

std::string Contents(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll().toStdString();
}

struct stat Lstat(const QString& path) {
  struct stat st {};
  if (::lstat(Encoded(path).constData(), &st) != 0) st.st_mode = 0;
  return st;
}

bool MakeSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = Encoded(path);
  if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// How a row ends for one kind of user.
enum class Answer { kReplaced, kRefused };

struct Expectation {
  Answer answer;
  const char* messagePart;  // in the refusal: what the path is
};

struct PathCase {
  const char* name;
  // Makes what the path names in the scratch folder and gives the path the
  // writer is handed; other is the user that is not the one running it.
  std::function<QString(const QString& dir, uid_t other)> make;
  Expectation asRoot;
  Expectation asUser;
  // Checks what is left afterwards; empty when all is well.
  std::function<std::string(const QString& dir, bool replaced)> after;
  bool needsRoot = false;  // its setup does
};
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

std::string Check(bool condition, const char* what) { return condition ? std::string() : std::string(what) + "; "; }

std::string OldFileKept(const QString& dir, bool) {
  return Check(Contents(dir + "/file.txt") == kOld, "the old file was changed");
}

std::string NodeKept(const QString& dir, bool) {
  const struct stat st = Lstat(dir + "/node");
  return Check(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3), "the device node was not left as it was");
}

const PathCase kPathCases[] = {
    {"NewFile", [](const QString& dir, uid_t) { return dir + "/new.txt"; },
     {Answer::kReplaced, ""}, {Answer::kReplaced, ""},
     [](const QString& dir, bool) {
       const struct stat st = Lstat(dir + "/new.txt");
       return Check(Contents(dir + "/new.txt") == kNew, "the new file lacks the new contents") +
              Check((st.st_mode & 0777) == 0644, "a new file is not 0666 less the umask 022");
     }},
    {"RegularFileKeepsItsPermissions",
     [](const QString& dir, uid_t) {
       MakeFile(dir + "/file.txt", kOld, 0640);
       return dir + "/file.txt";
     },
     {Answer::kReplaced, ""}, {Answer::kReplaced, ""},
     [](const QString& dir, bool) {
       return Check(Contents(dir + "/file.txt") == kNew, "not replaced") +
              Check((Lstat(dir + "/file.txt").st_mode & 0777) == 0640, "the permissions 0640 were not kept");
     }},
    {"ReadOnlyFile",
     [](const QString& dir, uid_t) {
       MakeFile(dir + "/file.txt", kOld, 0444);
       return dir + "/file.txt";
     },
     // Root may write any file, so the file is replaced but stays read-only;
     // a user who may not write it gets the system's refusal.
     {Answer::kReplaced, ""}, {Answer::kRefused, "Permission denied"},
     [](const QString& dir, bool replaced) {
       return Check(Contents(dir + "/file.txt") == (replaced ? kNew : kOld), "wrong contents") +
              Check((Lstat(dir + "/file.txt").st_mode & 0777) == 0444, "no longer 0444");
     }},
    {"FileOfAnotherUser",
     [](const QString& dir, uid_t other) {
       MakeFile(dir + "/file.txt", kOld, 0644);
       (void)::chown(Encoded(dir + "/file.txt").constData(), other, other);
       return dir + "/file.txt";
     },
     {Answer::kReplaced, ""}, {Answer::kRefused, "Permission denied"},
     [](const QString& dir, bool replaced) {
       const struct stat st = Lstat(dir + "/file.txt");
       if (!replaced) return OldFileKept(dir, replaced);
       return Check(Contents(dir + "/file.txt") == kNew, "not replaced") +
              Check(st.st_uid == kNobody, "the owner was not kept");
     },
     true},
    {"CharacterDevice",
     [](const QString& dir, uid_t) {
       (void)::mknod(Encoded(dir + "/node").constData(), S_IFCHR | 0666, makedev(1, 3));
       return dir + "/node";
     },
     {Answer::kRefused, "is a character device"}, {Answer::kRefused, "is a character device"}, NodeKept, true},
    {"LinkToCharacterDevice",
     [](const QString& dir, uid_t) {
       (void)::mknod(Encoded(dir + "/node").constData(), S_IFCHR | 0666, makedev(1, 3));
       (void)::symlink("node", Encoded(dir + "/link").constData());
       return dir + "/link";
     },
     {Answer::kRefused, "which is a character device"}, {Answer::kRefused, "which is a character device"}, NodeKept,
     true},
    {"Fifo",
     [](const QString& dir, uid_t) {
       (void)::mkfifo(Encoded(dir + "/fifo").constData(), 0666);
       return dir + "/fifo";
     },
     {Answer::kRefused, "is a FIFO"}, {Answer::kRefused, "is a FIFO"},
     [](const QString& dir, bool) { return Check(S_ISFIFO(Lstat(dir + "/fifo").st_mode), "the FIFO is gone"); }},
    {"Socket",
     [](const QString& dir, uid_t) {
       MakeSocket(dir + "/socket");
       return dir + "/socket";
     },
     {Answer::kRefused, "is a socket"}, {Answer::kRefused, "is a socket"},
     [](const QString& dir, bool) { return Check(S_ISSOCK(Lstat(dir + "/socket").st_mode), "the socket is gone"); }},
    {"Folder",
     [](const QString& dir, uid_t) {
       (void)::mkdir(Encoded(dir + "/folder").constData(), 0777);
       return dir + "/folder";
     },
     {Answer::kRefused, "is a folder"}, {Answer::kRefused, "is a folder"},
     [](const QString& dir, bool) { return Check(S_ISDIR(Lstat(dir + "/folder").st_mode), "the folder is gone"); }},
    {"LinkChainToFile",
     [](const QString& dir, uid_t) {
       MakeFile(dir + "/file.txt", kOld, 0640);
       (void)::symlink("file.txt", Encoded(dir + "/inner").constData());
       (void)::symlink(Encoded(dir + "/inner").constData(), Encoded(dir + "/outer").constData());
       return dir + "/outer";
     },
     {Answer::kReplaced, ""}, {Answer::kReplaced, ""},
     [](const QString& dir, bool) {
       return Check(Contents(dir + "/file.txt") == kNew, "the final file was not replaced") +
              Check((Lstat(dir + "/file.txt").st_mode & 0777) == 0640, "the final file's permissions changed") +
              Check(S_ISLNK(Lstat(dir + "/inner").st_mode) && S_ISLNK(Lstat(dir + "/outer").st_mode),
                    "a link was replaced");
     }},
    {"DanglingLink",
     [](const QString& dir, uid_t) {
       (void)::symlink("missing.txt", Encoded(dir + "/link").constData());
       return dir + "/link";
     },
     {Answer::kRefused, "which does not exist"}, {Answer::kRefused, "which does not exist"},
     [](const QString& dir, bool) {
       return Check(!QFile::exists(dir + "/missing.txt"), "the link's target was created") +
              Check(S_ISLNK(Lstat(dir + "/link").st_mode), "the link is gone");
     }},
    {"LinkLoop",
     [](const QString& dir, uid_t) {
       (void)::symlink("b", Encoded(dir + "/a").constData());
       (void)::symlink("a", Encoded(dir + "/b").constData());
       return dir + "/a";
     },
     {Answer::kRefused, "loop"}, {Answer::kRefused, "loop"},
     [](const QString& dir, bool) {
       return Check(S_ISLNK(Lstat(dir + "/a").st_mode) && S_ISLNK(Lstat(dir + "/b").st_mode), "a link is gone");
     }},
    {"DevStdout", [](const QString&, uid_t) { return QStringLiteral("/dev/stdout"); },
     {Answer::kRefused, "names a stream that the program has open"},
     {Answer::kRefused, "names a stream that the program has open"},
     [](const QString&, bool) { return std::string(); }},
    {"MissingFolder", [](const QString& dir, uid_t) { return dir + "/missing/new.txt"; },
     {Answer::kRefused, "No such file or directory"}, {Answer::kRefused, "No such file or directory"},
     [](const QString& dir, bool) { return Check(!QFile::exists(dir + "/missing"), "the folder was created"); }},
};

// Writes through the replacement and checks the answer and what is left;
// empty when all is as expected.
std::string RunCase(const PathCase& row, const QString& dir, const QString& path, const Expectation& expected) {
  FileReplacement replacement;
  Expected<void> done = replacement.Open(path);
  if (done) {
    replacement.Write(kNew, static_cast<qsizetype>(std::strlen(kNew)));
    done = replacement.Commit();
  }
  std::string problems;
  if (expected.answer == Answer::kReplaced) {
    if (!done) problems += "refused: " + done.message().toStdString() + "; ";
  } else if (done) {
    problems += "replaced, not refused; ";
  } else {
    problems += Check(done.message().contains(path), "the message does not name the path");
    if (!done.message().contains(QString::fromUtf8(expected.messagePart)))
      problems += "the message lacks \"" + std::string(expected.messagePart) + "\": " + done.message().toStdString() +
                  "; ";
    problems += Check(!done.message().contains(".velmora-"), "the message names the temporary file");
  }
  problems += row.after(dir, done.ok());
  for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden)) {
    if (name.contains(".velmora-")) problems += "a temporary file was left: " + name.toStdString() + "; ";
  }
  return problems;
}

class PathCaseTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathCaseTest, AsTheCurrentUser) {
  const PathCase& row = GetParam();
  const bool root = ::geteuid() == 0;
  if (row.needsRoot && !root) GTEST_SKIP() << "making this case needs root";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const mode_t mask = ::umask(022);
  const QString path = row.make(dir.path(), root ? kNobody : 0);
  EXPECT_EQ(RunCase(row, dir.path(), path, root ? row.asRoot : row.asUser), "");
  ::umask(mask);
}

// The same rows for a user without rights over other users' files: a child
// process gives up root and runs the case in a folder of its own; what only
// root can make (a device node, root's file) is made before.
TEST_P(PathCaseTest, AsANormalUser) {
  const PathCase& row = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "the current user is already a normal user";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(::chown(Encoded(dir.path()).constData(), kNobody, kNobody), 0);
  QString path;
  if (row.needsRoot) path = row.make(dir.path(), 0);

  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    ::umask(022);
    std::string problems;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      problems = "could not become the normal user";
    } else {
      if (!row.needsRoot) path = row.make(dir.path(), 0);
      problems = RunCase(row, dir.path(), path, row.asUser);
    }
    (void)!::write(channel[1], problems.data(), problems.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string problems;
  char block[4096];
  for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) > 0;) problems.append(block, static_cast<size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(problems, "");
}

INSTANTIATE_TEST_SUITE_P(Paths, PathCaseTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard output, redirected to a file for the test: "-" writes there, and
// naming that file itself is refused, since replacing it would leave what
// is printed in a file without a name.
class StandardOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(MakeFile(OutputPath(), "", 0644));
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int fd = ::open(Encoded(OutputPath()).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  void TearDown() override { Restore(); }
  void Restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  QString OutputPath() const { return dir_.filePath("stdout.txt"); }

  QTemporaryDir dir_;
  int saved_ = -1;
};

TEST_F(StandardOutputTest, DashWritesOnlyWhenCommitted) {
  {
    FileReplacement dropped;
    ASSERT_TRUE(dropped.Open(QStringLiteral("-")).ok());
    dropped.Write("dropped\n", 8);
  }
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Open(QStringLiteral("-")).ok());
  replacement.Write(kNew, static_cast<qsizetype>(std::strlen(kNew)));
  EXPECT_EQ(Contents(OutputPath()), "");
  EXPECT_TRUE(replacement.Commit().ok());
  Restore();
  EXPECT_EQ(Contents(OutputPath()), kNew);
}

TEST_F(StandardOutputTest, TheFileStandardOutputGoesToIsRefused) {
  for (const QString& path : {OutputPath(), QStringLiteral("/dev/stdout"), QStringLiteral("/proc/self/fd/1")}) {
    FileReplacement replacement;
    const Expected<void> opened = replacement.Open(path);
    ASSERT_FALSE(opened.ok()) << path.toStdString();
    EXPECT_TRUE(opened.message().contains(path)) << opened.message().toStdString();
    EXPECT_TRUE(opened.message().contains(u"give - to write the result to standard output"));
  }
  Restore();
  struct stat st {};
  ASSERT_EQ(::stat(Encoded(OutputPath()).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// A file system that fills up: the system's reason, the path as given, and
// the old file whole.
TEST(FullDiskTest, GivesTheSystemsReasonAndKeepsTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  if (::mount("tmpfs", Encoded(dir.path()).constData(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  const QString path = dir.filePath("1.txt");
  std::string problems;
  {
    MakeFile(path, kOld, 0644);
    FileReplacement replacement;
    Expected<void> done = replacement.Open(path);
    if (done) {
      const QByteArray block(4096, 'x');
      for (int i = 0; i < 64 && replacement.Write(block.constData(), block.size()); ++i) {
      }
      done = replacement.Commit();
    }
    if (done) {
      problems = "a write beyond the file system's size did not fail";
    } else {
      problems += Check(done.message().contains(path), "the message does not name the path");
      problems += Check(done.message().contains(u"No space left on device"), "no system reason");
      problems += Check(!done.message().contains(u"Unknown error"), "unknown error");
      problems += Check(!done.message().contains(u".velmora-"), "the temporary file is named");
    }
    problems += Check(Contents(path) == kOld, "the old file was changed");
    problems += Check(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1, "a temporary file was left");
  }
  ::umount(Encoded(dir.path()).constData());
  EXPECT_EQ(problems, "");
}

// Output held for standard output fills its folder: the message names the
// folder, which exists, since the held file has no name of its own.
TEST(FullDiskTest, HeldOutputNamesItsFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  if (::mount("tmpfs", Encoded(dir.path()).constData(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  std::string problems;
  {
    SpoolFile spool;
    if (!spool.Open(dir.path()).ok()) problems = "cannot open a held file";
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 64 && spool.Write(block.constData(), block.size()); ++i) {
    }
    if (spool.state().ok()) {
      problems += "a write beyond the file system's size did not fail";
    } else if (spool.state().message() != QStringLiteral("Cannot hold the output in a temporary file in the folder "
                                                         "%1: No space left on device")
                                              .arg(dir.path())) {
      problems += "the message is " + spool.state().message().toStdString();
    }
  }
  ::umount(Encoded(dir.path()).constData());
  EXPECT_EQ(problems, "");
}

// Result names at and near the limit of a name (255 bytes here): the
// temporary name beside them is cut to fit, and the result replaces the
// old file under its own whole name.
class LongNameTest : public ::testing::TestWithParam<int> {};

TEST_P(LongNameTest, IsReplacedWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QString(GetParam(), u'r'));
  ASSERT_TRUE(MakeFile(path, kOld, 0644));
  FileReplacement replacement;
  const Expected<void> opened = replacement.Open(path);
  ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
  ASSERT_TRUE(replacement.Write(kNew, static_cast<qsizetype>(std::strlen(kNew))));
  const Expected<void> done = replacement.Commit();
  ASSERT_TRUE(done.ok()) << done.message().toStdString();
  EXPECT_EQ(Contents(path), kNew);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNameTest, ::testing::Values(200, 238, 239, 247, 254, 255));

struct PrefixCase {
  const char* name;
  QByteArray base;
  QByteArray prefix;
};
void PrintTo(const PrefixCase& c, std::ostream* out) { *out << c.name; }

class TemporaryPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(TemporaryPrefixTest, FitsTheLimitOfAName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(::pathconf(Encoded(dir.path()).constData(), _PC_NAME_MAX), 255);
  EXPECT_EQ(TemporaryNamePrefix(GetParam().base, Encoded(dir.path())), GetParam().prefix);
}

// 255 bytes hold the name, ".velmora-" (9) and 8 letters: 238 of the name.
INSTANTIATE_TEST_SUITE_P(
    Names, TemporaryPrefixTest,
    ::testing::Values(PrefixCase{"Short", "1.txt", "1.txt.velmora-"},
                      PrefixCase{"JustFits", QByteArray(238, 'a'), QByteArray(238, 'a') + ".velmora-"},
                      PrefixCase{"OneOver", QByteArray(239, 'a'), QByteArray(238, 'a') + ".velmora-"},
                      PrefixCase{"Longest", QByteArray(255, 'a'), QByteArray(238, 'a') + ".velmora-"},
                      // A two-byte character across the cut goes whole.
                      PrefixCase{"CutBeforeACharacter", QByteArray(237, 'a') + "\xC3\xA9" + "b",
                                 QByteArray(237, 'a') + ".velmora-"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a run killed outright left beside the result is named by the next
// run into that folder; other files are not.
TEST(LeftoverTest, TheNextRunNamesIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("1.txt");
  ASSERT_TRUE(MakeFile(path, kOld, 0644));
  for (const char* name : {"1.txt.velmora-k1ll3d00", "1.txt.velmora-short", "2.txt.velmora-abcdefgh",
                           "1.txt.velmora-ABCDEFGH"}) {
    ASSERT_TRUE(MakeFile(dir.filePath(QString::fromLatin1(name)), kNew, 0600));
  }
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Open(path).ok());
  EXPECT_EQ(replacement.leftovers(), QStringList{dir.filePath("1.txt.velmora-k1ll3d00")});
}

// A link put in place of the temporary file while the result is written is
// neither followed nor renamed into the result's place.
TEST(SwappedTemporaryTest, IsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("1.txt");
  const QString other = dir.filePath("other.txt");
  ASSERT_TRUE(MakeFile(path, kOld, 0644));
  ASSERT_TRUE(MakeFile(other, kOld, 0644));
  FileReplacement replacement;
  ASSERT_TRUE(replacement.Open(path).ok());
  ASSERT_TRUE(replacement.Write(kNew, static_cast<qsizetype>(std::strlen(kNew))));
  const QStringList temporary = QDir(dir.path()).entryList({"1.txt.velmora-*"}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(temporary.size(), 1);
  const QByteArray name = Encoded(dir.filePath(temporary.front()));
  ASSERT_EQ(::unlink(name.constData()), 0);
  ASSERT_EQ(::symlink(Encoded(other).constData(), name.constData()), 0);
  const Expected<void> done = replacement.Commit();
  ASSERT_FALSE(done.ok());
  EXPECT_TRUE(done.message().contains(path)) << done.message().toStdString();
  EXPECT_EQ(Contents(path), kOld);
  EXPECT_EQ(Contents(other), kOld);
  EXPECT_TRUE(S_ISREG(Lstat(path).st_mode));
}

// A run ended by a signal while it writes: the old file stays, no temporary
// file stays beside it, and the process still ends by that signal.
class EndingSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, RemovesTheTemporaryFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("1.txt");
  ASSERT_TRUE(MakeFile(path, kOld, 0644));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(GetParam(), SIG_DFL);  // as a shell gives it, though this one may ignore it
    FileReplacement replacement;
    if (!replacement.Open(path).ok() || !replacement.Write(kNew, 4)) ::_exit(3);
    ::raise(GetParam());
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_EQ(Contents(path), kOld);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"1.txt"});
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Past the size limit of the process (ulimit -f) a write fails with the
// system's reason, as on a full disk, instead of the process being killed.
TEST(FileSizeLimitTest, IsAFailedWrite) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("1.txt");
  ASSERT_TRUE(MakeFile(path, kOld, 0644));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const struct rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    FileReplacement replacement;
    if (!replacement.Open(path).ok()) ::_exit(4);
    const QByteArray block(8192, 'x');
    if (replacement.Write(block.constData(), block.size())) ::_exit(5);
    const Expected<void> done = replacement.Commit();
    if (done.ok()) ::_exit(6);
    if (!done.message().contains(path) || !done.message().contains(u"File too large")) ::_exit(7);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Contents(path), kOld);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"1.txt"});
}

}  // namespace
}  // namespace velmora
