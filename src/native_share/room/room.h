#pragma once

// The share's way into a media room: connect with a token, make video and audio sources and local tracks of
// them, publish the tracks with their encodings, push frames, read a track's sender statistics, follow the
// room's events and close. The session knows only this; the program backs it by the room client library,
// tests by a fake.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "native_share/room/waker.h"

namespace murvela::share::room {

// The disconnect reasons of the room protocol, by their wire values.
enum class DisconnectReason : int {
  unknown_reason = 0,
  client_initiated = 1,
  duplicate_identity = 2,
  server_shutdown = 3,
  participant_removed = 4,
  room_deleted = 5,
  state_mismatch = 6,
  join_failure = 7,
  migration = 8,
  signal_close = 9,
  room_closed = 10,
  user_unavailable = 11,
  user_rejected = 12,
  sip_trunk_failure = 13,
  connection_timeout = 14,
  media_failure = 15,
  agent_error = 16,
};

// A room event the share cares about: the room disconnected with a reason, or lost its connection and is
// reconnecting, or has it back; everything else is `other`.
struct RoomEvent {
  enum class Kind { disconnected, reconnecting, reconnected, other };
  Kind kind = Kind::other;
  int disconnect_reason = 0;
};

// The room's events in their order, then an end marker for good.
class RoomEvents {
 public:
  enum class Polled { event, empty, ended };

  void push(RoomEvent event) {
    {
      std::lock_guard lock(mutex_);
      if (ended_) return;
      queue_.push_back(event);
    }
    notify();
  }
  void end() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    notify();
  }
  Polled poll(RoomEvent& out) {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) {
      out = queue_.front();
      queue_.pop_front();
      return Polled::event;
    }
    return ended_ ? Polled::ended : Polled::empty;
  }
  void set_waker(std::shared_ptr<Waker> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
  }

 private:
  void notify() {
    std::shared_ptr<Waker> waker;
    {
      std::lock_guard lock(mutex_);
      waker = waker_;
    }
    if (waker) waker->wake();
  }
  std::mutex mutex_;
  std::deque<RoomEvent> queue_;
  bool ended_ = false;
  std::shared_ptr<Waker> waker_;
};

// A view of one I420 picture; the source copies what it needs before capture returns.
struct I420View {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* y = nullptr;
  const std::uint8_t* u = nullptr;
  const std::uint8_t* v = nullptr;
  std::uint32_t stride_y = 0;
  std::uint32_t stride_u = 0;
  std::uint32_t stride_v = 0;
  std::int64_t timestamp_us = 0;  // 0: the source stamps the time of the push
};

// The time a pushed frame carries: its own, or for 0 the wall-clock time of the push, in microseconds since
// the Unix epoch.
inline std::int64_t capture_timestamp_us(std::int64_t given) {
  if (given != 0) return given;
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class VideoSource {
 public:
  virtual ~VideoSource() = default;
  // Safe from any thread; never waits for the encoder.
  virtual void capture(const I420View& frame) = 0;
};

// Interleaved 16-bit samples.
struct AudioFrame {
  std::vector<std::int16_t> samples;
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
  std::uint32_t samples_per_channel = 0;
};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Returns once the source has taken the frame (it may wait while the source's queue is full).
  virtual Result<void> capture(AudioFrame frame) = 0;
};

// A local track; the session keeps it to read its statistics.
class LocalTrack {
 public:
  virtual ~LocalTrack() = default;
};

enum class VideoCodec { vp8, h264 };
enum class Degradation { maintain_resolution, maintain_framerate };

struct SimulcastLayer {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t max_bitrate = 0;
  double max_framerate = 0;
  bool operator==(const SimulcastLayer&) const = default;
};

// The publishing of a screen's video; the track source is always the screen share.
struct VideoPublishOptions {
  std::uint64_t max_bitrate = 0;
  double max_framerate = 0;
  VideoCodec codec = VideoCodec::vp8;
  bool simulcast = true;
  std::vector<SimulcastLayer> layers;
  Degradation degradation = Degradation::maintain_resolution;
  bool operator==(const VideoPublishOptions&) const = default;
};

// One entry of a track sender's statistics; the members of an "outbound-rtp" entry that a share prints, with
// an absent member read as 0, empty, false or "none".
struct StatsEntry {
  std::string type;
  std::string kind;
  bool active = false;
  std::string rid;
  std::uint32_t frame_width = 0;
  std::uint32_t frame_height = 0;
  double frames_per_second = 0;
  double target_bitrate = 0;
  std::string encoder_implementation;
  std::string quality_limitation_reason = "none";
};

class Room {
 public:
  virtual ~Room() = default;

  virtual RoomEvents& events() = 0;
  virtual Result<std::shared_ptr<VideoSource>> new_video_source(std::uint32_t width, std::uint32_t height,
                                                                bool screencast) = 0;
  virtual Result<std::shared_ptr<LocalTrack>> new_video_track(const std::string& name,
                                                              VideoSource& source) = 0;
  virtual Result<void> publish_video(LocalTrack& track, const VideoPublishOptions& options) = 0;
  // Processing (echo cancellation, noise suppression, gain control) is off.
  virtual Result<std::shared_ptr<AudioSource>> new_audio_source(std::uint32_t sample_rate,
                                                                std::uint32_t channels,
                                                                std::uint32_t queue_ms) = 0;
  virtual Result<std::shared_ptr<LocalTrack>> new_audio_track(const std::string& name,
                                                              AudioSource& source) = 0;
  // Published as the screen share's sound.
  virtual Result<void> publish_audio(LocalTrack& track) = 0;
  // Waits at most `limit` for the answer; an error when the track has no sender or no answer came.
  virtual Result<std::vector<StatsEntry>> track_stats(LocalTrack& track, std::chrono::milliseconds limit) = 0;
  // Leaves the room and waits until that is done; the tracks' publications end with it.
  virtual void close() = 0;
};

class RoomClient {
 public:
  virtual ~RoomClient() = default;
  // The error text is the client's own, and never holds the token.
  virtual Result<std::unique_ptr<Room>> connect(const std::string& url, const std::string& token) = 0;
};

}  // namespace murvela::share::room
