/*
 * Runs posted work on threads that share one io_context's run loop.
 */
#include "shell/runtime.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <thread>
#include <vector>

namespace murvela::shell {

struct Runtime::Impl {
  asio::io_context io;
  // Without the guard, run() would return on an empty queue and the workers could end before the
  // first spawn.
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(io);
  std::vector<std::thread> workers;
};

Runtime::Runtime(unsigned threads) : impl_(std::make_unique<Impl>()) {
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i)
    impl_->workers.emplace_back([io = &impl_->io] {
      pthread_setname_np(pthread_self(), "murvela-async");
      io->run();
    });
}

Runtime::~Runtime() { stop(); }

void Runtime::spawn(std::function<void()> work) { asio::post(impl_->io, std::move(work)); }

void Runtime::stop() {
  // The destructor's call after an explicit stop ends here. Call it from outside the pool, as a
  // worker cannot join itself.
  if (!impl_ || impl_->workers.empty()) return;
  impl_->guard.reset();
  impl_->io.stop();
  for (auto& worker : impl_->workers)
    if (worker.joinable()) worker.join();
  impl_->workers.clear();
}

}  // namespace murvela::shell
