#include "held_output.h"

#include "standard_streams.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::cli {

// Writes the blocks handed to it in order, on a thread of its own: the
// system takes a block into its cache while the run builds the next one.
// A few blocks at most are on their way, so a slow reader of standard
// output holds the run back instead of filling the memory.
class HeldOutput::BlockWriter {
 public:
  explicit BlockWriter(std::FILE* stream) : stream_(stream), thread_([this] { Run(); }) {}
  ~BlockWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Queues the block and gives back an empty one to fill (its storage kept
  // from an earlier block); waits while the queue is full.
  void Hand(QByteArray& block) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kOnTheirWay; });
    queue_.push_back(std::move(block));
    block = QByteArray();
    if (!spare_.empty()) {
      block = std::move(spare_.back());
      spare_.pop_back();
    }
    changed_.notify_all();
  }

  // The first failed write, known without waiting.
  bool failed() const { return failed_.load(std::memory_order_acquire); }

  // Waits until every block handed over is written; the first failure.
  Expected<void> Settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return state_;
  }

 private:
  static constexpr std::size_t kOnTheirWay = 8;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
      if (queue_.empty()) return;
      QByteArray block = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      const bool write = state_.ok();
      lock.unlock();
      // After a failure nothing more is written: the lines after it are lost.
      Expected<void> written = write ? WriteStandardOutput(stream_, block) : Expected<void>();
      block.resize(0);
      lock.lock();
      writing_ = false;
      if (!written) {
        state_ = std::move(written);
        failed_.store(true, std::memory_order_release);
      }
      if (spare_.size() < kOnTheirWay) spare_.push_back(std::move(block));
      changed_.notify_all();
    }
  }

  std::FILE* stream_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QByteArray> queue_;
  std::vector<QByteArray> spare_;
  bool writing_ = false;
  bool ending_ = false;
  Expected<void> state_;
  std::atomic<bool> failed_{false};
  std::thread thread_;  // last: it starts once the rest is made
};

HeldOutput::HeldOutput(qsizetype memoryLimit) : memoryLimit_(memoryLimit) {}
HeldOutput::~HeldOutput() = default;
HeldOutput::HeldOutput(HeldOutput&&) noexcept = default;
HeldOutput& HeldOutput::operator=(HeldOutput&&) noexcept = default;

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
  memory_.append(lines);
  Grew();
}

void HeldOutput::TakeUtf8Lines(QByteArray& lines) {
  // A small block is gathered with others into one write.
  if (!state_ || !stream_ || lines.size() < kStreamBuffer) {
    AddUtf8Lines(lines);
    lines.resize(0);
    return;
  }
  // What is held goes first, so the lines keep their order.
  if (!memory_.isEmpty()) writer_->Hand(memory_);
  writer_->Hand(lines);
  lines.resize(0);
  if (writer_->failed()) state_ = writer_->Settle();
}

void HeldOutput::WriteHeld() {
  if (!state_ || !stream_ || memory_.isEmpty()) return;
  writer_->Hand(memory_);
  if (writer_->failed()) state_ = writer_->Settle();
}

void HeldOutput::Grew() {
  if (stream_) {
    if (memory_.size() < kStreamBuffer) return;
    writer_->Hand(memory_);
    if (writer_->failed()) state_ = writer_->Settle();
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
  writer_ = std::make_unique<BlockWriter>(stream);
  return state_;
}

const Expected<void>& HeldOutput::Settle() {
  if (writer_ && state_) state_ = writer_->Settle();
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
  if (!Settle()) return state_;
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
