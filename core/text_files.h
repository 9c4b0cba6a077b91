#pragma once

// Text files as the program keeps them: read in bounded memory, encoded
// with the system's locale encoding, and result files replaced whole or not
// at all.

#include "byte_copy.h"
#include "expected.h"
#include "file_replacement.h"
#include "text_reading.h"

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <vector>

namespace velmora {

// The whole file ("-": standard input), decoded by its byte order mark or
// with the system's locale encoding, within the limits of text_reading.h.
// The failure names the path and the reason.
Expected<QString> ReadLocalTextFile(const QString& path);

// CR LF, a lone CR and a lone LF each end a line; a line end after the last
// line adds no further line; an empty text has no line.
QStringList SplitLines(QStringView text);

// Writes a result file through a temporary file in the same folder and puts
// it in place of the old one only at Commit, so a run that fails or is dropped
// leaves the earlier file whole. Writes gather in one buffer of its own, so
// callers write line by line and need no buffer in front of it. What the
// path may name is as FileReplacement says ("-" is standard output).
class ResultFileWriter {
 public:
  // Large enough that the writes of a search with millions of fits cost
  // little beside building its lines: the dense search benchmark runs a
  // fifth faster with it than with 64 KiB.
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 18;

  explicit ResultFileWriter(FileName name);
  ~ResultFileWriter();  // an uncommitted file is thrown away
  ResultFileWriter(const ResultFileWriter&) = delete;
  ResultFileWriter& operator=(const ResultFileWriter&) = delete;

  // Opens the temporary file; the failure names the path and the reason.
  Expected<void> Open();
  // Appends text encoded in the system's locale encoding. A failed write is
  // remembered and reported by Commit; failed() tells it at once, so that a
  // long run can stop at the first one.
  void Write(QStringView text);
  // Appends bytes already in the system's locale encoding (a search that
  // builds its lines from pieces encoded once). Inline, as a search may
  // write millions of short lines.
  void WriteEncoded(QByteArrayView bytes) {
    const std::size_t count = static_cast<std::size_t>(bytes.size());
    if (count != 0 && count <= buffer_.size() - used_) {
      CopyShortBytes(buffer_.data() + used_, bytes.data(), count);
      used_ += count;
      return;
    }
    WriteBeyondBuffer(bytes);
  }
  // Replaces the old file with what was written.
  Expected<void> Commit();
  // Drops what was written; the old file stays.
  void Cancel();

  // As messages name it.
  const QString& path() const { return name_.shown(); }
  // As FileReplacement::leftovers.
  const QStringList& leftovers() const { return file_.leftovers(); }
  bool failed() const { return failed_; }
  // Bytes handed over so far, buffered ones included.
  qint64 size() const { return file_.size() + static_cast<qint64>(used_); }

 private:
  FileName name_;
  FileReplacement file_;
  QStringEncoder encoder_;
  std::vector<char> buffer_;  // sized while a file is open, empty otherwise
  std::size_t used_ = 0;
  bool failed_ = false;
  void WriteBeyondBuffer(QByteArrayView bytes);
  void Flush();
};

}  // namespace velmora
