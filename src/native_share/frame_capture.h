#pragma once

// What a share asks the screen capture for, and the handler that turns each captured frame into an I420
// buffer of even size, scaled into the share's box, left in the slot for the pump.

#include <libyuv/scale.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/result.h"
#include "native_share/i420_frame.h"
#include "os/x11/screen_capture.h"

namespace murvela::share {

// Counted by one thread, read and reset by the statistics in one exchange; wraps at 2^32.
using FrameCounter = std::shared_ptr<std::atomic<std::uint32_t>>;

// The even size of the newest frame the capture converted, width in the high half; 0 before the first.
class CapturedSize {
 public:
  void store(std::uint32_t width, std::uint32_t height) {
    packed_.store(std::uint64_t(width) << 32 | height, std::memory_order_relaxed);
  }
  // The size, or the fallback while no frame has come.
  std::pair<std::uint32_t, std::uint32_t> load_or(std::uint32_t width, std::uint32_t height) const {
    const std::uint64_t packed = packed_.load(std::memory_order_relaxed);
    if (packed == 0) return {width, height};
    return {std::uint32_t(packed >> 32), std::uint32_t(packed)};
  }

 private:
  std::atomic<std::uint64_t> packed_{0};
};

struct ShareCaptureFlags {
  std::shared_ptr<LatestFrameSlot> frame_slot;
  FrameCounter captured_frames;
  std::uint32_t max_width = 0;  // the downscale box; 0 in either means none
  std::uint32_t max_height = 0;
  // Where the statistics read the size the frames come in, which a window's resize changes; none in benches.
  std::shared_ptr<CapturedSize> captured_size = nullptr;
};

// The capture's support questions; an error counts as unsupported.
struct CaptureSupport {
  std::function<Result<bool>()> cursor;
  std::function<Result<bool>()> border;
  std::function<Result<bool>()> min_update_interval;
};
CaptureSupport x11_capture_support();

// A window id, or the monitor's area on the screen.
using CaptureItem = std::variant<std::uint32_t, os::x11::ScreenRect>;

struct ShareCaptureSettings {
  CaptureItem item;
  std::optional<bool> cursor;  // unset: the system's default
  std::optional<bool> border;
  std::optional<std::chrono::microseconds> min_update_interval;
  std::uint32_t refresh_hz = 0;
  ShareCaptureFlags flags;
  // The share's frame rate, which paces the capture where the display gives no refresh rate.
  std::uint32_t fps = 0;
};

// Asks the support questions (cursor, border, minimum interval), logs what is missing and the pacing, and
// sets only what is supported.
ShareCaptureSettings build_capture_settings(CaptureItem item, std::uint32_t refresh_hz, std::uint32_t fps,
                                            ShareCaptureFlags flags,
                                            const CaptureSupport& support = x11_capture_support(),
                                            const std::function<void(std::string_view)>& log_info = nullptr);

// The filter a frame is scaled into the box with: bilinear while the box is more than half the frame each
// way, where it reads every pixel and costs a quarter to a third less than the box filter on a busy machine
// (1920x1080 into 1280x720); below half it would skip pixels, and the box filter averages them all.
libyuv::FilterMode downscale_filter(std::uint32_t width, std::uint32_t height, std::uint32_t box_width,
                                    std::uint32_t box_height);

class ShareCaptureHandler : public os::x11::FrameHandler {
 public:
  explicit ShareCaptureHandler(ShareCaptureFlags flags);
  Result<void> on_frame_arrived(os::x11::CaptureFrame& frame) override;

 private:
  std::shared_ptr<I420Buffer> conversion_buffer_;
  ShareCaptureFlags flags_;
};

// Starts capturing with the settings, each frame through a ShareCaptureHandler; a display text when the item
// cannot be captured.
Result<std::unique_ptr<os::x11::ScreenCapture>> start_share_capture(const ShareCaptureSettings& settings);

}  // namespace murvela::share
