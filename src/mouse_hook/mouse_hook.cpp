/*
 * Carries side-button presses from a button source to a callback across two threads. The hook
 * thread installs and pumps the source and queues translated presses, and the emitter thread takes
 * them off the queue, so a slow callback does not hold up the pump.
 */
#include "mouse_hook/mouse_hook.h"

#include <pthread.h>

#include <string>

namespace murvela::mouse_hook {

MouseHook::MouseHook(SourceFactory make_source, Emit emit, Log log, std::chrono::milliseconds install_wait)
    : make_source_(std::move(make_source)),
      emit_(std::move(emit)),
      log_(std::move(log)),
      install_wait_(install_wait) {}

MouseHook::~MouseHook() {
  if (!started_.load()) return;
  // Both wake-ups must come before the joins: stopping the source lets pump return, and closing
  // the queue lets the emitter finish what is queued and leave its loop.
  source_->stop();
  buttons_.close();
  if (hook_thread_.joinable()) hook_thread_.join();
  if (emitter_thread_.joinable()) emitter_thread_.join();
}

bool MouseHook::set_mouse_hook(bool on) {
  if (!on) {
    enabled_.store(false);
    return installed_.load();
  }
  // Later calls only flip the switch and repeat the stored answer from the first one.
  if (started_.exchange(true)) {
    enabled_.store(true);
    return installed_.load();
  }

  source_ = make_source_();
  emitter_thread_ = std::thread([this] { run_mouse_button_emitter(); });
  std::promise<bool> result;
  std::future<bool> installed = result.get_future();
  hook_thread_ =
      std::thread([this, result = std::move(result)]() mutable { run_mouse_hook_thread(std::move(result)); });

  bool ok = false;
  if (installed.wait_for(install_wait_) == std::future_status::ready) {
    try {
      ok = installed.get();
    } catch (const std::future_error&) {
      ok = false;  // the hook thread ended without a word
    }
  }
  installed_.store(ok);
  // Set even when no success was reported in time, so a hook that installs late still forwards.
  enabled_.store(true);
  return ok;
}

void MouseHook::run_mouse_hook_thread(std::promise<bool> result) {
  pthread_setname_np(pthread_self(), "mouse-hook");
  Result<void> installed = source_->install();
  if (!installed) {
    log_.warn("hook de mouse não instalou: " + installed.error());
    result.set_value(false);
    return;
  }
  log_.info("hook de mouse instalado (botões 4/5 valem fora do app)");
  result.set_value(true);
  source_->pump([this](unsigned x11_button) { on_press(x11_button); });
}

void MouseHook::on_press(unsigned x11_button) {
  // While off, presses are dropped here and not queued, so none turn up later when the hook is
  // enabled.
  if (!enabled_.load(std::memory_order_relaxed)) return;
  if (std::optional<GlobalMouseButton> button = page_button_for_x11(x11_button)) buttons_.send(*button);
}

void MouseHook::run_mouse_button_emitter() {
  pthread_setname_np(pthread_self(), "mouse-emitter");
  while (std::optional<GlobalMouseButton> button = buttons_.receive()) emit_(*button);
}

}  // namespace murvela::mouse_hook
