#include "text_reading.h"

#include "file_name.h"
#include "message_texts.h"
#include "posix_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

constexpr qint64 kChunkBytes = qint64{1} << 16;

class DescriptorSource : public ByteSource {
 public:
  DescriptorSource(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~DescriptorSource() override {
    if (owned_) ::close(fd_);
  }
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;

  qint64 Read(char* data, qint64 size, int* error) override {
    for (;;) {
      const ssize_t n = ::read(fd_, data, static_cast<std::size_t>(size));
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      *error = errno;
      return -1;
    }
  }

 private:
  int fd_;
  bool owned_;
};

// "The file x.txt" or "Standard input", to begin a sentence.
QString Subject(const QString& name) {
  return name == TextSourceName(QStringLiteral("-")) ? QStringLiteral("Standard input")
                                                     : QStringLiteral("The file %1").arg(name);
}

Failure ReadFailure(const QString& name, const QString& reason) {
  return Failure{FileReadFailureMessage(name, reason), FailureKind::kInputOutput};
}

}  // namespace

QString TextSourceName(const QString& path) {
  return path == u"-" ? QStringLiteral("standard input") : ShownFileName(path);
}

Failure NotRegularFailure(const QString& path, mode_t mode) {
  return Failure{FileReadFailureMessage(path, QStringLiteral("it is %1, not a regular file").arg(FileKindText(mode))),
                 FailureKind::kRefused};
}

Expected<void> RefuseNonRegularFile(const QString& path) {
  if (path == u"-") return {};
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return NotRegularFailure(path, st.st_mode);
  }
  return {};
}

