#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace murvela::shell {

// Work handed to the main thread from any thread, run there in the order it came. Once the main loop has left
// nothing may wait for it: closing drops the work that never ran and every later post, so a task waiting for
// a result (main_thread.h) is let go instead of waiting for ever.
class MainQueue {
 public:
  // Asks the main thread to run the callback once, soon.
  using Wake = std::function<void(std::function<void()>)>;
  explicit MainQueue(Wake wake);

  void post(std::function<void()> work);  // any thread
  void close();                           // main thread, when the loop has left
  bool closed() const;

 private:
  void run_next();

  Wake wake_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
  bool closed_ = false;
};

}  // namespace murvela::shell
