/*
 * Keeps one copy of the program running per user and identifier, by means of a local socket. At
 * setup a new copy tries to hand its arguments and working folder to a listener and, if that is
 * acknowledged, ends at once. Otherwise it takes over the socket path and listens itself, passing
 * each later copy's message to the callback.
 */
#include "shell/plugins/single_instance.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <cstdlib>

#include "app_context.h"

namespace murvela::shell {
namespace {

// Applies to connecting and to waiting for the answer separately, so a start can be held up for
// about four seconds.
constexpr int kWaitMs = 2000;

// Sends our arguments to a running copy; true when one took them.
bool hand_over_to_running_copy(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kWaitMs)) return false;
  QJsonArray arguments;
  for (const QString& argument : QCoreApplication::arguments()) arguments.append(argument);
  const QJsonObject message{{"args", arguments}, {"cwd", QDir::currentPath()}};
  // The newline marks the end of the message; the receiver does nothing until it has a whole line.
  socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
  socket.flush();
  // The running copy answers once it has the message, so ours is not lost when we end.
  return socket.waitForReadyRead(kWaitMs) || socket.bytesAvailable() > 0;
}

}  // namespace

std::filesystem::path single_instance_socket_path(const std::string& identifier) {
  // An empty variable counts as unset. The shared temporary folder needs the user id to keep users
  // apart: "app" for user 1000 gives "app-1000.instance".
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return std::filesystem::path(runtime) / (identifier + ".instance");
  return std::filesystem::temp_directory_path() / (identifier + "-" + std::to_string(getuid()) + ".instance");
}

Plugin single_instance_plugin(SecondInstanceCallback callback) {
  Plugin plugin{"single-instance"};
  plugin.setup = [callback](AppHandle& app) -> Result<void> {
    const QString path =
        QString::fromStdString(single_instance_socket_path(app.context().identity.identifier).string());
    if (hand_over_to_running_copy(path)) {
      // _Exit skips destructors, exit handlers and stdio flushing, so buffered output has to be
      // written here.
      std::fflush(nullptr);
      std::_Exit(0);
    }
    // Nobody answered: a socket left by a copy that died is ours to replace.
    QLocalServer::removeServer(path);
    // Owned by the application object, because the server must go on listening after setup
    // returns.
    auto* server = new QLocalServer(QCoreApplication::instance());
    // Limits the socket to the current user, and takes effect only if set before listen.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
      return make_error("single instance: cannot listen on " + path.toStdString() + ": " +
                        server->errorString().toStdString());
    QObject::connect(server, &QLocalServer::newConnection, server, [server, callback, &app] {
      // One signal may stand for several waiting connections, so the queue is emptied.
      while (QLocalSocket* socket = server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, callback, &app] {
          // A partial line stays buffered until the next readyRead.
          if (!socket->canReadLine()) return;
          const auto message = QJsonDocument::fromJson(socket->readLine()).object();
          // Answered before the callback runs, so the other copy need not wait for it.
          socket->write("ok\n");
          socket->flush();
          std::vector<std::string> arguments;
          for (const auto& argument : message.value("args").toArray())
            arguments.push_back(argument.toString().toStdString());
          callback(app, arguments, message.value("cwd").toString().toStdString());
        });
      }
    });
    return {};
  };
  return plugin;
}

}  // namespace murvela::shell
