#pragma once

// Reading text files in bounded memory: line by line, with a limit on the
// length of a line and on the bytes read, so that a runaway file (a single
// line of a gigabyte, /dev/zero, an endless pipe) is refused with a message
// instead of taking all memory.
//
// Encodings: a text with a byte order mark is read as UTF-8, UTF-16 LE or
// UTF-16 BE by its mark (what a desktop editor saves); a text without one in
// the system's locale encoding. A text without a mark that holds NUL bytes
// is not such a text and is refused.

#include "expected.h"
#include "file_name.h"

#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <memory>
#include <optional>

namespace velmora {

// The longest line read, in characters: far above any line of a table or a
// spectrum, far below what could exhaust memory.
inline constexpr qsizetype kMostLineCharacters = qsizetype{1} << 20;
// The most bytes read of a text that is held whole (a species table, a
// spectrum text).
inline constexpr qint64 kMostWholeTextBytes = qint64{64} << 20;

struct TextLimits {
  qsizetype mostLineCharacters = kMostLineCharacters;
  qint64 mostBytes = kMostWholeTextBytes;  // 0: no limit (a text read line by line)
};

// Where the bytes come from: a file, standard input, or (in tests) a
// generator of endless or huge input.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into data: the count read, 0 at the end, or -1 with
  // the system's error number in *error.
  virtual qint64 Read(char* data, qint64 size, int* error) = 0;
};

// The name of a path in messages: "standard input" for "-", the name as
// given for an input opened by its bytes (file_name.h).
QString TextSourceName(const QString& path);

// Refuses a path that names a FIFO, device, socket or folder, without
// opening it, naming the path and what it is; "-", a regular file and a
// path that names nothing (its reader says so) pass.
Expected<void> RefuseNonRegularFile(const QString& path);

// Opens the regular file at path for reading, with a descriptor of its
// own: looked at first (opening a device may act on it), then opened
// without waiting (a FIFO swapped in meanwhile) and checked again as opened.
// The failure names the path and what it is, or the system's reason.
Expected<int> OpenRegularFile(const FileName& name);

// "-" is standard input; any other path must name a regular file (a
// symbolic link to one is fine). A FIFO, device, socket or folder is refused
// without being waited on, naming the path and what it is.
Expected<std::unique_ptr<ByteSource>> OpenTextSource(const QString& path);

// The lines of a text, each without its line end. CR LF, a lone CR and a
// lone LF each end a line; a line end after the last line adds no line.
class TextLineReader {
 public:
  // name: the file as messages name it.
  TextLineReader(ByteSource& source, QString name, TextLimits limits = {});

  // The next line, or nothing at the end. Fails, naming the file (and the
  // line with at most 100 characters of it), on a read error, a line or a
  // text beyond the limits, or NUL bytes in a text without a byte order mark.
  Expected<std::optional<QString>> Next();
  // The end of the line last given: "\r\n", "\n", "\r", or empty for a last
  // line without one.
  QStringView lineEnd() const { return lineEnd_; }
  // The number of the line last given, from 1.
  qint64 lineNumber() const { return lineNumber_; }
  // Everything not given yet, line ends as they are, with the same checks;
  // much faster than line by line for a text that is held whole.
  Expected<QString> Rest();

 private:
  ByteSource& source_;
  QString name_;
  TextLimits limits_;
  std::optional<QStringDecoder> decoder_;
  bool checkNul_ = false;
  bool atEnd_ = false;
  qint64 bytesRead_ = 0;
  QByteArray head_;      // bytes kept until the byte order mark is known
  QString pending_;      // decoded, not yet given
  qsizetype start_ = 0;  // of the next line in pending_
  qsizetype scanned_ = 0;  // pending_ holds no line end before this
  QStringView lineEnd_;
  qint64 lineNumber_ = 0;
  Expected<void> Fill();
  Failure LongLine() const;
  Expected<void> Decode(QByteArrayView bytes);
};

// The whole text of a file ("-": standard input), line ends as they are,
// within the limits.
Expected<QString> ReadBoundedText(ByteSource& source, const QString& name, const TextLimits& limits = {});
Expected<QString> ReadBoundedTextFile(const QString& path, const TextLimits& limits = {});

}  // namespace velmora
