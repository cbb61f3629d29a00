#pragma once

#include <future>
#include <type_traits>
#include <utility>

#include "shell/app_handle.h"

namespace murvela::shell {

// Runs work on the main thread and waits for its result; for task bodies that work on windows. Never call it
// from the main thread itself (it would wait for ever).
template <typename F>
auto on_main_thread_and_wait(AppHandle& app, F work) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
  auto result = task->get_future();
  app.run_on_main_thread([task] { (*task)(); });
  return result.get();
}

}  // namespace murvela::shell
