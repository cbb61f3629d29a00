#pragma once

// The share session on the thread "native-share": it joins the room with the share's token, publishes the
// screen (and the shared application's sound), starts the capture and the pump, answers the start command
// once, then serves the statistics interval, the stop channel, the room's events and the sound until the
// share ends, takes it down in a fixed order and tells the page why with "native-share-ended".

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/log.h"
#include "native_share/audio_capture.h"
#include "native_share/frame_capture.h"
#include "native_share/frame_pump.h"
#include "native_share/room/room.h"
#include "native_share/share_commands.h"

namespace murvela::share {

// The maximum bitrate of the screen's video by its output height and frame rate, in bit/s.
std::uint64_t screen_max_bitrate(std::uint32_t output_height, std::uint32_t fps);
// The one extra layer of a VP8 share.
room::SimulcastLayer screen_simulcast_layer(std::uint32_t output_width, std::uint32_t output_height,
                                            std::uint32_t fps);
// Codec, simulcast, bitrate, frame rate and degradation of the screen's video.
room::VideoPublishOptions screen_publish_options(std::uint32_t output_width, std::uint32_t output_height,
                                                 std::uint32_t fps, bool hw_accel);

// The name of a disconnect reason as "disconnected:" carries it; a value outside the protocol's table gives
// its number.
std::string disconnect_reason_name(int reason);

struct NativeShareEnded {
  std::string reason;
};
// {"reason":"…"} with no whitespace.
std::string serialize_share_ended(const NativeShareEnded& ended);

// What the session starts besides its room; the program's are the X11 capture, the pump thread and the
// PulseAudio thread, tests give fakes.
struct SharePlatform {
  std::shared_ptr<room::RoomClient> room_client;
  std::function<Result<void>(AudioCaptureParams)> start_audio;
  std::function<Result<std::unique_ptr<os::x11::ScreenCapture>>(CaptureItem item, std::uint32_t refresh_hz,
                                                                std::uint32_t fps, ShareCaptureFlags flags)>
      start_capture;
  // An error with the system's text when the thread cannot be made.
  std::function<Result<std::unique_ptr<FramePump>>(FramePumpParams)> start_pump;
  std::function<void(log::Level, const std::string&)> log;
  std::chrono::milliseconds stats_period{10'000};
  std::chrono::milliseconds audio_format_wait{5'000};
  // How long a report waits for the track's statistics before it gives up on them.
  std::chrono::milliseconds stats_wait{10'000};
  // How long the room may be without its connection, reconnecting, before the share ends as disconnected:
  // the room client itself gives up only after about 20 s, while the call's own room tells its loss at once,
  // and a share that looks alive that long to a user whose call shows it gone is one they cannot trust.
  std::chrono::milliseconds connection_grace{7'000};
};

// The program's: the room client library, the X11 capture, the pump and the PulseAudio thread.
SharePlatform program_share_platform();

// Runs one share to its end; see the header comment.
void native_share_session(ShareSessionParams params, const SharePlatform& platform);

}  // namespace murvela::share
