#include "os/x11/tray_icon.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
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

// Qt reports a completed click as an activation, so a click here is always the release.
std::optional<TrayIconEvent> event_for(QSystemTrayIcon::ActivationReason reason) {
  using Kind = TrayIconEvent::Kind;
  using Button = TrayIconEvent::Button;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return TrayIconEvent{Kind::click, Button::left, TrayIconEvent::ButtonState::up};
    case QSystemTrayIcon::DoubleClick:
      return TrayIconEvent{Kind::double_click, Button::left, TrayIconEvent::ButtonState::up};
    case QSystemTrayIcon::MiddleClick:
      return TrayIconEvent{Kind::click, Button::middle, TrayIconEvent::ButtonState::up};
    case QSystemTrayIcon::Context:
      return TrayIconEvent{Kind::click, Button::right, TrayIconEvent::ButtonState::up};
    case QSystemTrayIcon::Unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

Result<void> create_tray_icon(TrayIconSpec spec) {
  if (qApp == nullptr) return make_error("the application is not running");
  if (spec.rgba.size() != static_cast<std::size_t>(spec.width) * spec.height * 4 || spec.width <= 0) {
    return make_error("the tray image does not match its size");
  }
  const QImage image =
      QImage(spec.rgba.data(), spec.width, spec.height, spec.width * 4, QImage::Format_RGBA8888)
          .copy();  // the icon must not point into the caller's pixels

  // Both belong to the application, so they go with it at exit and no static outlives Qt.
  auto* icon = new QSystemTrayIcon(QIcon(QPixmap::fromImage(image)), qApp);
  auto* menu = new QMenu();
  QObject::connect(icon, &QObject::destroyed, menu, &QObject::deleteLater);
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

}  // namespace murvela::os::x11
