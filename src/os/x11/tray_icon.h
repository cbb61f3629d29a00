#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace murvela::os::x11 {

// A notification-area icon on this desktop: shown by a StatusNotifier host when the session bus has one, else
// in an XEmbed tray. Main thread only.

struct TrayMenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave };
  enum class Button { left, right, middle };
  enum class ButtonState { up, down };
  Kind kind = Kind::click;
  Button button = Button::left;
  ButtonState state = ButtonState::up;
};

struct TrayIconSpec {
  std::string id;
  std::span<const std::uint8_t> rgba;  // rows of RGBA pixels, width × height × 4 bytes
  int width = 0, height = 0;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;  // opens on a right click only
  std::function<void(const std::string& item_id)> on_menu_event;
  std::function<void(const TrayIconEvent& event)> on_icon_event;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual Result<void> set_tooltip(const std::string& text) = 0;
};

// Creates and shows the icon; the application keeps it until it ends.
Result<void> create_tray_icon(TrayIconSpec spec);

// A handle on the icon with that id, or none when there is no such icon (never created, or gone).
std::unique_ptr<TrayIcon> find_tray_icon(std::string_view id);

// Whether the desktop shows tray icons at this moment: a StatusNotifier host on the session bus, or an XEmbed
// tray.
bool tray_host_present();

}  // namespace murvela::os::x11
