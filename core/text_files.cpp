#include "text_files.h"

#include "message_texts.h"

#include <utility>

namespace velmora {

Expected<QString> ReadLocalTextFile(const QString& path) { return ReadBoundedTextFile(path); }

QStringList SplitLines(QStringView text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(text.sliced(start, i - start).toString());
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.append(text.sliced(start).toString());
  return lines;
}

ResultFileWriter::ResultFileWriter(FileName name)
    : name_(std::move(name)), encoder_(QStringConverter::System) {}

ResultFileWriter::~ResultFileWriter() { Cancel(); }

Expected<void> ResultFileWriter::Open() {
  failed_ = false;
  used_ = 0;
  Expected<void> opened = file_.Open(name_);
  if (!opened) {
    buffer_.clear();
    return opened;
  }
  buffer_.resize(kBufferBytes);
  return {};
}

void ResultFileWriter::Write(QStringView text) {
  const QByteArray bytes = encoder_.encode(text);
  WriteEncoded(bytes);
}

void ResultFileWriter::WriteBeyondBuffer(QByteArrayView bytes) {
  if (!file_.isOpen() || failed_ || bytes.isEmpty()) return;
  Flush();
  const std::size_t count = static_cast<std::size_t>(bytes.size());
  if (count < buffer_.size()) {
    std::memcpy(buffer_.data(), bytes.data(), count);
    used_ = count;
    return;
  }
  // A block as large as the buffer goes to the file as it is.
  if (!file_.Write(bytes.data(), bytes.size())) failed_ = true;
}

void ResultFileWriter::Flush() {
  const std::size_t used = std::exchange(used_, 0);
  if (!file_.isOpen() || failed_ || used == 0) return;
  if (!file_.Write(buffer_.data(), static_cast<qsizetype>(used))) failed_ = true;
}

Expected<void> ResultFileWriter::Commit() {
  if (!file_.isOpen() && file_.state()) {
    return Failure{FileWriteFailureMessage(name_.shown(), QStringLiteral("the file was not opened"))};
  }
  Flush();
  Expected<void> committed = file_.Commit();
  buffer_.clear();
  used_ = 0;
  return committed;
}

void ResultFileWriter::Cancel() {
  file_.Cancel();
  buffer_.clear();
  used_ = 0;
}

}  // namespace velmora
