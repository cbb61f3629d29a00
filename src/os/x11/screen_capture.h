#pragma once

// Continuous capture of one monitor area or one window, on a thread and X connection of its own: XShm reads
// (plain image reads where the server has no shared memory), XDamage to skip frames where nothing changed,
// Composite so that a covered window is still read whole, and the XFixes cursor blended into the pixels.
// Requests go through xcb, where a failed request is an error reply and not Xlib's process-wide handler, so a
// window that disappears mid-read ends only its capture.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "base/result.h"
#include "os/x11/capture_targets.h"

namespace murvela::os::x11 {

// What the display can honour. Each opens a connection of its own; an error when the display cannot be
// reached.
Result<bool> cursor_capture_supported();       // XFixes cursor images
Result<bool> border_setting_supported();       // X draws no capture border: it is always off
Result<bool> min_update_interval_supported();  // the capture thread paces itself

// The frame's pixels: height rows of width 4-byte pixels (blue, green, red, alpha), row_pitch bytes apart.
struct PixelView {
  const std::uint8_t* data = nullptr;
  std::size_t row_pitch = 0;
};

// One captured frame; its pixels are read only when asked and stay valid until the handler returns.
class CaptureFrame {
 public:
  virtual ~CaptureFrame() = default;
  virtual std::uint32_t width() const = 0;
  virtual std::uint32_t height() const = 0;
  virtual Result<PixelView> read_pixels() = 0;
};

// Called on the capture thread, one frame at a time; an error ends the capture, which keeps it.
class FrameHandler {
 public:
  virtual ~FrameHandler() = default;
  virtual Result<void> on_frame_arrived(CaptureFrame& frame) = 0;
};

struct CaptureRequest {
  std::variant<std::uint32_t, ScreenRect> item;  // a window id, or the monitor's area on the screen
  std::optional<bool> cursor;                    // unset: drawn
  std::optional<bool> border;                    // unset: none (X has none to draw)
  // The shortest time between two frames; unset: one frame per display refresh.
  std::optional<std::chrono::microseconds> min_update_interval;
  std::uint32_t refresh_hz = 0;  // the display's rate; 0 when it is not known
  // The rate the frames are wanted at (0 counts as 1): where the display's rate is not known, frames come no
  // faster than this. Unset, and an unknown display rate counts as 60.
  std::optional<std::uint32_t> wanted_fps;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Ends the capture thread if it still runs; the handler's error, if one ended the capture.
  virtual Result<void> stop() = 0;
  // Whether the capture ended by itself: its window went away, a read failed or the display was lost.
  virtual bool ended() const = 0;
};

// Builds the handler on the capture thread, then sends it every frame until stopped; an error text when the
// item cannot be captured at all.
Result<std::unique_ptr<ScreenCapture>> start_capture(
    const CaptureRequest& request, std::function<std::unique_ptr<FrameHandler>()> make_handler);

}  // namespace murvela::os::x11
