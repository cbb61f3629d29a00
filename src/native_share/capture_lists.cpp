/*
 * Turns the display's window and monitor records into the picker's lists and their thumbnail
 * strings. What it knows of the screen comes through the CaptureDisplay passed in, which
 * x11_display fills with the real X11 functions, and nothing is kept between calls. Window
 * listing, lookup and previews share one basic filter, capturable_records; listing then drops more
 * windows by owner, title and size. A listed window's id leaves as decimal text, comes back
 * through parse_window_handle, and is checked against a newly read window list before a preview is
 * taken.
 */
#include "native_share/capture_lists.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

#include "base/utf8.h"
#include "native_share/thumbnail.h"

namespace murvela::share {
namespace {

// Names of desktop parts that show as ordinary windows on some systems; never a share's target.
constexpr std::array<std::string_view, 5> kExcludedApps = {"widgets.exe", "searchhost.exe",
                                                           "TextInputHost.exe", "ShellExperienceHost.exe",
                                                           "StartMenuExperienceHost.exe"};

// The sizes are compared first because this form of std::equal reads as many characters of b as a
// has. The casts matter too: tolower accepts no negative value but EOF, and a plain char above
// 0x7F may be negative.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The code points Unicode counts as white space. Zero-width characters such as U+200B are not
// among them, so a title made only of those still passes as visible text.
bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Whether valid UTF-8 text holds anything but white space.
bool has_visible_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shifted mask leaves just the payload bits of the lead byte. The ideographic space, E3 80
    // 80, has length 3: E3 & 0F is 3, and two continuation bytes with zero payload shift it to
    // 0x3000, which is white space.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (!white_space(c)) return true;
    i += length;
  }
  return false;
}

// This program and every process it started, its web engine's among them.
std::set<std::uint32_t> own_process_tree(const std::vector<os::ProcessEntry>& processes, std::uint32_t own) {
  std::multimap<std::uint32_t, std::uint32_t> children;
  for (const auto& p : processes)
    if (p.parent) children.emplace(*p.parent, p.pid);
  // own is in the tree from the start, so it is excluded even when the snapshot does not hold it.
  std::set<std::uint32_t> tree{own};
  std::vector<std::uint32_t> open{own};
  while (!open.empty()) {
    const std::uint32_t pid = open.back();
    open.pop_back();
    const auto [from, to] = children.equal_range(pid);
    // A pid is pushed only when first inserted, so the walk ends even if the parent links form a
    // loop, as reused pids can make them.
    for (auto it = from; it != to; ++it)
      if (tree.insert(it->second).second) open.push_back(it->second);
  }
  return tree;
}

std::vector<os::x11::TopLevelWindow> capturable_records(const std::vector<os::x11::TopLevelWindow>& all) {
  std::vector<os::x11::TopLevelWindow> out;
  for (const auto& w : all)
    if (w.viewable && !w.override_redirect && !w.tool) out.push_back(w);
  return out;
}

// A monitor's thumbnail: scaled by the display when it can, to the size the thumbnail rules give, else read
// whole and scaled here.
std::string monitor_preview(const CaptureDisplay& display, const os::x11::ScreenRect& rect) {
  constexpr std::uint32_t width = kMonitorThumbnailWidth;
  if (display.grab_screen_scaled && rect.width > 0 && rect.height > 0) {
    const auto plan = thumbnail_plan(std::uint64_t(rect.width), std::uint64_t(rect.height), width,
                                     kMonitorThumbnailMaxHeight);
    const std::int32_t height = std::int32_t(plan.height);
    const os::x11::ScreenRect part{rect.x, rect.y, rect.width, std::int32_t(plan.part_height)};
    // Only a picture of the size asked for stands in for the thumbnail.
    if (const auto image = display.grab_screen_scaled(part, {std::int32_t(width), height});
        image && image->width == std::int32_t(width) && image->height == height &&
        image->pixels.size() == std::size_t(width) * std::size_t(height) * 4)
      return bmp_data_url(image->pixels, image->width, image->height);
  }
  const auto image = display.grab_screen(rect);
  return image ? thumbnail_url(image->pixels, image->width, image->height, width, kMonitorThumbnailMaxHeight)
               : std::string();
}

// A window's thumbnail from only the part of it the thumbnail shows, scaled by the display when it can.
std::string window_preview(const CaptureDisplay& display, std::uint32_t id) {
  const auto rect = display.window_rect(id);
  if (!rect) return {};
  const auto plan = window_thumbnail_plan(rect->width, rect->height);
  if (!plan) return {};
  // Relative to the window's own content, not to the screen, hence the zero origin.
  const os::x11::ScreenRect part{0, 0, std::int32_t(plan->part_width), std::int32_t(plan->part_height)};
  const auto image =
      display.grab_window_part(id, part, {std::int32_t(plan->width), std::int32_t(plan->height)});
  // The byte count must be four per pixel of the stated size, since the functions below are given
  // only the pixels and that size.
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != std::size_t(image->width) * std::size_t(image->height) * 4)
    return {};
  if (image->width == std::int32_t(plan->width) && image->height == std::int32_t(plan->height))
    return bmp_data_url(image->pixels, image->width, image->height);
  // The part came at its own size (a window narrower than the thumbnail, say): scaled here.
  if (image->width != part.width || image->height != part.height) return {};
  return thumbnail_url(image->pixels, image->width, image->height, kWindowThumbnailWidth,
                       kWindowThumbnailMaxHeight);
}

}  // namespace

