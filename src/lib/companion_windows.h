#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "base/window_record.h"
#include "lib/command_bodies.h"
#include "os/x11/primary_monitor.h"
#include "shell/app_handle.h"

namespace murvela::lib {

// The three small frameless, transparent, always-on-top windows at the top right of the primary monitor.
// Native code only creates, closes and places them; their pages do the rest. Without a known monitor they
// carry no position and the window manager places them.
shell::WindowRecord call_widget_window(std::optional<os::x11::MonitorMetrics> monitor);
shell::WindowRecord overlay_window(std::optional<os::x11::MonitorMetrics> monitor);
shell::WindowRecord party_widget_window(std::optional<os::x11::MonitorMetrics> monitor);

// Task bodies: they run on the async runtime and do their window work on the main thread.
Result<void> show_call_widget(shell::AppHandle& app);
Result<void> toggle_overlay(shell::AppHandle& app);
// Closes the call widget and answers once it has gone, or after 50 pauses of 10 ms; no thread waits
// meanwhile.
void hide_call_widget(shell::AppHandle& app, std::function<void(Result<void>)> done);

// The setup hook's step after the tray: the party widget, hidden. Main thread.
Result<void> create_party_widget(shell::AppHandle& app);

inline constexpr int kGoneLookups = 50;
inline constexpr std::chrono::milliseconds kGonePause{10};

// Looks `exists` up until it answers false, pausing between look-ups with `after`; calls `done` then, or
// after the last pause when it never did. Every call happens on the thread `after` runs its work on.
using RunAfter = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;
void wait_until_gone(std::function<bool()> exists, RunAfter after, std::function<void()> done);

void provide_companion_windows(CommandBodies& bodies);

}  // namespace murvela::lib
