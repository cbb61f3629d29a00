#pragma once

// What the share picker lists: the monitors and windows a share can capture, and their thumbnails. The
// display behind them is a table of functions, so the rules can be held against a display of a test's own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "os/process.h"
#include "os/x11/capture_targets.h"

namespace murvela::share {

struct WindowInfo {
  std::string hwnd;
  std::string title;
  std::string app;
  std::uint32_t pid = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct MonitorInfo {
  std::uint64_t index = 0;
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t refresh_rate = 0;
};

Json to_json(const WindowInfo& window);
Json to_json(const MonitorInfo& monitor);

// The display and the processes as the lists see them.
struct CaptureDisplay {
  std::function<Result<std::vector<os::x11::MonitorRecord>>()> monitors;
  std::function<Result<std::vector<os::x11::TopLevelWindow>>()> windows;
  std::function<std::optional<os::x11::ScreenRect>(std::uint32_t id)> window_rect;
  // A part of a window's own content, scaled down to the size when the display can (os::x11's rule).
  std::function<std::optional<os::x11::Image>(std::uint32_t id, const os::x11::ScreenRect& part,
                                              const os::x11::ScaledSize& size)>
      grab_window_part;
  std::function<std::optional<os::x11::Image>(const os::x11::ScreenRect&)> grab_screen;
  // A monitor's picture scaled down by the display itself: a full screen read is slow over the X socket.
  // Unset, or none for one monitor, and that picture is read whole and scaled here.
  std::function<std::optional<os::x11::Image>(const os::x11::ScreenRect&, const os::x11::ScaledSize&)>
      grab_screen_scaled;
  std::function<std::vector<os::ProcessEntry>()> processes;
  std::uint32_t own_pid = 0;
};

// The X display this program runs on.
CaptureDisplay x11_display();

inline constexpr std::int32_t kMinimumWindowSide = 120;

// A window handle text: an optional sign, then decimal digits only, within the signed 64-bit range.
std::optional<std::int64_t> parse_window_handle(std::string_view text);

// A monitor's display number: its place in the display's list, from 1.
inline std::uint64_t display_number(std::size_t position) { return position + 1; }

// The windows a share may capture, from the top of the stack down: viewable, not a tool or override-redirect
// window, titled in valid UTF-8 with more than white space, at least 120 x 120, and owned by a process that
// is neither this program nor one it started (its web engine's).
Result<std::vector<WindowInfo>> list_windows(const CaptureDisplay& display);
// The window of the handle when it is capturable now: a top-level window that is viewable and neither a tool
// nor an override-redirect window. It need not be listed (a window without a process id, or one opened after
// the list was read); none for any other handle.
std::optional<os::x11::TopLevelWindow> capturable_window(const CaptureDisplay& display, std::int64_t handle);

// One entry per handle, 240 px wide; "" where the handle is not a capturable window or its picture failed.
std::vector<std::string> window_previews(const CaptureDisplay& display,
                                         const std::vector<std::string>& hwnds);

Result<std::vector<MonitorInfo>> list_monitors(const CaptureDisplay& display);
// One entry per monitor in the list's order, 360 px wide; "" where a picture failed. Never fails.
std::vector<std::string> monitor_previews(const CaptureDisplay& display);

}  // namespace murvela::share
