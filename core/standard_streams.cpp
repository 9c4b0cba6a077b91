#include "standard_streams.h"

#include "message_texts.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

bool KeepStandardDescriptorsTaken() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // open gives the lowest free descriptor: the closed one.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened < 0) return false;
    if (opened != descriptor) {
      const bool moved = ::dup2(opened, descriptor) == descriptor;
      ::close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

QString StandardOutputFailureMessage(int error) {
  return QStringLiteral("Cannot write to standard output: %1").arg(SystemErrorText(error));
}

Expected<void> WriteStandardOutput(std::FILE* stream, QByteArrayView bytes) {
  errno = 0;
  const std::size_t size = static_cast<std::size_t>(bytes.size());
  if ((size != 0 && std::fwrite(bytes.data(), 1, size, stream) != size) || std::fflush(stream) != 0) {
    return Failure{StandardOutputFailureMessage(errno != 0 ? errno : EIO), FailureKind::kInputOutput};
  }
  return {};
}

Expected<void> FinishStandardOutput(std::FILE* stream, bool close) {
  errno = 0;
  int error = std::fflush(stream) != 0 ? errno : 0;
  // A write that failed earlier and was not looked at leaves its mark.
  if (error == 0 && std::ferror(stream)) error = EIO;
  if (close && std::fclose(stream) != 0 && error == 0) error = errno;
  if (error != 0) return Failure{StandardOutputFailureMessage(error), FailureKind::kInputOutput};
  return {};
}

}  // namespace velmora
