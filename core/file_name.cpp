#include "file_name.h"

#include "message_texts.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

constexpr QStringView kOpenedPrefix = u"/proc/self/fd/";

// The descriptors that OpenedInputName keeps open, with the names as given
// shown: filled while the command line is read, looked up by the readers of
// every thread.
struct OpenedInputs {
  QMutex mutex;
  std::map<int, QString> shown;
  int missing = 0;  // the last key below 0 given to a name of no file
};

OpenedInputs& Opened() {
  static OpenedInputs opened;
  return opened;
}

QString OpenedName(int fd) { return kOpenedPrefix.toString() + QString::number(fd); }

Failure NoNameRefusal() {
  return Failure{QStringLiteral("the file name is not valid text in the system's encoding, so it cannot be used as "
                                "given; rename the file"),
                 FailureKind::kRefused};
}

#ifdef O_PATH
// The place of a file, kept while the process runs: a batch of thousands of
// such names may pass the usual soft limit of descriptors (1,024), which is
// then raised as far as the system allows.
int OpenPlace(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
  if (fd >= 0 || errno != EMFILE) return fd;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) {
    errno = EMFILE;
    return -1;
  }
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    errno = EMFILE;
    return -1;
  }
  return ::open(path.constData(), O_PATH | O_CLOEXEC);
}
#endif

}  // namespace

bool IsTextFileName(QByteArrayView bytes) {
  const QByteArray given = bytes.toByteArray();
  return QFile::encodeName(QFile::decodeName(given)) == given;
}

FileName::FileName(const QString& path) : bytes_(QFile::encodeName(path)), shown_(path) {}

FileName FileName::FromBytes(QByteArray bytes) {
  FileName name;
  name.shown_ = QFile::decodeName(bytes);
  name.bytes_ = std::move(bytes);
  return name;
}

Expected<QString> OpenedInputName(const FileName& name) {
#ifndef O_PATH
  Q_UNUSED(name);
  return NoNameRefusal();
#else
  OpenedInputs& inputs = Opened();
  // Only a place is opened (O_PATH), not the file: no device acts, no FIFO
  // waits, no permission is asked. The reader then opens it by the name of
  // the descriptor, which leads to the same file, with every check of its
  // own (a regular file, opened without waiting, the system's reason).
  const int fd = OpenPlace(name.bytes());
  if (fd < 0) {
    const int error = errno;
    // A name of no descriptor, which no file ever has: its reader says that
    // the file does not exist, as for any other name, among other files.
    if (error == ENOENT) {
      const QMutexLocker lock(&inputs.mutex);
      inputs.shown[--inputs.missing] = name.shown();
      return OpenedName(inputs.missing);
    }
    return Failure{FileReadFailureMessage(name.shown(), SystemErrorText(error)), FailureKind::kInputOutput};
  }
  // The name must lead to the descriptor's own file; a system without
  // /proc/self/fd (or with another file system there) gives no such name.
  struct stat byName {};
  struct stat byDescriptor {};
  if (::stat(QFile::encodeName(OpenedName(fd)).constData(), &byName) != 0 || ::fstat(fd, &byDescriptor) != 0 ||
      byName.st_dev != byDescriptor.st_dev || byName.st_ino != byDescriptor.st_ino) {
    ::close(fd);
    return NoNameRefusal();
  }
  const QMutexLocker lock(&inputs.mutex);
  inputs.shown[fd] = name.shown();
  return OpenedName(fd);
#endif
}

Expected<QString> InputPath(const QByteArray& bytes) {
  if (IsTextFileName(bytes)) return QFile::decodeName(bytes);
  return OpenedInputName(FileName::FromBytes(bytes));
}

Expected<QString> InputPath(const QUrl& url) {
  const QString plain = url.toLocalFile();
  if (!url.host().isEmpty()) return plain;  // a share's //host/path, as toLocalFile() gives it
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (IsTextFileName(bytes)) return plain;
  return OpenedInputName(FileName::FromBytes(bytes));
}

QString ShownFileName(const QString& path) {
  if (!path.startsWith(kOpenedPrefix)) return path;
  bool number = false;
  const int fd = QStringView(path).sliced(kOpenedPrefix.size()).toInt(&number);
  if (!number || path != OpenedName(fd)) return path;
  OpenedInputs& inputs = Opened();
  const QMutexLocker lock(&inputs.mutex);
  const auto found = inputs.shown.find(fd);
  return found == inputs.shown.end() ? path : found->second;
}

}  // namespace velmora
