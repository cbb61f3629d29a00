#include "os/x11/tray_icon.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <optional>

namespace murvela::os::x11 {
namespace {

class QtTrayIcon final : public TrayIcon {
 public:
  explicit QtTrayIcon(QSystemTrayIcon* icon) : icon_(icon) {}

  Result<void> set_tooltip(const std::string& text) override {
    if (icon_.isNull()) return make_error("the tray icon is gone");
    icon_->setToolTip(QString::fromStdString(text));
    return {};
  }

 private:
  QPointer<QSystemTrayIcon> icon_;
};

// Qt draws the icon in an XEmbed tray with a widget of this class; a StatusNotifier host needs none.
constexpr char kXEmbedIconClass[] = "QSystemTrayIconSys";

bool in_xembed_tray() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits(kXEmbedIconClass)) return true;
  }
  return false;
}

// A StatusNotifier host reports whole clicks. In an XEmbed tray Qt reports the press, so the release is
// watched on the icon's widget itself.
std::optional<TrayIconEvent> event_for(QSystemTrayIcon::ActivationReason reason) {
  using Kind = TrayIconEvent::Kind;
  using Button = TrayIconEvent::Button;
  const auto state = in_xembed_tray() ? TrayIconEvent::ButtonState::down : TrayIconEvent::ButtonState::up;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return TrayIconEvent{Kind::click, Button::left, state};
    case QSystemTrayIcon::DoubleClick:
      return TrayIconEvent{Kind::double_click, Button::left, state};
    case QSystemTrayIcon::MiddleClick:
      return TrayIconEvent{Kind::click, Button::middle, state};
    case QSystemTrayIcon::Context:
      return TrayIconEvent{Kind::click, Button::right, state};
    case QSystemTrayIcon::Unknown:
      break;
  }
  return std::nullopt;
}

class XEmbedReleaseWatcher final : public QObject {
 public:
  XEmbedReleaseWatcher(std::function<void(const TrayIconEvent&)> on_icon, QObject* parent)
      : QObject(parent), on_icon_(std::move(on_icon)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease || !watched->inherits(kXEmbedIconClass) || !on_icon_) {
      return false;
    }
    using Button = TrayIconEvent::Button;
    const Qt::MouseButton released = static_cast<QMouseEvent*>(event)->button();
    const std::optional<Button> button = released == Qt::LeftButton     ? std::optional(Button::left)
                                         : released == Qt::RightButton  ? std::optional(Button::right)
                                         : released == Qt::MiddleButton ? std::optional(Button::middle)
                                                                        : std::nullopt;
    if (button) on_icon_({TrayIconEvent::Kind::click, *button, TrayIconEvent::ButtonState::up});
    return false;
  }

 private:
  std::function<void(const TrayIconEvent&)> on_icon_;
};

}  // namespace

Result<void> create_tray_icon(TrayIconSpec spec) {
  if (qApp == nullptr) return make_error("the application is not running");
  if (spec.rgba.size() != static_cast<std::size_t>(spec.width) * spec.height * 4 || spec.width <= 0) {
    return make_error("the tray image does not match its size");
  }
  const QImage image =
      QImage(spec.rgba.data(), spec.width, spec.height, spec.width * 4, QImage::Format_RGBA8888)
          .copy();  // the icon must not point into the caller's pixels

  // A child of the application, so find_tray_icon finds it by its id. It goes as soon as the event loop has
  // left, though, not among the application's children: by then the application is half gone, and the widget
  // that docks the icon in an XEmbed tray calls back into it from its destructor.
  auto* icon = new QSystemTrayIcon(QIcon(QPixmap::fromImage(image)), qApp);
  auto* menu = new QMenu();
  QObject::connect(icon, &QObject::destroyed, [menu] { delete menu; });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                   [icon = QPointer(icon)] { delete icon.data(); });
  for (const TrayMenuItem& item : spec.menu) {
    QAction* action = menu->addAction(QString::fromStdString(item.text));
    action->setEnabled(item.enabled);
    QObject::connect(action, &QAction::triggered, icon, [on_menu = spec.on_menu_event, id = item.id] {
      if (on_menu) on_menu(id);
    });
  }
  icon->setObjectName(QString::fromStdString(spec.id));
  icon->setToolTip(QString::fromStdString(spec.tooltip));
  icon->setContextMenu(menu);
  QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                   [on_icon = spec.on_icon_event](QSystemTrayIcon::ActivationReason reason) {
                     std::optional<TrayIconEvent> event = event_for(reason);
                     if (event && on_icon) on_icon(*event);
                   });
  qApp->installEventFilter(new XEmbedReleaseWatcher(spec.on_icon_event, icon));
  icon->show();
  return {};
}

std::unique_ptr<TrayIcon> find_tray_icon(std::string_view id) {
  if (qApp == nullptr) return nullptr;
  const QString name = QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
  auto* icon = qApp->findChild<QSystemTrayIcon*>(name, Qt::FindDirectChildrenOnly);
  if (icon == nullptr) return nullptr;
  return std::make_unique<QtTrayIcon>(icon);
}

bool tray_host_present() { return qApp != nullptr && QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace murvela::os::x11
