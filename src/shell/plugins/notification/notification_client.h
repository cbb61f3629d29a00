#pragma once

// Desktop notifications over the freedesktop notification service (org.freedesktop.Notifications on the
// session bus). The body is always shown as plain text; a click on a notification (its default action) is
// reported.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace murvela::notification {

class NotificationClient : public QObject {
  Q_OBJECT

 public:
  NotificationClient();

  // Shows the notification; done gets the server's id for it.
  void notify(const std::string& app_name, const std::string& title, const std::optional<std::string>& body,
              std::function<void(Result<std::uint32_t>)> done);

  // Called with the id when the user clicks a notification.
  std::function<void(std::uint32_t id)> on_clicked;
  // Called with the id when a notification is gone (clicked, dismissed or expired).
  std::function<void(std::uint32_t id)> on_closed;

 private slots:
  void action_invoked(uint id, const QString& action);
  void notification_closed(uint id, uint reason);

 private:
  bool server_reads_markup();
  std::optional<bool> reads_markup_;
};

}  // namespace murvela::notification
