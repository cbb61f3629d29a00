/*
 * Starts listening when constructed, then reads each request, notes its path, sends the stored
 * answer and closes the connection. It runs on the event loop of the thread that owns it, so a
 * test must keep pumping events while it waits for a reply. The noted paths let a test check which
 * requests came and in what order.
 */
#pragma once

// Test-only: an HTTP/1.1 server on 127.0.0.1 that answers each path with a fixed status and body.

#include <QByteArray>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

class TestHttpServer : public QTcpServer {
 public:
  struct Response {
    int status = 200;
    QByteArray body;
  };

  TestHttpServer() {
    // Port 0 lets the system choose a free port, which url() reads back.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString url(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
  }
  void set(const QString& path, Response response) { responses_[path] = std::move(response); }
  QStringList requested;

 private:
  void answer(QTcpSocket* socket) {
    const QByteArray request = socket->readAll();
    // In "GET /m.tar.gz HTTP/1.1" the second word is the path.
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    requested << path;
    // A path that was not set gets a 404, so tests need not register missing files.
    const Response response = responses_.value(path, Response{404, "not found"});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) +
                      " X\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    socket->write(head + response.body);
    // Qt sends the bytes still waiting before it closes the socket.
    socket->disconnectFromHost();
  }
  QMap<QString, Response> responses_;
};
