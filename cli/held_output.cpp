#include "held_output.h"

#include "standard_streams.h"

#include <utility>

namespace velmora::cli {

void HeldOutput::AddLine(QStringView line) {
  if (!state_) return;
  if (line.endsWith(u"\r\n")) line.chop(2);
  memory_ += line.toUtf8();
  memory_ += '\n';
  Grew();
}

void HeldOutput::AddUtf8Line(QByteArrayView line) {
  if (!state_) return;
  const qsizetype size = line.size();
  if (size >= 2 && line[size - 2] == '\r' && line[size - 1] == '\n') line.chop(2);
  memory_.append(line);
  memory_.append('\n');
  Grew();
}

void HeldOutput::AddUtf8Lines(QByteArrayView lines) {
  if (!state_) return;
  if (stream_ && memory_.size() + lines.size() >= kStreamBuffer) {
    // A block as large as the buffer goes out as it stands, not copied.
    if (!memory_.isEmpty()) {
      state_ = WriteStandardOutput(stream_, memory_);
      memory_.resize(0);
      if (!state_) return;
    }
    state_ = WriteStandardOutput(stream_, lines);
    return;
  }
  memory_.append(lines);
  Grew();
}

void HeldOutput::Grew() {
  if (stream_) {
    if (memory_.size() < kStreamBuffer) return;
    state_ = WriteStandardOutput(stream_, memory_);
    memory_.resize(0);
  } else if (memory_.size() >= memoryLimit_) {
    Spill();
  }
}

Expected<void> HeldOutput::Stream(std::FILE* stream) {
  if (stream_) return state_;
  state_ = WriteTo(stream);
  memory_.resize(0);
  spill_.reset();
  stream_ = stream;
  return state_;
}

void HeldOutput::Spill() {
  if (!spill_) {
    spill_ = std::make_unique<SpoolFile>();
    if (auto opened = spill_->Open(); !opened) {
      state_ = opened;
      return;
    }
  }
  if (!spill_->Write(memory_.constData(), memory_.size())) {
    state_ = spill_->state();
    return;
  }
  // Emptied but kept: the next lines fill the same storage, with no new
  // allocation and no new pages for the system to hand out.
  memory_.resize(0);
}

Expected<void> HeldOutput::WriteTo(std::FILE* stream) {
  if (!state_) return state_;
  if (stream_) {
    state_ = WriteStandardOutput(stream, memory_);
    memory_.resize(0);
    return state_;
  }
  if (auto flushed = WriteStandardOutput(stream, {}); !flushed) return flushed;
  if (spill_) {
    if (auto copied = spill_->CopyTo(fileno(stream), QStringLiteral("standard output")); !copied) return copied;
  }
  return WriteStandardOutput(stream, memory_);
}

}  // namespace velmora::cli
