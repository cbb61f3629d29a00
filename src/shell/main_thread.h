#pragma once

#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/result.h"
#include "shell/app_handle.h"

namespace murvela::shell {

// Runs work on the main thread and waits for its result; for task bodies that work on windows. The work
// returns a Result; when the main loop has left before the work could run, the answer is an error instead of
// a wait for ever. Never call it from the main thread itself (it would wait for ever).
template <typename F>
auto on_main_thread_and_wait(AppHandle& app, F work) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
  auto result = task->get_future();
  // Only the posted work holds the task: dropped unrun, it breaks the promise and the wait below ends.
  app.run_on_main_thread([task = std::move(task)] { (*task)(); });
  try {
    return result.get();
  } catch (const std::future_error&) {
    // The work was dropped without running: the program is closing.
    return R(make_error("O programa está fechando."));
  }
}

}  // namespace murvela::shell
