#pragma once

// What a share asks the screen capture for, and the handler that turns each captured frame into an I420
// buffer of even size, scaled into the share's box, left in the slot for the pump.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.h"
#include "native_share/i420_frame.h"
#include "os/x11/screen_capture.h"

namespace murvela::share {

// Counted by one thread, read and reset by the statistics in one exchange; wraps at 2^32.
using FrameCounter = std::shared_ptr<std::atomic<std::uint32_t>>;

struct ShareCaptureFlags {
  std::shared_ptr<LatestFrameSlot> frame_slot;
  FrameCounter captured_frames;
  std::uint32_t max_width = 0;  // the downscale box; 0 in either means none
  std::uint32_t max_height = 0;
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
