/*
 * Runs the real client against a separate fake server process on the session bus. The server's log
 * file shows what went over the wire, and a gdbus call makes it click the notification, which
 * comes back to the client as signals. The client's answers and signals arrive through Qt's event
 * loop, so the test has to pump events while it waits.
 */
#include "shell/plugins/notification/notification_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using murvela::notification::NotificationClient;

namespace {

// Returns when done() holds or the time is up, without saying which, so callers must check the
// outcome themselves.
template <typename Done>
void pump_until(Done done, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

}  // namespace

TEST(NotificationClient, SendsPlainTextAndReportsTheClick) {
  QTemporaryDir dir;
  const QString log = dir.filePath("notifications.jsonl");
  QProcess server;
  server.start(MURVELA_FAKE_NOTIFICATION_SERVER, {log});
  // The server prints its first output once it owns the bus name. Sending before that could find
  // no server there.
  ASSERT_TRUE(server.waitForReadyRead(5000)) << server.readAllStandardError().toStdString();

  NotificationClient client;
  // Lists rather than flags, so a callback that runs twice or with a wrong id fails the
  // comparison.
  std::vector<std::uint32_t> clicked, closed;
  client.on_clicked = [&](std::uint32_t id) { clicked.push_back(id); };
  client.on_closed = [&](std::uint32_t id) { closed.push_back(id); };
  std::optional<murvela::Result<std::uint32_t>> sent;
  client.notify("Murvela", "Ana <b>", std::string("<b>oi</b> & <img src=x>"),
                [&](murvela::Result<std::uint32_t> id) { sent.emplace(std::move(id)); });
  pump_until([&] { return sent.has_value(); });
  ASSERT_TRUE(sent && sent->ok()) << (sent ? sent->error() : "no answer");

  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
  // A server that reads markup reads it in the summary too: a name's markup must not reach it.
  EXPECT_EQ(line["summary"].toString(), "Ana &lt;b&gt;");
  EXPECT_EQ(line["body"].toString(), "&lt;b&gt;oi&lt;/b&gt; &amp; &lt;img src=x&gt;");
  EXPECT_EQ(line["app"].toString(), "Murvela");

  // This blocks until gdbus exits, so the client handles the signals in the pump below. In **sent
  // the first star opens the optional and the second the result.
  QProcess::execute("gdbus",
                    {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path", "/test",
                     "--method", "org.murvela.FakeNotifications.Click", QString::number(**sent)});
  // The server sends the close after the click, so waiting for the close covers both.
  pump_until([&] { return !closed.empty(); });
  EXPECT_EQ(clicked, std::vector<std::uint32_t>{**sent});
  EXPECT_EQ(closed, std::vector<std::uint32_t>{**sent});
  server.terminate();
  server.waitForFinished();
}
