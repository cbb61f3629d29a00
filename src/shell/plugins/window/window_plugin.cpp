/*
 * Lets a page control its own window: show, hide, move, resize, drag, and set the badge and
 * overlay icon. The commands find the window through the caller's label and answer null unless
 * they report a value. Qt works in logical pixels while pages receive physical ones, so positions
 * and sizes are scaled on the way out, and requests pass through window_geometry on the way in. A
 * filter on the application, installed in setup and removed in teardown, reports window moves.
 */
#include "shell/plugins/window/window_plugin.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <map>

#include "app_context.h"
#include "shell/args.h"
#include "shell/plugins/image/image.h"
#include "shell/plugins/window/window_geometry.h"
#include "shell/window.h"

namespace murvela::plugins {

namespace {

using shell::CallContext;

// Looked up again for each call instead of being cached. A success also promises a widget, which
// lets the commands dereference widget() without a check of their own.
Result<shell::Window*> own_window(const CallContext& call) {
  shell::Window* window = call.app.window(call.window_label);
  if (!window || !window->widget()) return make_error("window not found");
  return window;
}

double scale_of(QWidget& widget) { return widget.devicePixelRatioF(); }

// lround rounds halves away from zero: (100, 50) at scale 1.25 becomes (125, 63).
Json physical_point(QPoint point, double scale) {
  return Json{{"x", std::lround(point.x() * scale)}, {"y", std::lround(point.y() * scale)}};
}

// Reads "unit": "physical" (the default given) or "logical".
Result<std::string> unit_of(std::string_view function, const Json& args, const char* fallback) {
  // Without a unit the command's fallback applies, and the two users differ: set_position falls
  // back to physical, set_size to logical. The match is exact, so "Logical" is refused.
  auto unit = shell::arg<std::optional<std::string>>(function, args, "unit");
  if (!unit) return unit.take_error();
  std::string name = unit->value_or(fallback);
  if (name != "logical" && name != "physical")
    return make_error(shell::argument_error(function, "unit", "expected \"physical\" or \"logical\""));
  return name;
}

// How the window reads a request's values: their unit, its screen's scale and the desktop it may cover.
WindowSpace space_of(const std::string& unit, QWidget& widget) {
  WindowSpace space;
  space.scale = scale_of(widget);
  space.to_physical = unit == "logical" ? space.scale : 1.0;
  // A widget without a screen uses the primary one. Without any screen the desktop stays 0, which
  // turns the size clamp off.
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // virtualSize covers all screens that form one desktop together, so a window may be made wider
    // than a single monitor.
    const QSize desktop = screen->virtualSize();
    space.desktop_width = desktop.width();
    space.desktop_height = desktop.height();
  }
  return space;
}

// Runs a step on the calling window; its errors pass through.
void window_step(shell::Plugin& plugin, const char* function, Result<void> (*step)(shell::Window&)) {
  plugin.sync(function, [step](const CallContext& call, const Json&) -> Result<Json> {
    auto window = own_window(call);
    if (!window) return window.take_error();
    if (auto done = step(**window); !done) return done.take_error();
    return Json(nullptr);
  });
}

// The launcher entry's unread count, as docks and panels read it (the Unity launcher API).
void send_launcher_count(const std::string& desktop_id, std::int64_t count) {
  auto signal = QDBusMessage::createSignal(QStringLiteral("/com/dravo/desktop/launcher"),
                                           QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                           QStringLiteral("Update"));
  // The count is wrapped as a 64-bit integer so that it has that type on D-Bus. At 0 the
  // count-visible flag is false, which tells the launcher to hide the badge.
  QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue<qint64>(count)},
                         {QStringLiteral("count-visible"), count > 0}};
  signal << QString::fromStdString("application://" + desktop_id + ".desktop") << properties;
  // A signal has no reply, so the command succeeds whether or not a dock is listening.
  QDBusConnection::sessionBus().send(signal);
}

