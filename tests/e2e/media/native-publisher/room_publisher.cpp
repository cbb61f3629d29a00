// A test program: joins a room through the share's room client and publishes a moving synthetic picture as
// "screen_native" (and, with --tone, a 440 Hz tone as "screen_native_audio") until its standard input closes.
// The address and token come from MURVELA_ROOM_URL and MURVELA_ROOM_TOKEN, so no token is on a command line.
#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "native_share/room/ffi_room_client.h"

using namespace murvela::share::room;

namespace {

// The main thread connects, creates source and track, publishes, then draws and captures a picture
// 30 times a second, checking standard input before each one. With a tone, a second thread feeds
// the audio source until the shared stop flag is set. Standard input has to be held open by the
// caller: one already at end of file ends the loop before the first frame.
bool stdin_closed() {
  pollfd fd{0, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return false;
  char byte;
  // Bytes that arrive are discarded, one per call, so unread input delays the end: 30 bytes
  // waiting at the close hold it back by about a second of frames.
  return read(0, &byte, 1) <= 0;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Output to a pipe is block buffered, so without the flush a waiting reader would not see the
  // line in time.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const char* url = std::getenv("MURVELA_ROOM_URL");
  const char* token = std::getenv("MURVELA_ROOM_TOKEN");
  if (!url || !token) {
    say("MURVELA_ROOM_URL and MURVELA_ROOM_TOKEN are needed");
    return 2;
  }
  bool tone = false;
  bool h264 = false;
  for (int i = 1; i < argc; ++i) {
    tone = tone || std::strcmp(argv[i], "--tone") == 0;
    h264 = h264 || std::strcmp(argv[i], "--h264") == 0;
  }
  constexpr std::uint32_t kWidth = 640, kHeight = 360, kFps = 30;

  auto client = ffi_room_client();
  auto room = client->connect(url, token);
  if (!room) {
    say("connect failed: " + room.error());
    return 1;
  }
  say("connected");
  auto source = (*room)->new_video_source(kWidth, kHeight, true);
  if (!source) return say("source failed: " + source.error()), 1;
  auto track = (*room)->new_video_track("screen_native", **source);
  if (!track) return say("track failed: " + track.error()), 1;
  VideoPublishOptions options;
  options.max_bitrate = 1'500'000;
  options.max_framerate = kFps;
  options.codec = h264 ? VideoCodec::h264 : VideoCodec::vp8;
  options.simulcast = !h264;
  if (auto published = (*room)->publish_video(**track, options); !published)
    return say("publish failed: " + published.error()), 1;
  say("published video");

  // Declared outside the branch so that source and track outlive it; the sound thread uses the
  // source by reference.
  std::shared_ptr<AudioSource> audio;
  std::shared_ptr<LocalTrack> audio_track;
  if (tone) {
    auto made = (*room)->new_audio_source(48000, 2, 100);
    if (!made) return say("audio source failed: " + made.error()), 1;
    audio = *made;
    auto made_track = (*room)->new_audio_track("screen_native_audio", *audio);
    if (!made_track) return say("audio track failed: " + made_track.error()), 1;
    audio_track = *made_track;
    if (auto published = (*room)->publish_audio(*audio_track); !published)
      return say("audio publish failed: " + published.error()), 1;
    say("published audio");
  }

  std::thread sound;
  std::atomic<bool> stop{false};
  if (audio) {
    sound = std::thread([&] {
      // Counts on across buffers to keep the phase continuous. A 10 ms buffer holds 4.4 periods of
      // 440 Hz, so restarting at zero would click at each join.
      std::uint64_t n = 0;
      while (!stop) {
        // 480 samples for each of two interleaved channels make 960 values, or 10 ms at 48 kHz.
        AudioFrame frame{std::vector<std::int16_t>(960), 48000, 2, 480};
        for (std::size_t i = 0; i < 480; ++i, ++n) {
          const auto s =
              static_cast<std::int16_t>(std::lround(10000 * std::sin(2 * M_PI * 440.0 * n / 48000)));
          frame.samples[2 * i] = frame.samples[2 * i + 1] = s;
        }
        (void)audio->capture(std::move(frame));  // paced by the source's queue
      }
    });
  }

  std::vector<std::uint8_t> y(kWidth * kHeight), u(kWidth * kHeight / 4, 90), v(kWidth * kHeight / 4, 200);
  auto next = std::chrono::steady_clock::now();
  for (std::uint64_t frame = 0; !stdin_closed(); ++frame) {
    // The bar moves 8 pixels a frame and wraps after 80 frames; at frame 79 it starts at column
    // 632 and only 8 columns show.
    const std::uint32_t bar = (frame * 8) % kWidth;
    for (std::uint32_t row = 0; row < kHeight; ++row)
      for (std::uint32_t col = 0; col < kWidth; ++col)
        y[row * kWidth + col] =
            (col >= bar && col < bar + 64) ? 235 : static_cast<std::uint8_t>(16 + row / 3);
    (*source)->capture({kWidth, kHeight, y.data(), u.data(), v.data(), kWidth, kWidth / 2, kWidth / 2, 0});
    if (frame % (kFps * 2) == 0) {
      if (auto stats = (*room)->track_stats(**track, std::chrono::seconds(5)))
        for (const auto& entry : *stats)
          if (entry.type == "outbound-rtp" && entry.kind == "video" && entry.active)
            say("stats [" + entry.rid + "] " + std::to_string(entry.frame_width) + "x" +
                std::to_string(entry.frame_height) + " " + entry.encoder_implementation);
      // Events are drained only here, every 60 frames, so a disconnect is printed late, and it
      // does not end the loop.
      RoomEvent event;
      while ((*room)->events().poll(event) == RoomEvents::Polled::event)
        if (event.kind == RoomEvent::Kind::disconnected)
          say("disconnected " + std::to_string(event.disconnect_reason));
    }
    // Advancing the deadline rather than sleeping a fixed time keeps drawing time from adding up;
    // after a stall, frames follow without sleeping until the schedule is caught up.
    next += std::chrono::microseconds(1'000'000 / kFps);
    std::this_thread::sleep_until(next);
  }
  stop = true;
  // The thread sees the flag once its current capture returns. Joining before the room closes
  // means no audio is captured into a closed room.
  if (sound.joinable()) sound.join();
  (*room)->close();
  say("closed");
  return 0;
}
