#pragma once

// Batch work on every core with the output of one: the caller hands inputs
// in one at a time, a pool of workers turns them into outputs, and the
// caller's own thread writes the outputs in the order the inputs came. At
// most a fixed number of inputs are in flight (handed in, not yet written),
// so memory stays flat however long the input is: a caller that reads
// faster than the workers keep up waits in Submit.
//
// With one worker no thread is started: each input is worked and written in
// Submit, exactly as a plain loop would. A work that throws (out of memory)
// throws again from Submit or Finish on the caller's thread, in input order.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

// The number of workers that --jobs 0 and no --jobs stand for: the
// machine's cores, at least one.
inline int MachineCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

template <class Input, class Output>
class OrderedWork {
 public:
  using Work = std::function<Output(Input)>;
  using Write = std::function<void(Output)>;

  // Four inputs in flight per worker keep every worker busy while one waits
  // for a slow input ahead of it.
  static constexpr std::size_t kInFlightPerWorker = 4;

  OrderedWork(int workers, Work work, Write write)
      : work_(std::move(work)), write_(std::move(write)),
        capacity_(static_cast<std::size_t>(std::max(workers, 1)) * kInFlightPerWorker),
        slots_(workers > 1 ? capacity_ : 0) {
    if (workers <= 1) return;
    threads_.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Serve(); });
  }

  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Stops the workers; inputs not yet worked and outputs not yet written
  // are dropped (call Finish first to have them).
  ~OrderedWork() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      tasks_.clear();
    }
    taskReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Hands one input in, writing every output that is ready in order first;
  // waits while the pool is full.
  void Submit(Input input) {
    if (threads_.empty()) {
      write_(work_(std::move(input)));
      return;
    }
    std::unique_lock lock(mutex_);
    WriteReady(lock);
    while (submitted_ - written_ >= capacity_) {
      resultReady_.wait(lock, [this] { return Slot(written_).ready; });
      WriteReady(lock);
    }
    tasks_.emplace_back(submitted_++, std::move(input));
    lock.unlock();
    taskReady_.notify_one();
  }

  // Waits for every input handed in and writes the outputs left.
  void Finish() {
    if (threads_.empty()) return;
    std::unique_lock lock(mutex_);
    while (written_ < submitted_) {
      resultReady_.wait(lock, [this] { return Slot(written_).ready; });
      WriteReady(lock);
    }
  }

 private:
  struct Result {
    bool ready = false;
    std::optional<Output> output;
    std::exception_ptr failure;
  };

  Work work_;
  Write write_;
  std::size_t capacity_;
  std::vector<Result> slots_;  // by input number modulo the capacity
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable taskReady_;
  std::condition_variable resultReady_;
  std::deque<std::pair<std::size_t, Input>> tasks_;
  std::size_t submitted_ = 0;
  std::size_t written_ = 0;
  bool closing_ = false;

  Result& Slot(std::size_t number) { return slots_[number % capacity_]; }

  // Writes the outputs that are ready, in order, with the lock let go while
  // each is written so the workers go on.
  void WriteReady(std::unique_lock<std::mutex>& lock) {
    while (written_ < submitted_ && Slot(written_).ready) {
      Result result = std::move(Slot(written_));
      Slot(written_) = Result{};
      ++written_;
      lock.unlock();
      // A throw leaves the pool consistent: this input counts as written.
      if (result.failure) {
        lock.lock();
        std::rethrow_exception(result.failure);
      }
      write_(std::move(*result.output));
      lock.lock();
    }
  }

  void Serve() {
    for (;;) {
      std::unique_lock lock(mutex_);
      taskReady_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      auto [number, input] = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      Result result;
      try {
        result.output.emplace(work_(std::move(input)));
      } catch (...) {
        result.failure = std::current_exception();
      }
      result.ready = true;
      lock.lock();
      Slot(number) = std::move(result);
      lock.unlock();
      resultReady_.notify_all();
    }
  }
};

}  // namespace velmora
