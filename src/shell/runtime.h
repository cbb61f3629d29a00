#pragma once

#include <functional>
#include <memory>

namespace murvela::shell {

// The shell's async runtime: a pool of worker threads for task commands and long plugin work. Work still
// queued when the runtime stops is dropped; running work is waited for.
class Runtime {
 public:
  explicit Runtime(unsigned threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(std::function<void()> work);
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace murvela::shell