// Sends "window:moved" for every move of one of the program's windows.
class MoveWatcher : public QObject {
 public:
  explicit MoveWatcher(shell::AppHandle& app) : app_(app) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // The filter returns false on each path, so the event still reaches its widget; returning true
    // would swallow it.
    if (event->type() != QEvent::Move) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    // Child widgets get move events too, for example during layout; only top-level ones can match
    // a program window.
    if (!widget || !widget->isWindow()) return false;
    // The event knows only the widget, so the matching window is searched to learn the label that
    // receives the message. A top-level widget outside the list, such as a popup, sends nothing.
    for (shell::Window* window : app_.windows()) {
      if (window->widget() != widget) continue;
      (void)app_.emit_event_to(window->label(), kWindowMovedEvent,
                               physical_point(widget->frameGeometry().topLeft(), scale_of(*widget)));
      break;
    }
    return false;
  }

 private:
  // Held by reference, so the app handle must outlive the watcher.
  shell::AppHandle& app_;
};

}  // namespace

shell::Plugin window_plugin(std::shared_ptr<ResourceTable> resources) {
  shell::Plugin plugin{"window"};
  // The slot is shared by both hooks: setup fills it and teardown empties it.
  auto watcher = std::make_shared<std::unique_ptr<MoveWatcher>>();
  plugin.setup = [watcher](shell::AppHandle& app) -> Result<void> {
    *watcher = std::make_unique<MoveWatcher>(app);
    // Installed on the application object, the filter sees the events of the widgets without being
    // attached to each window, including windows opened later.
    qApp->installEventFilter(watcher->get());
    return {};
  };
  plugin.teardown = [watcher](shell::AppHandle&) {
    // Taken off the application before the watcher is destroyed. The null check covers a teardown
    // without a setup.
    if (*watcher) qApp->removeEventFilter(watcher->get());
    watcher->reset();
  };

  window_step(plugin, "close", [](shell::Window& w) { return w.close(); });
  window_step(plugin, "hide", [](shell::Window& w) { return w.hide(); });
  window_step(plugin, "show", [](shell::Window& w) { return w.show(); });
  window_step(plugin, "unminimize", [](shell::Window& w) { return w.unminimize(); });
  window_step(plugin, "set_focus", [](shell::Window& w) { return w.set_focus(); });
  window_step(plugin, "minimize", [](shell::Window& w) -> Result<void> {
    w.widget()->showMinimized();
    return {};
  });
  window_step(plugin, "toggle_maximize", [](shell::Window& w) -> Result<void> {
    QWidget& widget = *w.widget();
    // The widget's current state decides, so a window the user maximized by hand is restored by
    // the next call.
    widget.isMaximized() ? widget.showNormal() : widget.showMaximized();
    return {};
  });
  window_step(plugin, "start_dragging", [](shell::Window& w) -> Result<void> {
    // The handle is null until the native window exists, and startSystemMove returns false when
    // the platform cannot do the move; both give the same error.
    QWindow* handle = w.widget()->windowHandle();
    if (!handle || !handle->startSystemMove())
      return make_error("Não foi possível arrastar a janela: o gerenciador de janelas não deixou.");
    return {};
  });

  // The arguments are read before the window, so a wrong record is refused the same way from any window.
  plugin.sync("set_position", [](const CallContext& call, const Json& args) -> Result<Json> {
    auto x = shell::arg<double>("set_position", args, "x");
    if (!x) return x.take_error();
    auto y = shell::arg<double>("set_position", args, "y");
    if (!y) return y.take_error();
    auto unit = unit_of("set_position", args, "physical");
    if (!unit) return unit.take_error();
    auto window = own_window(call);
    if (!window) return window.take_error();
    QWidget& widget = *(*window)->widget();
    // A physical x of 300 on a screen with scale 1.5 becomes a logical 200, the unit that move
    // expects.
    auto point = window_position("set_position", *x, *y, space_of(*unit, widget));
    if (!point) return point.take_error();
    widget.move(point->x, point->y);
    return Json(nullptr);
  });
  plugin.sync("set_size", [](const CallContext& call, const Json& args) -> Result<Json> {
    auto width = shell::arg<double>("set_size", args, "width");
    if (!width) return width.take_error();
    auto height = shell::arg<double>("set_size", args, "height");
    if (!height) return height.take_error();
    auto unit = unit_of("set_size", args, "logical");
    if (!unit) return unit.take_error();
    auto window = own_window(call);
    if (!window) return window.take_error();
    QWidget& widget = *(*window)->widget();
    // Checked and clamped before the widget is touched, so a refused size leaves the window as it
    // is.
    auto checked = window_size("set_size", *width, *height, space_of(*unit, widget));
    if (!checked) return checked.take_error();
    const QSize size(checked->width, checked->height);
    // A window the user may not resize has a fixed size, which a plain resize cannot change: the page still
    // sizes it to its content (the call widget grows and shrinks with the people in the call).
    if (widget.minimumSize() == widget.maximumSize())
      widget.setFixedSize(size);
    else
      widget.resize(size);
    return Json(nullptr);
  });
  plugin.sync("outer_position", [](const CallContext& call, const Json&) -> Result<Json> {
    auto window = own_window(call);
    if (!window) return window.take_error();
    QWidget& widget = *(*window)->widget();
    // Includes the window manager's frame, and is computed the same way as the point in
    // "window:moved", so the two can be compared.
    return physical_point(widget.frameGeometry().topLeft(), scale_of(widget));
  });
  plugin.sync("available_monitors", [](const CallContext&, const Json&) -> Result<Json> {
    Json monitors = Json::array();
    // Works without a window of the caller's. Each screen is converted with its own scale: 1920 ×
    // 1080 logical pixels at 1.25 are reported as 2400 × 1350.
    for (const QScreen* screen : QGuiApplication::screens()) {
      const double scale = screen->devicePixelRatio();
      const QRect geometry = screen->geometry();
      monitors.push_back({{"name", screen->name().toStdString()},
                          {"position", physical_point(geometry.topLeft(), scale)},
                          {"size",
                           {{"width", std::lround(geometry.width() * scale)},
                            {"height", std::lround(geometry.height() * scale)}}},
                          {"scaleFactor", scale}});
    }
    return monitors;
  });
  plugin.sync("set_badge_count", [](const CallContext& call, const Json& args) -> Result<Json> {
    auto count = shell::arg<std::optional<std::int64_t>>("set_badge_count", args, "count");
    if (!count) return count.take_error();
    // A missing count becomes 0 and so clears the badge; a negative one such as -3 is raised to 0
    // as well. The executable's name serves as the desktop file's name.
    send_launcher_count(call.app.context().identity.executable_name,
                        std::max<std::int64_t>(0, count->value_or(0)));
    return Json(nullptr);
  });
  // X11 has no overlay icon on taskbar buttons: the image is checked and kept so the call's contract holds.
  auto overlays = std::make_shared<std::map<std::string, std::shared_ptr<Image>>>();
  plugin.sync("set_overlay_icon",
              [resources, overlays](const CallContext& call, const Json& args) -> Result<Json> {
                auto rid = shell::arg<std::optional<std::uint64_t>>("set_overlay_icon", args, "rid");
                if (!rid) return rid.take_error();
                // A call without a rid clears the window's icon, and succeeds even when none was
                // set.
                if (!*rid) {
                  overlays->erase(call.window_label);
                  return Json(nullptr);
                }
                auto image = resources->get<Image>(call.window_label, "set_overlay_icon", args);
                // An unknown rid returns before the map is changed, so the earlier image stays.
                if (!image) return image.take_error();
                (*overlays)[call.window_label] = *image;
                return Json(nullptr);
              });
  return plugin;
}

}  // namespace murvela::plugins
