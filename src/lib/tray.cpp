/*
 * Creates the tray icon, answers its menu and clicks, and keeps its tooltip in step with the voice
 * status. No icon object is stored here: set_tray_status finds it again by the id that create_tray
 * gave it. Both ways of reopening the window end in show_main_window.
 */
#include "lib/tray.h"

#include "lib/logo.h"
#include "lib/run.h"
#include "lib/tray_status.h"

namespace murvela::lib {

Result<void> create_tray(shell::AppHandle& app) {
  os::x11::TrayIconSpec spec;
  spec.id = std::string(kTrayIconId);
  spec.rgba = logo_rgba();
  spec.width = spec.height = kLogoSize;
  spec.tooltip = tray_tooltip("idle");
  // The ids must match those compared in on_tray_menu_event; the labels are only what the user
  // reads.
  spec.menu = {{"show", "Abrir a Murvela"}, {"quit", "Sair"}};
  spec.on_menu_event = [&app](const std::string& id) { on_tray_menu_event(app, id); };
  spec.on_icon_event = [&app](const os::x11::TrayIconEvent& event) { on_tray_icon_event(app, event); };
  return os::x11::create_tray_icon(std::move(spec));
}

void on_tray_menu_event(shell::AppHandle& app, const std::string& item_id) {
  if (item_id == "show") {
    show_main_window(app);
  } else if (item_id == "quit") {
    app.exit(0);
  }
}

void on_tray_icon_event(shell::AppHandle& app, const os::x11::TrayIconEvent& event) {
  using Event = os::x11::TrayIconEvent;
  if (event.kind == Event::Kind::click && event.button == Event::Button::left &&
      event.state == Event::ButtonState::up) {
    show_main_window(app);
  }
}

Result<void> set_tray_status(shell::AppHandle&, const std::string& status) {
  std::unique_ptr<os::x11::TrayIcon> icon = os::x11::find_tray_icon(kTrayIconId);
  // A missing icon counts as success, so the page gets no error for it.
  if (!icon) return {};
  return icon->set_tooltip(tray_tooltip(status));
}

void provide_tray(CommandBodies& bodies) {
  bodies.create_tray = create_tray;
  bodies.set_tray_status = set_tray_status;
}

}  // namespace murvela::lib
