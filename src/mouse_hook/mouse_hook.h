#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <thread>

#include "mouse_hook/button_map.h"
#include "mouse_hook/button_queue.h"
#include "mouse_hook/button_source.h"

namespace murvela::mouse_hook {

// How long the first enabling call waits for the hook thread to report its installation.
inline constexpr std::chrono::milliseconds kInstallWait{2000};

// The system-wide side-button hook: a hook thread that watches the presses and an emitter thread that hands
// them to the pages. Both start with the first enabling call and run until this object goes; turning the hook
// off only stops forwarding, and a failed installation is never retried.
class MouseHook {
 public:
  using SourceFactory = std::function<std::unique_ptr<ButtonSource>()>;
  using Emit = std::function<void(GlobalMouseButton)>;
  // Where the hook's two log records go.
  struct Log {
    std::function<void(std::string_view)> info, warn;
  };

  MouseHook(SourceFactory make_source, Emit emit, Log log,
            std::chrono::milliseconds install_wait = kInstallWait);
  ~MouseHook();
  MouseHook(const MouseHook&) = delete;
  MouseHook& operator=(const MouseHook&) = delete;

  // Answers whether the hook is installed. Called from one thread (the shell's main thread).
  bool set_mouse_hook(bool on);

 private:
  void run_mouse_hook_thread(std::promise<bool> result);
  void run_mouse_button_emitter();
  // Runs inside the hook thread's pump for every press on the screen.
  void on_press(unsigned x11_button);

  SourceFactory make_source_;
  Emit emit_;
  Log log_;
  std::chrono::milliseconds install_wait_;

  std::atomic<bool> enabled_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> installed_{false};
  ButtonQueue buttons_;
  std::unique_ptr<ButtonSource> source_;
  std::thread emitter_thread_;
  std::thread hook_thread_;
};

}  // namespace murvela::mouse_hook
