#include "file_replacement.h"

#include "message_texts.h"
#include "posix_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sendfile.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace velmora {
namespace {

// The kernel's own bound on links followed in one lookup.
constexpr int kMostLinks = 40;
constexpr qsizetype kCopyBlock = qsizetype{1} << 20;

QString Shown(const QByteArray& path) { return QFile::decodeName(path); }

Failure Refusal(const QString& path, const QString& what) {
  return Failure{QStringLiteral("The result file %1 %2. Only a regular file, or a new one, is replaced by a "
                                "result; give - to write the result to standard output.")
                     .arg(path, what),
                 FailureKind::kRefused};
}

Failure WriteFailure(const QString& path, int error) {
  return Failure{FileWriteFailureMessage(path, SystemErrorText(error)), FailureKind::kInputOutput};
}

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

// A link in /proc (as /dev/stdout leads to /proc/self/fd/1) names a file the
// process already has open, not a place in a folder: replacing what it
// points to would take the file away from under that stream.
bool IsProcessLink(const QByteArray& linkPath) {
#ifdef __linux__
  struct statfs fs {};
  if (statfs(FolderOf(linkPath).constData(), &fs) != 0) return false;
  return fs.f_type == PROC_SUPER_MAGIC;
#else
  Q_UNUSED(linkPath);
  return false;
#endif
}

bool SameFile(const struct stat& a, int descriptor) {
  struct stat b {};
  if (fstat(descriptor, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---- The temporary files of the process, for the signals that end it

// A signal that ends the process (a stop from the terminal, a kill, a lost
// terminal) would leave the temporary files of unfinished results behind:
// the handler removes them, then ends the process as the signal would have.
// Only what is safe in a handler is done there: unlink, signal and raise on
// names kept in fixed buffers, each published by an atomic flag.
constexpr int kMostOpenReplacements = 16;
constexpr std::size_t kMostPathBytes = 4096;
struct TemporarySlot {
  std::atomic<bool> used{false};   // taken by a replacement
  std::atomic<bool> named{false};  // the path is complete and the file exists
  char path[kMostPathBytes];
};
TemporarySlot gTemporaries[kMostOpenReplacements];
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

extern "C" void RemoveTemporariesAndEnd(int signal) {
  const int saved = errno;
  for (TemporarySlot& slot : gTemporaries) {
    if (slot.named.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
  errno = saved;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// At each result opened: the ending signals that have their default action
// get the handler (one that is ignored, as under nohup, stays ignored, and
// one the program handles itself keeps its handler), and a file grown past
// the size limit (ulimit -f) is a failed write, with its message, rather
// than a process killed without a word.
void InstallSignalHandlers() {
  for (const int signal : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

// A slot for the temporary file at path, named for the handler once the
// file is there; -1 when every slot is taken or the path is too long for
// one (the file is then only removed by the run itself).
int KeepTemporary(const QByteArray& path) {
  if (path.size() + 1 > static_cast<qsizetype>(kMostPathBytes)) return -1;
  for (int i = 0; i < kMostOpenReplacements; ++i) {
    bool free = false;
    if (!gTemporaries[i].used.compare_exchange_strong(free, true)) continue;
    std::memcpy(gTemporaries[i].path, path.constData(), static_cast<std::size_t>(path.size()) + 1);
    return i;
  }
  return -1;
}

void ForgetTemporary(int& slot) {
  if (slot < 0) return;
  gTemporaries[slot].named.store(false, std::memory_order_release);
  gTemporaries[slot].used.store(false, std::memory_order_release);
  slot = -1;
}

QByteArray RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray suffix(8, '0');
  for (char& c : suffix) c = kLetters[QRandomGenerator::global()->bounded(36)];
  return suffix;
}

// The temporary files of other runs of this result in the folder: left by
// runs that were killed (kill -9 leaves no chance to remove them), or still
// being written by runs at work now.
QStringList FindLeftovers(const QByteArray& folder, const QByteArray& prefix, const QByteArray& own) {
  QStringList found;
  DIR* listing = ::opendir(folder.constData());
  if (!listing) return found;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray name(entry->d_name);
    if (name.size() != prefix.size() + 8 || !name.startsWith(prefix) || name == own) continue;
    const QByteArray letters = name.mid(prefix.size());
    if (!std::all_of(letters.begin(), letters.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
      continue;
    struct stat st {};
    if (::fstatat(::dirfd(listing), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    found.append(Shown(folder == "." ? name : folder + '/' + name));
  }
  ::closedir(listing);
  found.sort();
  return found;
}

}  // namespace

QByteArray TemporaryNamePrefix(const QByteArray& base, const QByteArray& folder) {
  static constexpr char kMark[] = ".velmora-";
  const long most = ::pathconf(folder.constData(), _PC_NAME_MAX);
  const qsizetype limit = most > 0 ? static_cast<qsizetype>(most) : 255;
  // The mark and the eight letters after it always fit; the name gives way.
  qsizetype keep = std::min(base.size(), limit - static_cast<qsizetype>(sizeof(kMark) - 1) - 8);
  // Cut between characters, not inside one of UTF-8.
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return base.left(std::max<qsizetype>(keep, 0)) + kMark;
}

// ---- SpoolFile

SpoolFile::~SpoolFile() { Close(); }

void SpoolFile::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  size_ = 0;
  state_ = {};
}

Expected<void> SpoolFile::Open(const QString& folder) {
  Close();
  folder_ = folder.isEmpty() ? QDir::tempPath() : folder;
  const QByteArray encoded = QFile::encodeName(folder_);
  int error = 0;
#ifdef O_TMPFILE
  fd_ = ::open(encoded.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  error = errno;
#endif
  if (fd_ < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    QByteArray name = encoded + "/velmora-spool-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) {
      ::unlink(name.constData());
    } else if (error == 0 || error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
      error = errno;
    }
  }
  if (fd_ < 0) {
    state_ = Failure{QStringLiteral("Cannot hold the output in a temporary file in the folder %1: %2")
                         .arg(QDir::toNativeSeparators(folder_), SystemErrorText(error)),
                     FailureKind::kInputOutput};
    return state_;
  }
  return {};
}

bool SpoolFile::Write(const char* data, qsizetype size) {
  if (fd_ < 0 || !state_) return false;
  if (const int error = WriteAll(fd_, data, size)) {
    state_ = Failure{QStringLiteral("Cannot hold the output in a temporary file in the folder %1: %2")
                         .arg(QDir::toNativeSeparators(folder_), SystemErrorText(error)),
                     FailureKind::kInputOutput};
    return false;
  }
  size_ += size;
  return true;
}

Expected<void> SpoolFile::CopyTo(int descriptor, const QString& where) {
  if (!state_) return state_;
  if (fd_ < 0) return {};
  const auto readFailure = [this](int error) {
    return Failure{QStringLiteral("Cannot read back the output held in a temporary file in the folder %1: %2")
                       .arg(QDir::toNativeSeparators(folder_), SystemErrorText(error)),
                   FailureKind::kInputOutput};
  };
  // Within the system first: the held bytes go from page to page without a
  // pass through this process. Where the output takes no such copy (a file
  // opened to append, an old system), the loop below reads and writes.
  off_t offset = 0;
  while (offset < size_) {
    const ssize_t n = ::sendfile(descriptor, fd_, &offset, static_cast<std::size_t>(std::min<qint64>(size_ - offset, qint64{1} << 30)));
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      return Failure{QStringLiteral("Cannot write to %1: %2").arg(where, SystemErrorText(errno)),
                     FailureKind::kInputOutput};
    }
    break;
  }
  if (offset >= size_) return {};
  if (::lseek(fd_, offset, SEEK_SET) < 0) return readFailure(errno);
  QByteArray block(kCopyBlock, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::read(fd_, block.data(), static_cast<std::size_t>(block.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return readFailure(errno);
    }
    if (n == 0) break;
    if (const int error = WriteAll(descriptor, block.constData(), n)) {
      return Failure{QStringLiteral("Cannot write to %1: %2").arg(where, SystemErrorText(error)),
                     FailureKind::kInputOutput};
    }
  }
  return {};
}

// ---- Resolving the path

Expected<ReplacementTarget> ResolveReplacementTarget(const FileName& name) {
  const QString& path = name.shown();
  ReplacementTarget target;
  target.path = path;
  if (name.bytes() == "-") {
    target.standardOutput = true;
    return target;
  }
  QByteArray current = name.bytes();
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(current.constData(), &st) != 0) {
      const int error = errno;
      if (error == ENOENT && links == 0) break;  // a new file; its folder is checked when it is created
      if (error == ENOENT) {
        return Refusal(path, QStringLiteral("is a symbolic link to %1, which does not exist; a link is followed "
                                            "only to an existing file")
                                 .arg(Shown(current)));
      }
      if (error == ELOOP) return Refusal(path, QStringLiteral("lies behind symbolic links that lead round in a loop"));
      return WriteFailure(path, error);
    }
    if (S_ISLNK(st.st_mode)) {
      if (links == kMostLinks) return Refusal(path, QStringLiteral("is a symbolic link that leads round in a loop"));
      if (IsProcessLink(current)) {
        return Refusal(path, QStringLiteral("names a stream that the program has open (such as standard "
                                            "output), not a file"));
      }
      QByteArray link(static_cast<qsizetype>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      const ssize_t n = ::readlink(current.constData(), link.data(), static_cast<std::size_t>(link.size()));
      if (n < 0) return WriteFailure(path, errno);
      link.truncate(n);
      current = link.startsWith('/') || !current.contains('/') ? link : FolderOf(current) + '/' + link;
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      const QString what = current == name.bytes()
                               ? QStringLiteral("is %1").arg(FileKindText(st.st_mode))
                               : QStringLiteral("leads to %1, which is %2").arg(Shown(current), FileKindText(st.st_mode));
      return Refusal(path, what);
    }
    // Replacing the file that standard output or error is written to would
    // leave those lines in a file that no longer has a name.
    if (SameFile(st, STDOUT_FILENO) || SameFile(st, STDERR_FILENO)) {
      return Refusal(path, QStringLiteral("is the file that standard output or standard error is written to"));
    }
    // Only what the process could write in place is replaced: a read-only
    // file stays read-only for a result too.
    if (::faccessat(AT_FDCWD, current.constData(), W_OK, AT_EACCESS) != 0) return WriteFailure(path, errno);
    target.exists = true;
    target.mode = st.st_mode;
    target.owner = st.st_uid;
    target.group = st.st_gid;
    break;
  }
  target.finalPath = current;
  return target;
}

// ---- FileReplacement

FileReplacement::~FileReplacement() { Cancel(); }

Expected<void> FileReplacement::Open(const FileName& name) {
  const QString& path = name.shown();
  Cancel();
  state_ = {};
  size_ = 0;
  leftovers_.clear();
  auto target = ResolveReplacementTarget(name);
  if (!target) return target.failure();
  target_ = std::move(*target);
  if (target_.standardOutput) return spool_.Open();

  // A visible name beside the final file: a run that fills the disk shows
  // where the space goes, and the rename stays within one file system.
  const QByteArray base = target_.finalPath.mid(target_.finalPath.lastIndexOf('/') + 1);
  const QByteArray folder = FolderOf(target_.finalPath);
  // A new file gets the usual permissions less the umask; an existing one
  // is kept private until its own permissions are given at Commit.
  const mode_t mode = target_.exists ? 0600 : 0666;
  InstallSignalHandlers();
  const QByteArray prefix = TemporaryNamePrefix(base, folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath_ = folder + '/' + prefix + RandomSuffix();
    // The handler learns the name only once the file is this run's: a name
    // that another run holds is never removed.
    slot_ = KeepTemporary(temporaryPath_);
    fd_ = ::open(temporaryPath_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd_ < 0)
      ForgetTemporary(slot_);
    else if (slot_ >= 0)
      gTemporaries[slot_].named.store(true, std::memory_order_release);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temporaryPath_.clear();
    return WriteFailure(path, error);
  }
  leftovers_ = FindLeftovers(folder, prefix, temporaryPath_.mid(temporaryPath_.lastIndexOf('/') + 1));
  return {};
}

void FileReplacement::Fail(int error) {
  if (state_) state_ = WriteFailure(target_.path, error);
}

bool FileReplacement::Write(const char* data, qsizetype size) {
  if (!state_) return false;
  if (target_.standardOutput) {
    if (!spool_.Write(data, size)) {
      state_ = spool_.state();
      return false;
    }
    return true;
  }
  if (fd_ < 0) return false;
  if (const int error = WriteAll(fd_, data, size)) {
    Fail(error);
    return false;
  }
  size_ += size;
  return true;
}

qint64 FileReplacement::size() const { return target_.standardOutput ? spool_.size() : size_; }

Expected<void> FileReplacement::Commit() {
  if (!state_) {
    const Failure failure = state_.failure();
    Cancel();
    return failure;
  }
  if (target_.standardOutput) {
    if (!spool_.isOpen()) return Failure{QStringLiteral("Standard output was not opened for the result.")};
    auto failure = spool_.CopyTo(STDOUT_FILENO, QStringLiteral("standard output"));
    spool_.Close();
    return failure;
  }
  if (fd_ < 0) return WriteFailure(target_.path, EBADF);

  const auto fail = [this](int error) {
    Fail(error);
    const Failure failure = state_.failure();
    Cancel();
    return failure;
  };
  if (target_.exists) {
    // The owner first: a change of owner clears set-id bits, and the
    // permissions are set after it. A process that may not give the file
    // away keeps it as its own.
    if (::fchown(fd_, target_.owner, target_.group) != 0 && errno == EPERM) {
      (void)::fchown(fd_, static_cast<uid_t>(-1), target_.group);
    }
    // A result is data: the set-id bits are not carried over.
    if (::fchmod(fd_, target_.mode & 0777) != 0) return fail(errno);
  }
  if (::fdatasync(fd_) != 0) return fail(errno);
  // The name must still lead to the file written: what was put in its place
  // (a link to another file) is not renamed into the result's place, nor
  // removed, as it is not this run's.
  struct stat written {};
  struct stat named {};
  if (::fstat(fd_, &written) != 0) return fail(errno);
  if (::lstat(temporaryPath_.constData(), &named) != 0 || named.st_dev != written.st_dev ||
      named.st_ino != written.st_ino) {
    ForgetTemporary(slot_);
    temporaryPath_.clear();
    const Failure failure{
        QStringLiteral("The result file %1 was not replaced: its temporary file was moved or replaced while the "
                       "result was written.")
            .arg(target_.path),
        FailureKind::kInputOutput};
    Cancel();
    return failure;
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return fail(errno);

  // What was checked at Open must still hold: a folder, device or link put
  // in the file's place meanwhile is not replaced.
  struct stat st {};
  if (::lstat(target_.finalPath.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const Failure failure = Refusal(target_.path, QStringLiteral("was changed into %1 while the result was written")
                                                      .arg(FileKindText(st.st_mode)));
    Cancel();
    return failure;
  }
  if (::rename(temporaryPath_.constData(), target_.finalPath.constData()) != 0) return fail(errno);
  ForgetTemporary(slot_);
  temporaryPath_.clear();
  // The rename itself reaches the disk with its folder.
  const int folder = ::open(FolderOf(target_.finalPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return {};
}

void FileReplacement::Cancel() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporaryPath_.isEmpty()) {
    ::unlink(temporaryPath_.constData());
    ForgetTemporary(slot_);
    temporaryPath_.clear();
  }
  spool_.Close();
}

Expected<void> WriteWholeFile(const FileName& name, QByteArrayView bytes) {
  FileReplacement file;
  if (auto opened = file.Open(name); !opened) return opened;
  if (!file.Write(bytes.data(), bytes.size())) return file.state();
  return file.Commit();
}

}  // namespace velmora
