#include "background_work.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace velmora {

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {
  tick_.setInterval(kTick);
  connect(&tick_, &QTimer::timeout, this, &BackgroundWork::ticked);
  connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] {
    tick_.stop();
    emit finished();
  });
}

BackgroundWork::~BackgroundWork() { StopAndWait(); }

bool BackgroundWork::Start(Work work) {
  if (started_) return false;
  started_ = true;
  tick_.start();
  watcher_.setFuture(QtConcurrent::run([this, work = std::move(work)] { work(control_); }));
  return true;
}

void BackgroundWork::StopAndWait() {
  RequestStop();
  if (started_) watcher_.waitForFinished();
}

}  // namespace velmora