Expected<int> OpenRegularFile(const FileName& name) {
  const QByteArray& encoded = name.bytes();
  const QString& path = name.shown();
  const auto notRegular = [&](mode_t mode) { return NotRegularFailure(path, mode); };
  // Looked at before it is opened: opening a FIFO waits for a writer, and
  // opening some devices acts on them.
  struct stat st {};
  if (::stat(encoded.constData(), &st) != 0) return ReadFailure(path, SystemErrorText(errno));
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
  const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return ReadFailure(path, SystemErrorText(errno));
  // It may have been swapped for something else since the look.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    const int error = errno;
    ::close(fd);
    return ReadFailure(path, SystemErrorText(error));
  }
  if (!S_ISREG(opened.st_mode)) {
    ::close(fd);
    return notRegular(opened.st_mode);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

Expected<std::unique_ptr<ByteSource>> OpenTextSource(const QString& path) {
  if (path == u"-") return std::unique_ptr<ByteSource>(std::make_unique<DescriptorSource>(STDIN_FILENO, false));
  const Expected<int> fd = OpenRegularFile(path);
  if (!fd) return fd.failure();
  return std::unique_ptr<ByteSource>(std::make_unique<DescriptorSource>(*fd, true));
}

TextLineReader::TextLineReader(ByteSource& source, QString name, TextLimits limits)
    : source_(source), name_(std::move(name)), limits_(limits) {}

Expected<void> TextLineReader::Decode(QByteArrayView bytes) {
  if (!decoder_) {
    head_.append(bytes);
    if (head_.size() < 3 && !atEnd_) return {};
    const auto starts = [this](const char* mark) { return head_.startsWith(mark); };
    qsizetype mark = 0;
    if (starts("\xEF\xBB\xBF")) {
      // A mark says UTF-8, and UTF-8 text holds no NUL byte either.
      decoder_.emplace(QStringConverter::Utf8);
      checkNul_ = true;
      mark = 3;
    } else if (starts("\xFF\xFE")) {
      decoder_.emplace(QStringConverter::Utf16LE);
      mark = 2;
    } else if (starts("\xFE\xFF")) {
      decoder_.emplace(QStringConverter::Utf16BE);
      mark = 2;
    } else {
      decoder_.emplace(QStringConverter::System);
      checkNul_ = true;
    }
    const QByteArray head = std::exchange(head_, QByteArray()).mid(mark);
    return Decode(head);
  }
  if (checkNul_ && bytes.contains('\0')) {
    return Failure{QStringLiteral("%1 is not UTF-8 text: it holds NUL bytes (a UTF-16 text needs its byte order mark).")
                       .arg(Subject(name_)),
                   FailureKind::kInvalidInput};
  }
  pending_ += decoder_->decode(bytes);
  return {};
}

Expected<void> TextLineReader::Fill() {
  // What was given is dropped now and then, so the text held stays about
  // one line long.
  if (start_ >= kChunkBytes && start_ * 2 >= pending_.size()) {
    pending_.remove(0, start_);
    scanned_ -= start_;
    start_ = 0;
  }
  qint64 want = kChunkBytes;
  if (limits_.mostBytes > 0) want = std::min(want, limits_.mostBytes + 1 - bytesRead_);
  QByteArray chunk(static_cast<qsizetype>(want), Qt::Uninitialized);
  int error = 0;
  const qint64 n = source_.Read(chunk.data(), want, &error);
  if (n < 0) return ReadFailure(name_, SystemErrorText(error));
  if (n == 0) {
    atEnd_ = true;
    return Decode(QByteArrayView());
  }
  bytesRead_ += n;
  if (limits_.mostBytes > 0 && bytesRead_ > limits_.mostBytes) {
    return Failure{QStringLiteral("%1 is larger than %2, the most that is read of such a text.")
                       .arg(Subject(name_), ByteSizeText(limits_.mostBytes)),
                   FailureKind::kRefused};
  }
  return Decode(QByteArrayView(chunk.constData(), n));
}

Failure TextLineReader::LongLine() const {
  const qsizetype quoted = std::min(pending_.size() - start_, kMostQuotedCharacters + 1);
  return Failure{QStringLiteral("%1, line %2 is longer than %3 characters, the most that a line may hold: \"%4\"")
                     .arg(name_)
                     .arg(lineNumber_ + 1)
                     .arg(limits_.mostLineCharacters)
                     .arg(Excerpt(QStringView(pending_).sliced(start_, quoted))),
                 FailureKind::kRefused};
}

Expected<std::optional<QString>> TextLineReader::Next() {
  for (;;) {
    const qsizetype n = pending_.size();
    qsizetype i = scanned_;
    while (i < n && pending_[i] != u'\n' && pending_[i] != u'\r') ++i;
    // A CR at the end of what was decoded may be the first half of CR LF.
    const bool decided = i < n && !(pending_[i] == u'\r' && i + 1 == n && !atEnd_);
    scanned_ = i;
    if (scanned_ - start_ > limits_.mostLineCharacters) return LongLine();
    if (decided) {
      const bool crLf = pending_[i] == u'\r' && i + 1 < n && pending_[i + 1] == u'\n';
      lineEnd_ = crLf ? QStringView(u"\r\n") : pending_[i] == u'\n' ? QStringView(u"\n") : QStringView(u"\r");
      QString line = pending_.mid(start_, i - start_);
      start_ = i + lineEnd_.size();
      scanned_ = start_;
      ++lineNumber_;
      return std::optional<QString>(std::move(line));
    }
    if (atEnd_) {
      if (start_ == n) return std::optional<QString>();
      QString line = pending_.mid(start_);
      start_ = scanned_ = n;
      lineEnd_ = QStringView();
      ++lineNumber_;
      return std::optional<QString>(std::move(line));
    }
    if (Expected<void> filled = Fill(); !filled) return filled.failure();
  }
}

Expected<QString> TextLineReader::Rest() {
  QString text;
  // Next leaves no CR whose LF is still to come.
  bool afterCr = false;
  for (;;) {
    const qsizetype n = pending_.size();
    for (qsizetype i = scanned_; i < n; ++i) {
      const QChar c = pending_[i];
      if (c != u'\n' && c != u'\r') {
        afterCr = false;
        continue;
      }
      const bool secondHalf = c == u'\n' && afterCr;
      afterCr = c == u'\r';
      if (secondHalf) {
        start_ = i + 1;
        continue;
      }
      if (i - start_ > limits_.mostLineCharacters) {
        scanned_ = i;
        return LongLine();
      }
      ++lineNumber_;
      start_ = i + 1;
    }
    scanned_ = n;
    if (scanned_ - start_ > limits_.mostLineCharacters) return LongLine();
    if (atEnd_) {
      if (start_ < n) ++lineNumber_;
      text += pending_;
      pending_.clear();
      start_ = scanned_ = 0;
      return text;
    }
    // The complete lines move to the text; the line begun stays, for the
    // message should it grow too long.
    text += QStringView(pending_).first(start_);
    pending_.remove(0, start_);
    scanned_ -= start_;
    start_ = 0;
    if (Expected<void> filled = Fill(); !filled) return filled.failure();
  }
}

Expected<QString> ReadBoundedText(ByteSource& source, const QString& name, const TextLimits& limits) {
  return TextLineReader(source, name, limits).Rest();
}

Expected<QString> ReadBoundedTextFile(const QString& path, const TextLimits& limits) {
  auto source = OpenTextSource(path);
  if (!source) return source.failure();
  return ReadBoundedText(**source, TextSourceName(path), limits);
}

}  // namespace velmora