Json to_json(const WindowInfo& w) {
  return Json{{"hwnd", w.hwnd}, {"title", w.title}, {"app", w.app},
              {"pid", w.pid},   {"width", w.width}, {"height", w.height}};
}

Json to_json(const MonitorInfo& m) {
  return Json{{"index", m.index},
              {"name", m.name},
              {"width", m.width},
              {"height", m.height},
              {"refreshRate", m.refresh_rate}};
}

CaptureDisplay x11_display() {
  CaptureDisplay display;
  display.monitors = os::x11::monitors;
  display.windows = os::x11::windows;
  display.window_rect = os::x11::window_rect;
  display.grab_window_part = os::x11::grab_window_part;
  display.grab_screen = os::x11::grab_screen;
  display.grab_screen_scaled = os::x11::grab_screen_scaled;
  display.processes = [] { return os::process_snapshot(); };
  display.own_pid = os::own_pid();
  return display;
}

std::optional<std::int64_t> parse_window_handle(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Tested after the sign is gone, so a lone "-" is refused as well as empty text.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Read as the negative number, whose range holds the most negative value too.
  std::int64_t value = 0;
  for (const char c : text) {
    const int digit = c - '0';
    // Catches an overflow before it can happen; the division truncates toward zero, so the limit
    // depends on the digit. With value at -922337203685477580, the digit 8 has that very limit and
    // gives INT64_MIN, while 9 has the limit -922337203685477579 and is refused.
    if (value < (INT64_MIN + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // 9223372036854775808 without a minus sign does not fit the signed range, and the negation below
  // would overflow.
  if (value == INT64_MIN) return std::nullopt;
  return -value;
}

Result<std::vector<WindowInfo>> list_windows(const CaptureDisplay& display) {
  auto all = display.windows();
  if (!all) return all.take_error();
  const auto processes = display.processes();
  const auto own = own_process_tree(processes, display.own_pid);
  std::map<std::uint32_t, std::string> names;
  for (const auto& p : processes) names.emplace(p.pid, p.name);

  std::vector<WindowInfo> out;
  for (const auto& w : capturable_records(*all)) {
    // A title changed by the lossy conversion was not valid UTF-8. This has to come before
    // has_visible_text, which decodes without checking.
    if (utf8_lossy(w.title) != w.title) continue;
    // pid 0 marks a window without a process id, whose owner cannot be checked against this
    // program's tree.
    if (w.pid == 0 || w.pid == display.own_pid) continue;
    if (!has_visible_text(w.title)) continue;
    if (own.contains(w.pid)) continue;
    const auto name = names.find(w.pid);
    // A process absent from the snapshot leaves app empty, which matches no excluded name, so the
    // window can still be listed.
    const std::string app = name == names.end() ? std::string() : name->second;
    if (std::any_of(kExcludedApps.begin(), kExcludedApps.end(),
                    [&](std::string_view excluded) { return equal_ignoring_ascii_case(app, excluded); }))
      continue;
    if (w.width < kMinimumWindowSide || w.height < kMinimumWindowSide) continue;
    out.push_back(WindowInfo{std::to_string(w.id), w.title, app, w.pid, static_cast<std::uint32_t>(w.width),
                             static_cast<std::uint32_t>(w.height)});
  }
  return out;
}

std::optional<os::x11::TopLevelWindow> capturable_window(const CaptureDisplay& display, std::int64_t handle) {
  // X window ids are 32-bit and 0 is no window, so other values are refused without asking the
  // display.
  if (handle <= 0 || handle > INT64_C(0xFFFFFFFF)) return std::nullopt;
  auto all = display.windows();
  if (!all) return std::nullopt;
  for (auto& w : capturable_records(*all))
    if (w.id == handle) return std::move(w);
  return std::nullopt;
}

std::vector<std::string> window_previews(const CaptureDisplay& display,
                                         const std::vector<std::string>& hwnds) {
  std::vector<std::string> out;
  out.reserve(hwnds.size());
  // A handle from the page reaches the display only when it names a capturable window as they are now.
  std::set<std::int64_t> capturable;
  // If the window list fails, the set stays empty and every handle gets an empty string.
  if (auto all = display.windows())
    for (const auto& w : capturable_records(*all)) capturable.insert(w.id);
  for (const auto& text : hwnds) {
    const auto handle = parse_window_handle(text);
    if (!handle || !capturable.contains(*handle)) {
      // The empty entry holds the place, so results match hwnds by position.
      out.emplace_back();
      continue;
    }
    out.push_back(window_preview(display, static_cast<std::uint32_t>(*handle)));
  }
  return out;
}

Result<std::vector<MonitorInfo>> list_monitors(const CaptureDisplay& display) {
  auto records = display.monitors();
  if (!records) return records.take_error();
  std::vector<MonitorInfo> out;
  for (std::size_t i = 0; i < records->size(); ++i) {
    const auto& m = (*records)[i];
    out.push_back(MonitorInfo{display_number(i), m.name, m.mode_width, m.mode_height, m.refresh_hz});
  }
  return out;
}

// A failed monitor list gives an empty vector, not an error. The records are read anew here, so
// entries match an earlier list_monitors result only while the monitors stay the same.
std::vector<std::string> monitor_previews(const CaptureDisplay& display) {
  auto records = display.monitors();
  std::vector<std::string> out;
  if (!records) return out;
  for (const auto& m : *records) {
    out.push_back(m.rect.width > 0 && m.rect.height > 0 ? monitor_preview(display, m.rect) : std::string());
  }
  return out;
}

}  // namespace murvela::share
