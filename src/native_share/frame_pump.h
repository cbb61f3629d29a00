#pragma once

// The frame pump: on a thread of its own, one push per frame period to the share's video source, of the
// newest frame in the slot or else the last one again, on a fixed grid that a late wake restarts instead of
// catching up in a burst.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "native_share/frame_capture.h"
#include "native_share/i420_frame.h"

namespace murvela::share {

// What the pump hands over; a timestamp of 0 asks the source to stamp the wall-clock time of the push.
struct VideoFrame {
  I420Ref buffer;
  int rotation = 0;
  std::int64_t timestamp_us = 0;
};

// The share's video source: where the room client takes frames for encoding. Frames may change size.
class VideoSink {
 public:
  virtual ~VideoSink() = default;
  virtual void capture_frame(const VideoFrame& frame) = 0;
};

// The monotonic clock and the waits of the pump; tests give a clock of their own.
class PumpClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~PumpClock() = default;
  virtual time_point now() = 0;
  // Returns no earlier than the duration.
  virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
  // A polite moment of busy-waiting.
  virtual void pause() = 0;
};
PumpClock& steady_pump_clock();

struct FramePumpParams {
  std::shared_ptr<VideoSink> video_source;
  std::shared_ptr<std::atomic<bool>> pump_stop;
  std::shared_ptr<LatestFrameSlot> frame_slot;
  FrameCounter pushed_frames;
  std::chrono::nanoseconds frame_period{1'000'000'000};
};

// 1 / max(fps, 1) seconds, to the nearest nanosecond.
std::chrono::nanoseconds frame_period(std::uint32_t fps);

// Waits in an OS sleep to 1.5 ms before the deadline, then spins to it.
void sleep_until_precise(PumpClock::time_point deadline, PumpClock& clock = steady_pump_clock());

// Runs until it reads pump_stop set, at the top of an iteration.
void frame_pump_thread(FramePumpParams params, PumpClock& clock = steady_pump_clock());

// The pump on its own thread "native-share-pump"; stopping sets the flag and joins, within one period.
class FramePump {
 public:
  // Throws std::system_error when the thread cannot be made.
  explicit FramePump(FramePumpParams params);
  FramePump(const FramePump&) = delete;
  FramePump& operator=(const FramePump&) = delete;
  ~FramePump() { stop(); }
  void stop();

 private:
  std::shared_ptr<std::atomic<bool>> stop_;
  std::thread thread_;
};

}  // namespace murvela::share
