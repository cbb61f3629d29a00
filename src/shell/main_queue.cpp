#include "shell/main_queue.h"

#include <utility>

namespace murvela::shell {

MainQueue::MainQueue(Wake wake) : wake_(std::move(wake)) {}

void MainQueue::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;  // the work goes here, outside the main thread: whoever waits for it is told
    pending_.push_back(std::move(work));
  }
  wake_([this] { run_next(); });
}

void MainQueue::run_next() {
  std::function<void()> work;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    work = std::move(pending_.front());
    pending_.pop_front();
  }
  work();
}

void MainQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
  }
  // Destroyed outside the lock: a waiting task may wake and post again, which is refused.
  dropped.clear();
}

bool MainQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace murvela::shell
