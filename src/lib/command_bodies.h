#pragma once

// The bodies of the program's commands that other modules own: the tray, the companion windows, the mouse
// hook and native screen sharing. Start-up (run.cpp) fills a CommandBodies with the defaults below and hands
// it to each module's provide function, one line per module; the dispatcher reads the arguments and calls
// these.
//
// Each body is called with its arguments already read and checked. The task bodies (the companion windows and
// start_native_share) run on the async runtime's worker threads: work on windows must go to the main thread
// (shell/main_thread.h has a helper that waits for it).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "lib/native_share_state.h"
#include "shell/app_handle.h"

namespace murvela::lib {

struct CommandBodies {
  // ---- tray (main thread) ----
  std::function<Result<void>(shell::AppHandle& app, const std::string& status)> set_tray_status;

  // ---- companion windows (tasks) ----
  std::function<Result<void>(shell::AppHandle& app)> show_call_widget;
  // Answers through done, from the main thread; its wait for the window to go holds no thread.
  std::function<void(shell::AppHandle& app, std::function<void(Result<void>)> done)> hide_call_widget;
  std::function<Result<void>(shell::AppHandle& app)> toggle_overlay;

  // ---- mouse hook (main thread): whether the hook is installed ----
  std::function<bool(shell::AppHandle& app, bool on)> set_mouse_hook;

  // ---- native screen sharing ----
  // main thread; the lists as JSON arrays of WindowInfo and MonitorInfo records
  std::function<Result<Json>()> list_windows;
  std::function<Result<Json>()> list_monitors;
  // main thread; one text per entry, "" where no picture could be made
  std::function<std::vector<std::string>(const std::vector<std::string>& hwnds)> window_previews;
  std::function<std::vector<std::string>()> monitor_previews;
  std::function<void(NativeShareState& state)> stop_native_share;
  // task; reads its own arguments (roomUrl, token, ...) from the record with shell/args.h, in order, and
  // answers through done once the share has started or failed, from a thread that is not the runtime's
  std::function<void(shell::AppHandle& app, std::shared_ptr<NativeShareState> state, const Json& args,
                     std::function<void(Result<void>)> done)>
      start_native_share;

  // ---- the setup hook's steps (main thread) ----
  // The tray: a failure stops the program.
  std::function<Result<void>(shell::AppHandle& app)> create_tray;
  // The hidden party widget: a failure is ignored.
  std::function<Result<void>(shell::AppHandle& app)> create_party_widget;
};

// Bodies that answer with a clear error (or the answer that says nothing happened) until their module
// provides one.
CommandBodies default_command_bodies();

}  // namespace murvela::lib
