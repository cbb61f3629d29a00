#include "shell/plugins/single_instance/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <cstdlib>

#include "app_context.h"
#include "shell/plugins/single_instance/instance_message.h"

namespace murvela::shell {
namespace {

constexpr int kWaitMs = 2000;
constexpr int kAnswerWaitMs = 5000;

// Sends our arguments to a running copy; true when one is listening. A copy that is still starting answers
// once its loop runs; we wait a little for that, but a copy that accepted the connection is running either
// way.
bool hand_over_to_running_copy(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kWaitMs)) return false;
  InstanceMessage message;
  for (const QString& argument : QCoreApplication::arguments())
    message.arguments.push_back(argument.toStdString());
  message.working_folder = QDir::currentPath().toStdString();
  socket.write(write_instance_message(message));
  socket.flush();
  socket.waitForBytesWritten(kWaitMs);
  socket.waitForReadyRead(kAnswerWaitMs);
  return true;
}

// Held while a copy checks for a running one and starts listening, so two copies started together cannot both
// decide they are the first.
class StartLock {
 public:
  explicit StartLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~StartLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }

 private:
  int fd_;
};

}  // namespace

std::filesystem::path single_instance_socket_path(const std::string& identifier) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return std::filesystem::path(runtime) / (identifier + ".instance");
  return std::filesystem::temp_directory_path() / (identifier + "-" + std::to_string(getuid()) + ".instance");
}

Plugin single_instance_plugin(SecondInstanceCallback callback) {
  Plugin plugin{"single-instance"};
  plugin.setup = [callback](AppHandle& app) -> Result<void> {
    const auto socket_path = single_instance_socket_path(app.context().identity.identifier);
    const QString path = QString::fromStdString(socket_path.string());
    StartLock lock(socket_path.string() + ".lock");
    if (hand_over_to_running_copy(path)) {
      std::fflush(nullptr);
      std::_Exit(0);
    }
    // Nobody answered: a socket left by a copy that died is ours to replace.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
      return make_error("single instance: cannot listen on " + path.toStdString() + ": " +
                        server->errorString().toStdString());
    QObject::connect(server, &QLocalServer::newConnection, server, [server, callback, &app] {
      while (QLocalSocket* socket = server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, callback, &app] {
          if (!socket->canReadLine()) return;
          const auto message = read_instance_message(socket->readLine());
          socket->write("ok\n");
          socket->flush();
          callback(app, message.arguments, message.working_folder);
        });
      }
    });
    return {};
  };
  return plugin;
}

}  // namespace murvela::shell
