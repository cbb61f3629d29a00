#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "mouse_hook/button_map.h"

namespace murvela::mouse_hook {

// The unbounded channel from the hook thread to the emitter: many senders, one receiver, closed only at
// shutdown.
class ButtonQueue {
 public:
  // False once the queue is closed.
  bool send(GlobalMouseButton button) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      items_.push_back(button);
    }
    ready_.notify_one();
    return true;
  }

  // Blocks for the next button; none once the queue is closed and drained.
  std::optional<GlobalMouseButton> receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !items_.empty(); });
    if (items_.empty()) return std::nullopt;
    GlobalMouseButton button = items_.front();
    items_.pop_front();
    return button;
  }

  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<GlobalMouseButton> items_;
  bool closed_ = false;
};

}  // namespace murvela::mouse_hook
