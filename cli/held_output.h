#pragma once

// Standard output held back until the run has succeeded, so that a refused
// run prints nothing: in memory while it is small, then in a temporary file,
// so that a search with millions of listed lines does not fill the memory.
// A run whose inputs are all checked may instead stream it: from then on
// the lines go to standard output as they come, in blocks that a thread of
// their own writes while the run goes on.

#include "expected.h"
#include "file_replacement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <cstdio>
#include <memory>

namespace velmora::cli {

class HeldOutput {
 public:
  static constexpr qsizetype kDefaultMemoryLimit = qsizetype{16} << 20;

  explicit HeldOutput(qsizetype memoryLimit = kDefaultMemoryLimit);
  // Writes the streamed blocks still on their way.
  ~HeldOutput();
  HeldOutput(HeldOutput&&) noexcept;
  HeldOutput& operator=(HeldOutput&&) noexcept;

  // One line as UTF-8 with an LF; a CR LF at its end is dropped.
  void AddLine(QStringView line);
  // The same for a line already in UTF-8.
  void AddUtf8Line(QByteArrayView line);
  // Lines already in UTF-8, each with its LF.
  void AddUtf8Lines(QByteArrayView lines);
  // The same, taking the bytes' storage when streaming, so that a large
  // block is not copied; lines is left empty.
  void TakeUtf8Lines(QByteArray& lines);

  // Writes what is held to the stream, and from now on every line soon
  // after it is added. A failed write becomes the state.
  Expected<void> Stream(std::FILE* stream);
  bool streaming() const { return stream_ != nullptr; }
  // When streaming, hands what is held to the writer now, short of a
  // block: lines that have waited long enough for a reader.
  void WriteHeld();

  // Fails when the temporary file could not be written, once the output
  // spilled, or when a streamed write failed (known a block or two after
  // the lines it wrote were added).
  const Expected<void>& state() const { return state_; }
  // The same once every streamed block on its way has been written.
  const Expected<void>& Settle();

  // Everything held, in order (when streaming, what the buffer holds); the
  // failure names the folder of the temporary file (which has no name of its
  // own) when it could not be written or read back.
  Expected<void> WriteTo(std::FILE* stream);

  // What a streamed run gathers before it writes.
  static constexpr qsizetype kStreamBuffer = qsizetype{256} << 10;

 private:
  qsizetype memoryLimit_;
  QByteArray memory_;
  std::unique_ptr<SpoolFile> spill_;  // held by pointer, so an outcome can move
  Expected<void> state_;
  std::FILE* stream_ = nullptr;  // streaming to it
  class BlockWriter;
  std::unique_ptr<BlockWriter> writer_;  // the thread that writes the streamed blocks
  void Spill();
  void Grew();
};

}  // namespace velmora::cli
