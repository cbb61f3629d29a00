/*
 * Turns calls into messages to the desktop's notification server and the server's signals into
 * callbacks. The constructor subscribes to the signals, so clicks and closings arrive through the
 * Qt event loop. Sending first settles whether the server reads markup, which may block, then
 * posts the notification without waiting; the id in the reply is the one later signals refer to.
 */
#include "shell/plugins/notification/notification_client.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "shell/plugins/notification/notification_text.h"

namespace murvela::notification {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCapabilitiesTimeoutMs = 2000;

}  // namespace

NotificationClient::NotificationClient() {
  auto bus = QDBusConnection::sessionBus();
  bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
              SLOT(action_invoked(uint, QString)));
  bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
              SLOT(notification_closed(uint, uint)));
}

bool NotificationClient::server_reads_markup() {
  // Only a real answer is cached. After an error or a timeout the next notification asks again,
  // and may block again for up to two seconds.
  if (reads_markup_) return *reads_markup_;
  auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCapabilitiesTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) return true;  // unknown: escaping is the safe reading
  // A reply without arguments gives an invalid variant, which reads as an empty list and so as a
  // server without markup.
  reads_markup_ = reply.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
  return *reads_markup_;
}

void NotificationClient::notify(const std::string& app_name, const std::string& title,
                                const std::optional<std::string>& body,
                                std::function<void(Result<std::uint32_t>)> done) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected())
    return done(make_error("Notificações indisponíveis: sem barramento D-Bus da sessão."));
  const bool reads_markup = server_reads_markup();
  const std::string text = body ? plain_text(*body, reads_markup) : std::string();
  auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // Order and types must match the Notify signature: name, id to replace (0 makes a new one),
  // icon, title, body, actions, hints, timeout (-1 leaves it to the server). Actions come as pairs
  // of key and label, so "default" is the key that action_invoked tests for.
  call << QString::fromStdString(app_name) << uint(0) << QString()
       << QString::fromStdString(plain_text(title, reads_markup)) << QString::fromStdString(text)
       << QStringList{QStringLiteral("default"), QStringLiteral("Abrir")} << QVariantMap() << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);  // owned by this, deleted when done
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [done = std::move(done)](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<uint> reply = *w;
            // Deferred because the watcher is still emitting the signal that runs this lambda.
            w->deleteLater();
            if (reply.isError())
              return done(make_error("Não foi possível mostrar a notificação: " +
                                     reply.error().message().toStdString()));
            done(std::uint32_t(reply.value()));
          });
}

void NotificationClient::action_invoked(uint id, const QString& action) {
  if (action == QStringLiteral("default") && on_clicked) on_clicked(id);
}

void NotificationClient::notification_closed(uint id, uint) {
  if (on_closed) on_closed(id);
}

}  // namespace murvela::notification
