#include "background_work.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace velmora {
namespace {

// Long enough for a loaded machine under the sanitizers; a hang, not a pace.
constexpr int kWorkLimitMs = 60000;

// Work that runs until it is asked to stop, saying how far it has come.
void UntilStopped(WorkControl& control, std::atomic<bool>& ended) {
  qint64 rounds = 0;
  while (!control.StopRequested()) {
    control.ReportProgress(++rounds);
    QThread::msleep(1);
  }
  ended = true;
}

TEST(BackgroundWorkTest, RunsOffTheWindowThreadAndSaysOnceOnItThatItHasFinished) {
  BackgroundWork work;
  QThread* workThread = nullptr;
  QThread* finishedOn = nullptr;
  QObject::connect(&work, &BackgroundWork::finished, [&] { finishedOn = QThread::currentThread(); });
  QSignalSpy finished(&work, &BackgroundWork::finished);
  ASSERT_TRUE(work.Start([&](WorkControl& control) {
    workThread = QThread::currentThread();
    control.ReportProgress(42);
  }));
  EXPECT_FALSE(work.Start([](WorkControl&) {}));
  ASSERT_TRUE(finished.wait(kWorkLimitMs));
  EXPECT_NE(workThread, QThread::currentThread());
  EXPECT_EQ(finishedOn, QThread::currentThread());
  EXPECT_FALSE(work.IsRunning());
  EXPECT_EQ(work.Progress(), 42);
  QSignalSpy more(&work, &BackgroundWork::finished);
  EXPECT_FALSE(more.wait(3 * static_cast<int>(BackgroundWork::kTick.count())));
}

TEST(BackgroundWorkTest, TicksWhileItRunsAndStopsWhenAsked) {
  std::atomic<bool> ended{false};
  BackgroundWork work;
  QSignalSpy ticked(&work, &BackgroundWork::ticked);
  QSignalSpy finished(&work, &BackgroundWork::finished);
  ASSERT_TRUE(work.Start([&](WorkControl& control) { UntilStopped(control, ended); }));
  ASSERT_TRUE(ticked.wait(kWorkLimitMs));
  EXPECT_TRUE(work.IsRunning());
  EXPECT_GT(work.Progress(), 0);
  EXPECT_FALSE(ended);
  work.RequestStop();
  ASSERT_TRUE(finished.wait(kWorkLimitMs));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(work.StopRequested());
}

TEST(BackgroundWorkTest, DeletedWhileItRunsWaitsForTheWorkToEnd) {
  std::atomic<bool> ended{false};
  std::atomic<bool> begun{false};
  auto work = std::make_unique<BackgroundWork>();
  ASSERT_TRUE(work->Start([&](WorkControl& control) {
    begun = true;
    UntilStopped(control, ended);
  }));
  QSignalSpy ticked(work.get(), &BackgroundWork::ticked);
  while (!begun) ASSERT_TRUE(ticked.wait(kWorkLimitMs));
  work.reset();
  EXPECT_TRUE(ended);
}

TEST(BackgroundWorkTest, WorkMayStopItselfThroughItsFlag) {
  BackgroundWork work;
  QSignalSpy finished(&work, &BackgroundWork::finished);
  ASSERT_TRUE(work.Start([](WorkControl& control) { control.stopFlag().store(true); }));
  ASSERT_TRUE(finished.wait(kWorkLimitMs));
  EXPECT_TRUE(work.StopRequested());
}

}  // namespace
}  // namespace velmora
