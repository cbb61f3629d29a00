// Test-only: a notification server on the session bus. It appends each notification it receives as a JSON
// line to the file named by its argument, answers that it reads markup (so the program must escape bodies),
// and clicks a notification on request: gdbus call --session --dest org.freedesktop.Notifications
//   --object-path /test --method org.murvela.FakeNotifications.Click ID

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

// The scriptable slots and signals go onto the bus under the interface name given in the class
// info. Calls arrive through the event loop, one at a time, so the counter and the log file need
// no lock.
class Server : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit Server(QString log) : log_(std::move(log)) {}

 public slots:
  Q_SCRIPTABLE QStringList GetCapabilities() { return {"body", "body-markup", "actions"}; }
  Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version, QString& spec) {
    vendor = "murvela-tests";
    version = "1";
    spec = "1.2";
    return "fake";
  }
  Q_SCRIPTABLE uint Notify(const QString& app, uint, const QString&, const QString& summary,
                           const QString& body, const QStringList& actions, const QVariantMap&, int) {
    // The id to replace, the second argument, is ignored: each call gets a fresh id. Ids start at
    // 1 because the notification specification does not allow 0.
    const uint id = next_++;
    QJsonObject line{{"id", int(id)},
                     {"app", app},
                     {"summary", summary},
                     {"body", body},
                     {"actions", QJsonValue::fromVariant(actions)}};
    // The file is opened for each call and closed when the slot returns, before the reply goes
    // out. A client that has its answer can therefore read the whole line.
    QFile file(log_);
    if (file.open(QIODevice::Append)) file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
    return id;
  }
  // In the specification, reason 3 means closed by a CloseNotification call; Click below sends 2,
  // dismissed by the user.
  Q_SCRIPTABLE void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

 signals:
  Q_SCRIPTABLE void ActionInvoked(uint id, const QString& action);
  Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);

 private:
  QString log_;
  uint next_ = 1;
};

class Control : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.murvela.FakeNotifications")

 public:
  explicit Control(Server& server) : server_(server) {}

 public slots:
  // The action goes out before the close, so a client that forgets an id when it closes still
  // knows it when the click arrives. The id is not compared with those Notify gave out.
  Q_SCRIPTABLE void Click(uint id) {
    emit server_.ActionInvoked(id, "default");
    emit server_.NotificationClosed(id, 2);
  }

 private:
  Server& server_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LOG_FILE\n", argv[0]);
    return 2;
  }
  Server server(QString::fromLocal8Bit(argv[1]));
  Control control(server);
  auto bus = QDBusConnection::sessionBus();
  bus.registerObject("/org/freedesktop/Notifications", &server,
                     QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals);
  bus.registerObject("/test", &control, QDBusConnection::ExportScriptableSlots);
  // The name is claimed after both objects are registered, so a caller that finds the name finds
  // them too. The claim fails when another notification server already owns it.
  if (!bus.registerService("org.freedesktop.Notifications")) {
    std::fprintf(stderr, "cannot own org.freedesktop.Notifications\n");
    return 1;
  }
  // Tells the parent process that the name is owned. The flush is needed because output to a pipe
  // is buffered and exec() does not return while the server runs.
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

#include "fake_notification_server.moc"
