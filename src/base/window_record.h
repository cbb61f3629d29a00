#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace murvela::shell {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// Which form of the app's own scheme a window's page is served under. The two are different origins, so their
// pages do not share local storage.
enum class SchemeForm { secure, plain };

// Everything a window is built from. Settings that have no meaning on this platform (macOS and Windows-only
// ones) are left out; see shell_window.h for how each one is applied.
struct WindowRecord {
  std::string label;
  std::string url = "index.html";  // a page of the app's own assets, relative to its root
  std::string title;
  double width = 800, height = 600;  // logical pixels; inner size
  std::optional<double> min_width, min_height;
  std::optional<double> max_width, max_height;
  std::optional<double> x, y;  // logical pixels; unset: centred or placed by the window manager
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  std::optional<Rgba> background_color;
  bool visible = true;
  bool focus = true;  // takes the keyboard focus when shown
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop_enabled = false;  // false: file drops reach the page as ordinary web drag-and-drop
  SchemeForm scheme = SchemeForm::secure;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool accept_first_mouse = false;  // the first click on the inactive window also acts on the page
};

}  // namespace murvela::shell
