/*
 * Builds the records of three small windows from one common base, and creates, closes and looks up
 * the windows by label. The task bodies work out the record first and then do their window work on
 * the main thread, while the party widget's step creates its window directly. Hiding the call
 * widget is the one operation that goes on after its first turn: it polls through timers until the
 * label is no longer found or the look-ups run out.
 */
#include "lib/companion_windows.h"

#include <memory>

#include "lib/companion_position.h"
#include "shell/main_thread.h"

namespace murvela::lib {
namespace {

// These must equal the labels given to the records below. With a different label, show_call_widget
// would not notice that its window is already open.
constexpr std::string_view kCallWidget = "call-widget";
constexpr std::string_view kOverlay = "overlay";

// What the three windows share: no frame or shadow, see-through, above the others, no taskbar button, and no
// focus taken when they appear.
shell::WindowRecord companion_window(std::string label, std::string title, double width, double height,
                                     double y, std::optional<os::x11::MonitorMetrics> monitor) {
  shell::WindowRecord record;
  record.label = std::move(label);
  record.url = "index.html";
  record.title = std::move(title);
  record.width = width;
  record.height = height;
  if (monitor) {
    record.x = companion_x(*monitor, width);
    record.y = y;
  }
  record.decorations = false;
  record.transparent = true;
  record.always_on_top = true;
  record.focus = false;
  record.skip_taskbar = true;
  record.shadow = false;
  return record;
}

// Does one look-up and schedules the next, handing the shared predicate and the callback along, so
// the thread is free between steps. The count starts at 0 and is the number of look-ups made
// before this one.
void wait_step(std::shared_ptr<std::function<bool()>> exists, RunAfter after, std::function<void()> done,
               int lookups) {
  if (!(*exists)()) return done();
  after(kGonePause, [exists, after, done = std::move(done), lookups]() mutable {
    // The limit is tested after the pause: the step with lookups 49 makes the 50th look-up, waits
    // its 10 ms and then finishes without looking again. The callback is not told whether the
    // window went or the tries ran out.
    if (lookups + 1 >= kGoneLookups) return done();
    wait_step(exists, after, std::move(done), lookups + 1);
  });
}

}  // namespace

// Of the three, this is the one under the secure form, so its page does not share local storage
// with the overlay and the party widget.
shell::WindowRecord call_widget_window(std::optional<os::x11::MonitorMetrics> monitor) {
  shell::WindowRecord record = companion_window("call-widget", "Murvela — chamada", 64, 120, 160, monitor);
  record.resizable = false;
  record.minimizable = false;
  record.maximizable = false;
  // The window opens without focus, so without this the first click could be spent on activating
  // it.
  record.accept_first_mouse = true;
  record.scheme = shell::SchemeForm::secure;
  return record;
}

shell::WindowRecord overlay_window(std::optional<os::x11::MonitorMetrics> monitor) {
  shell::WindowRecord record = companion_window("overlay", "Murvela — missões", 300, 360, 64, monitor);
  record.scheme = shell::SchemeForm::plain;
  return record;
}

shell::WindowRecord party_widget_window(std::optional<os::x11::MonitorMetrics> monitor) {
  shell::WindowRecord record = companion_window("party-widget", "Murvela — grupo", 300, 320, 64, monitor);
  record.resizable = false;
  record.visible = false;
  record.scheme = shell::SchemeForm::plain;
  return record;
}

Result<void> show_call_widget(shell::AppHandle& app) {
  const shell::WindowRecord record = call_widget_window(os::x11::primary_monitor());
  // Capturing the local record by reference works because this call returns only after the lambda
  // has run; a version that did not wait would need a copy.
  return shell::on_main_thread_and_wait(app, [&app, &record]() -> Result<void> {
    if (app.window(kCallWidget) != nullptr) return {};  // neither shown, moved nor focused
    Result<shell::Window*> created = app.create_window(record);
    if (!created) return std::move(created).take_error();
    return {};
  });
}

Result<void> toggle_overlay(shell::AppHandle& app) {
  const shell::WindowRecord record = overlay_window(os::x11::primary_monitor());
  return shell::on_main_thread_and_wait(app, [&app, &record]() -> Result<void> {
    // An open overlay is closed and the call ends there; the record built above is then unused.
    if (shell::Window* overlay = app.window(kOverlay)) return overlay->close();
    Result<shell::Window*> created = app.create_window(record);
    if (!created) return std::move(created).take_error();
    // Both float at the top right; the small call widget stays in front of the wider overlay.
    if (shell::Window* widget = app.window(kCallWidget)) return widget->bring_to_front();
    return {};
  });
}

void hide_call_widget(shell::AppHandle& app, std::function<void(Result<void>)> done) {
  app.run_on_main_thread([&app, done = std::move(done)] {
    if (shell::Window* widget = app.window(kCallWidget)) {
      // A failed close is answered at once with its error, and no waiting starts.
      if (Result<void> closed = widget->close(); !closed) return done(std::move(closed));
    }
    // The answer is held back because a show_call_widget that still found the closing window would
    // create nothing. With no widget open, the first look-up is already false and success is
    // answered in this same turn. Running out of look-ups also answers success.
    wait_until_gone([&app] { return app.window(kCallWidget) != nullptr; },
                    [&app](std::chrono::milliseconds delay, std::function<void()> work) {
                      app.run_on_main_thread_after(delay, std::move(work));
                    },
                    [done] { done(Result<void>()); });
  });
}

// The first look-up runs at once in the caller, so call this on the thread that `after` uses. One
// shared predicate serves every step, which keeps any state it has in one place.
void wait_until_gone(std::function<bool()> exists, RunAfter after, std::function<void()> done) {
  wait_step(std::make_shared<std::function<bool()>>(std::move(exists)), std::move(after), std::move(done), 0);
}

Result<void> create_party_widget(shell::AppHandle& app) {
  Result<shell::Window*> created = app.create_window(party_widget_window(os::x11::primary_monitor()));
  if (!created) return std::move(created).take_error();
  return {};
}

// Overwrites four of the default bodies, so it has to run after default_command_bodies and before
// the dispatcher receives them as const.
void provide_companion_windows(CommandBodies& bodies) {
  bodies.show_call_widget = show_call_widget;
  bodies.hide_call_widget = hide_call_widget;
  bodies.toggle_overlay = toggle_overlay;
  bodies.create_party_widget = create_party_widget;
}

}  // namespace murvela::lib
