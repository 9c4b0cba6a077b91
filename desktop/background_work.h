#pragma once

// Long work off the window's thread, run one way by every window: the work
// runs on Qt's thread pool with a control through which it sees a request
// to stop and says how far it has come; the window hears, on its own
// thread, a tick while the work runs (the moment to show its progress) and
// once that it has finished. Deleting the object asks the work to stop and
// waits for it, so a window that goes never leaves work behind that still
// uses it.

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>

namespace velmora {

// What the work sees of the window.
class WorkControl {
 public:
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }
  // The flag itself, for work that takes one, and that may set it to stop
  // itself (at a write that failed).
  std::atomic<bool>& stopFlag() { return stop_; }
  // From the work's thread; the window reads the latest value at its tick.
  void ReportProgress(qint64 value) { progress_.store(value, std::memory_order_relaxed); }
  qint64 progress() const { return progress_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<qint64> progress_{0};
};

class BackgroundWork : public QObject {
  Q_OBJECT

 public:
  using Work = std::function<void(WorkControl&)>;
  // How often a running work ticks.
  static constexpr std::chrono::milliseconds kTick{100};

  explicit BackgroundWork(QObject* parent = nullptr);
  ~BackgroundWork() override;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs the work once; a second Start is refused (false).
  bool Start(Work work);
  void RequestStop() { control_.stopFlag().store(true); }
  bool StopRequested() const { return control_.StopRequested(); }
  // Asks the work to stop and waits until it has ended; finished is still
  // sent afterwards unless the object is deleted first.
  void StopAndWait();
  bool IsRunning() const { return started_ && !watcher_.isFinished(); }
  // The latest value the work reported.
  qint64 Progress() const { return control_.progress(); }

 signals:
  // Every kTick while the work runs.
  void ticked();
  // Once, when the work has ended.
  void finished();

 private:
  WorkControl control_;
  QFutureWatcher<void> watcher_;
  QTimer tick_;
  bool started_ = false;
};

}  // namespace velmora
