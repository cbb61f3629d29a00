/*
 * Turns the page's start and stop requests into a share session running on its own detached
 * thread. A start parses the JSON, checks the registered handle, measures the target and derives
 * the output size, then moves the result into the session thread with the sending half of the
 * start result and the receiving half of the stop channel. A second detached thread keeps the
 * opposite halves: it waits for the result and stores the stop handle in NativeShareState once the
 * share has started. On any other outcome it drops that handle, which closes the channel and so
 * ends the share. A stop takes the stored handle out, sends true and drops it.
 */
#include "native_share/share_commands.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <thread>

#include "base/log.h"
#include "native_share/thread_name.h"
#include "os/thread_capabilities.h"
#include "shell/args.h"

namespace murvela::share {
namespace {

constexpr std::string_view kCommand = "start_native_share";

// Reports failure by return value and leaves the reason in `error`, so read_start_args can chain
// the keys with || and stop at the first bad one with its error still in hand.
template <typename T>
bool read_into(const Json& args, std::string_view key, T& into, Error& error) {
  auto value = shell::arg<T>(kCommand, args, key);
  if (!value) {
    error = value.take_error();
    return false;
  }
  into = std::move(value).value();
  return true;
}

// Clears the lowest bit: 1081 becomes 1080, and 1 becomes 0, which callers have to allow for. I420
// keeps its chroma at half the width and height, hence the even sides.
std::uint32_t even(std::uint32_t value) { return value & ~std::uint32_t{1}; }

// Area shared by two rectangles, in 64 bits so that position plus size cannot overflow. For
// 1920x1080 at 0,0 and 800x600 at 1800,100, w is 1920 - 1800 = 120 and h is 700 - 100 = 600,
// giving 72000. Both sides are tested because two negative ones would multiply to a positive area.
std::int64_t overlap(const os::x11::ScreenRect& a, const os::x11::ScreenRect& b) {
  const std::int64_t w =
      std::min<std::int64_t>(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width) - std::max(a.x, b.x);
  const std::int64_t h =
      std::min<std::int64_t>(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// The share target, measured: a window (with its process and the monitor that holds most of it) or a monitor.
struct Target {
  // Tells the two kinds apart: a window target may carry a monitor as well, so a set monitor alone
  // does not mean a monitor share.
  std::optional<std::uint32_t> window;
  std::optional<std::uint32_t> window_pid;
  std::optional<os::x11::MonitorRecord> monitor;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
};

Result<Target> resolve_target(const CaptureDisplay& display, const StartNativeShareArgs& args) {
  Target target;
  if (args.window_hwnd) {
    const auto handle = parse_window_handle(*args.window_hwnd);
    if (!handle) return make_error("Janela inválida.");
    // Only a window that can be captured now; a handle from the page reaches nothing else.
    const auto found = capturable_window(display, *handle);
    if (!found) return make_error("Essa janela não está mais aberta.");
    target.window = found->id;
    // A pid of 0 is kept as no pid, so the audio capture is not handed 0 as a process.
    if (found->pid != 0) target.window_pid = found->pid;
    target.source_width = window_source_side(found->width);
    target.source_height = window_source_side(found->height);
    // Finding the window's monitor is best effort: without a rectangle or a monitor list the
    // window is still shared, and the refresh rate is later passed as 0.
    if (const auto rect = display.window_rect(*target.window)) {
      if (auto monitors = display.monitors()) {
        // Starting at 0 with a strict comparison leaves the monitor unset for a window outside all
        // of them, and on a tie keeps the one listed first.
        std::int64_t best = 0;
        for (const auto& m : *monitors)
          if (const auto area = overlap(*rect, m.rect); area > best) {
            best = area;
            target.monitor = m;
          }
      }
    }
    return target;
  }
  auto monitors = display.monitors();
  if (!monitors) return monitors.take_error();
  for (std::size_t i = 0; i < monitors->size() && !target.monitor; ++i)
    if (display_number(i) == args.monitor_index) target.monitor = (*monitors)[i];
  if (!target.monitor) return make_error("Monitor não encontrado.");
  // Each side falls back by itself when the mode does not give it, so an unknown mode counts as
  // 1920x1080.
  target.source_width = monitor_source_side(target.monitor->mode_width ? target.monitor->mode_width : 1920);
  target.source_height =
      monitor_source_side(target.monitor->mode_height ? target.monitor->mode_height : 1080);
  return target;
}

void native_share_thread(const ShareSession& session, ShareSessionParams params) {
  // An exception leaving a thread's function would terminate the whole program. Unwinding also
  // destroys the start result's sender, which ends the waiter's wait before its timeout.
  try {
    session(std::move(params));
  } catch (const std::exception& error) {
    // The session's own set-up failed before it could report; the sender may already be gone with it.
    log::error(kLogTarget, std::string("falha ao iniciar: runtime: ") + error.what());
  }
}

// The target as the log names it. Only a handle that reads as one goes there as the page wrote it: any other
// text could forge a record.
std::string logged_target(const StartNativeShareArgs& args) {
  if (!args.window_hwnd) return "monitor " + std::to_string(args.monitor_index);
  return parse_window_handle(*args.window_hwnd) ? "janela " + *args.window_hwnd : "janela inválida";
}

}  // namespace

Result<StartNativeShareArgs> read_start_args(const Json& args) {
  StartNativeShareArgs out;
  Error error;
  if (!read_into(args, "roomUrl", out.room_url, error) || !read_into(args, "token", out.token, error) ||
      !read_into(args, "monitorIndex", out.monitor_index, error) ||
      !read_into(args, "windowHwnd", out.window_hwnd, error) || !read_into(args, "width", out.width, error) ||
      !read_into(args, "height", out.height, error) || !read_into(args, "fps", out.fps, error) ||
      !read_into(args, "audio", out.audio, error) || !read_into(args, "hwAccel", out.hw_accel, error))
    return error;
  return out;
}

OutputSize output_size(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t width,
                       std::uint32_t height) {
  const std::uint32_t ew = even(width);
  const std::uint32_t eh = even(height);
  // A source of 2560 asked for 1920x1080 goes on to the scaled case and gives 1920x1080 for both
  // output and box. Asked for 2560 or wider, or with a zero side, it keeps its own size and the
  // box is 0 by 0.
  if (width == 0 || height == 0 || ew >= source_width) return {source_width, source_height, 0, 0};
  return {ew ? ew : source_width, eh ? eh : source_height, ew, eh};
}

std::uint32_t window_source_side(std::int64_t side) {
  // Zero and negative sides also end here. Above that the side is capped before the cast, so a
  // huge 64-bit value cannot wrap to a small one.
  if (side < 3) return 2;
  return even(static_cast<std::uint32_t>(std::min<std::int64_t>(side, INT32_MAX)));
}

std::uint32_t monitor_source_side(std::uint32_t side) { return even(side); }

void emit_share_ended(shell::AppHandle& app, std::string_view reason) {
  const Json payload{{"reason", reason}};
  if (auto sent = app.emit_event(kShareEndedEvent, payload); !sent)
    log::warn(kLogTarget, "native-share-ended not sent: " + sent.error());
}

void start_native_share(const ShareCommands& commands, shell::AppHandle& app,
                        std::shared_ptr<NativeShareState> state, const Json& json,
                        std::function<void(Result<void>)> done) {
  // Failures found before the waiter thread runs are answered on the caller's thread, before this
  // function returns; later answers come from the waiter.
  auto args = read_start_args(json);
  if (!args) return done(args.take_error());
  {
    // This lock covers the test alone, not the start that follows. Two starts may both pass while
    // neither is registered; the one that registers later replaces the other's handle.
    std::lock_guard lock(state->lock);
    if (state->stop_handle) {
      if (state->stop_handle->has_receiver()) return done(make_error(std::string(kAlreadySharing)));
      state->stop_handle.reset();  // that share has ended by itself
    }
  }
  // Neither the room's address nor its token goes to the log.
  log::info(kLogTarget, "iniciando: alvo=" + logged_target(*args) + " " + std::to_string(args->width) + "x" +
                            std::to_string(args->height) + "@" + std::to_string(args->fps) +
                            " audio=" + (args->audio ? "true" : "false") +
                            " hw_accel=" + (args->hw_accel ? "true" : "false"));
  auto resolved = resolve_target(commands.display, *args);
  if (!resolved) return done(resolved.take_error());
  const OutputSize size =
      output_size(resolved->source_width, resolved->source_height, args->width, args->height);

  auto [result_tx, result_rx] = start_result_channel();
  auto [stop_handle, stop_rx] = stop_channel();
  // Filled by position, and many neighbouring members are plain 32-bit numbers: a swapped pair
  // would still compile, so the order has to follow ShareSessionParams. The app goes in as a raw
  // pointer and must outlive the detached thread.
  ShareSessionParams params{&app,
                            std::move(result_tx),
                            std::move(stop_rx),
                            std::move(args->room_url),
                            std::move(args->token),
                            resolved->window,
                            resolved->monitor,
                            resolved->window_pid,
                            size.output_width,
                            size.output_height,
                            args->fps,
                            resolved->monitor ? resolved->monitor->refresh_hz : 0,
                            size.max_width,
                            size.max_height,
                            resolved->source_width,
                            resolved->source_height,
                            args->audio,
                            args->hw_accel};
  try {
    // The session function is copied into the thread, which may run on after `commands` is gone.
    std::thread share(
        [session = commands.session](ShareSessionParams p) {
          name_this_thread("native-share");
          // The room library starts threads from the share's own calls into it too, and they would take this
          // thread's capabilities: the same drop as on the library's loader, for this thread and its
          // children.
          (void)os::drop_thread_nice_capability();
          native_share_thread(session, std::move(p));
        },
        std::move(params));
    share.detach();
  } catch (const std::system_error& error) {
    return done(make_error(error.what()));
  }

  // The wait holds a thread of its own, never a worker of the runtime.
  auto answer = std::make_shared<std::function<void(Result<void>)>>(std::move(done));
  // `done` is shared because the lambda may be destroyed with a thread that could not be made, and
  // the answer is then given from the catch. The stop handle is dropped on that path too, so the
  // session already running ends.
  try {
    std::thread waiter(
        [state = std::move(state), answer, timeout = commands.start_timeout](StartResultReceiver receiver,
                                                                             ShareStopHandle handle) {
          name_this_thread("native-share-wait");
          auto result = receiver.wait(timeout);
          // Returning drops the stop handle. A session still setting up finds its channel closed
          // once it enters its loop, and ends there.
          if (!result) return (*answer)(make_error(std::string(kStartTimedOut)));
          if (!*result)
            return (*answer)(std::move(*result));  // the handle goes with this scope: the share ends
          {
            // The handle is stored before the answer goes out, so a stop sent right after the
            // success finds it.
            std::lock_guard lock(state->lock);
            state->stop_handle = std::move(handle);  // a share registered meanwhile is told to end
          }
          (*answer)({});
        },
        std::move(result_rx), std::move(stop_handle));
    waiter.detach();
  } catch (const std::system_error& error) {
    (*answer)(make_error(error.what()));
  }
}

// The share reads the sent true before it notices the closed channel, since a new value is looked
// for first. With the handle gone a new start is accepted at once, even while the old share is
// still shutting down.
void stop_native_share(NativeShareState& state) {
  std::lock_guard lock(state.lock);
  if (!state.stop_handle) return;
  (void)state.stop_handle->send(true);
  state.stop_handle.reset();
}

}  // namespace murvela::share
