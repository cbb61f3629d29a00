#pragma once

// Starting and stopping a native share. The start reads its arguments, refuses while a share runs, resolves
// and measures the monitor or window, works out the published size, runs the share session on a thread of its
// own and answers from the session's start result; the stop tells a registered share to end.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "native_share/capture_lists.h"
#include "native_share/share_channels.h"
#include "shell/app_handle.h"

namespace murvela::share {

// The target the share's records carry in the log line.
inline constexpr std::string_view kLogTarget = "native-share";
inline constexpr std::string_view kShareEndedEvent = "native-share-ended";

struct StartNativeShareArgs {
  std::string room_url;
  std::string token;
  std::uint64_t monitor_index = 0;
  std::optional<std::string> window_hwnd;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  bool audio = false;
  bool hw_accel = false;
};

// The keys in order; the first one missing or mistyped gives the shell's argument error.
Result<StartNativeShareArgs> read_start_args(const Json& args);

struct OutputSize {
  std::uint32_t output_width = 0;
  std::uint32_t output_height = 0;
  // The downscale box; 0 by 0 when the frames keep the source's size.
  std::uint32_t max_width = 0;
  std::uint32_t max_height = 0;
};

// Only the requested width decides whether the frames are scaled down.
OutputSize output_size(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t width,
                       std::uint32_t height);

// The even source side of a window (at least 2) and of a monitor.
std::uint32_t window_source_side(std::int64_t side);
std::uint32_t monitor_source_side(std::uint32_t side);

// Everything a share needs, moved into its thread.
struct ShareSessionParams {
  shell::AppHandle* app = nullptr;
  StartResultSender start_result_tx;
  ShareStopReceiver share_stop_rx;
  std::string room_url;
  std::string token;
  std::optional<std::uint32_t> window;
  std::optional<os::x11::MonitorRecord> monitor;
  std::optional<std::uint32_t> window_pid;
  std::uint32_t output_width = 0;
  std::uint32_t output_height = 0;
  std::uint32_t fps = 0;
  std::uint32_t refresh_hz = 0;
  std::uint32_t max_width = 0;
  std::uint32_t max_height = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  bool audio = false;
  bool hw_accel = false;
};

// A share from its set-up to its end, on the thread "native-share": it sends one start result, watches its
// stop receiver, and once a started share ends it emits "native-share-ended".
using ShareSession = std::function<void(ShareSessionParams params)>;

// The session the program runs.
ShareSession default_share_session();

// Sends "native-share-ended" with the reason to every web view.
void emit_share_ended(shell::AppHandle& app, std::string_view reason);

struct ShareCommands {
  CaptureDisplay display;
  ShareSession session;
  std::chrono::milliseconds start_timeout{60'000};
};

inline constexpr std::string_view kAlreadySharing =
    "Já tem uma transmissão rodando — pare antes de começar outra.";
inline constexpr std::string_view kStartTimedOut =
    "A transmissão demorou mais de 60 s pra iniciar e o app desistiu. Tenta de novo; se continuar, manda os "
    "logs "
    "pelas Configurações.";

// Answers through done, from a thread of its own once the session reported or the time ran out; the caller's
// thread is not held during that wait.
void start_native_share(const ShareCommands& commands, shell::AppHandle& app,
                        std::shared_ptr<NativeShareState> state, const Json& args,
                        std::function<void(Result<void>)> done);

// Takes the registered share's handle out and asks it to stop; nothing when none is registered.
void stop_native_share(NativeShareState& state);

}  // namespace murvela::share
