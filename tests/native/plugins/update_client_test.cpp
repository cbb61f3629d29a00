/*
 * Drives the update client against a local HTTP server, first for finding a new version and then
 * for downloading it. The client answers through callbacks, so small helpers start a request, pump
 * the event loop and return the result. Server, client and test share one thread, and a request
 * moves on only while events are pumped. Fresh keys made by the tests sign the package, so the
 * signature check runs for real.
 */
#include "shell/plugins/updater/update_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "plugins/test_http_server.h"
#include "plugins/test_signing.h"

using murvela::Result;
using namespace murvela::updater;

namespace {

// Gives up after the time limit without reporting it. Both the client and the test server make
// progress inside processEvents.
template <typename Done>
void pump_until(Done done, int ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

// The values are pasted into the JSON without escaping, so they must hold no quotes or
// backslashes; base64 text and local addresses do not. The default version is one step above the
// 0.1.172 that check() gives as the current one.
QByteArray manifest_json(const QString& url, const std::string& signature, const char* version = "0.1.173") {
  return QByteArray("{\"version\":\"") + version +
         "\",\"notes\":\"Correções\",\"pub_date\":\"2026-12-15T20:00:00Z\","
         "\"platforms\":{\"linux-x86_64\":{\"url\":\"" +
         url.toUtf8() + "\",\"signature\":\"" + QByteArray::fromStdString(signature) + "\"}}}";
}

Result<std::optional<UpdateManifest>> check(UpdateClient& client, std::vector<std::string> endpoints) {
  // The outer optional tells whether an answer came, the result whether the check worked, and the
  // inner optional whether there is a newer version.
  std::optional<Result<std::optional<UpdateManifest>>> answer;
  client.check(std::move(endpoints), *parse_version("0.1.172"),
               [&](auto result) { answer.emplace(std::move(result)); });
  pump_until([&] { return answer.has_value(); });
  return std::move(*answer);
}

}  // namespace

TEST(UpdateClient, AsksTheEndpointsInOrderUntilOneAnswers) {
  TestHttpServer server;
  server.set("/first/updates/latest.json", {500, "down"});
  server.set("/second/updates/latest.json", {200, manifest_json(server.url("/m.tar.gz"), "c2ln")});
  UpdateClient client;
  auto found = check(client, {server.url("/first/updates/latest.json").toStdString(),
                              server.url("/second/updates/latest.json").toStdString()});
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "0.1.173");
  // The failing endpoint is asked first and once, and its error 500 moves the client on to the
  // next.
  EXPECT_EQ(server.requested, (QStringList{"/first/updates/latest.json", "/second/updates/latest.json"}));

  // The first endpoint's answer decides when it is valid, even when it has nothing newer.
  server.requested.clear();
  // The offered 0.1.172 equals the current version, so it is a valid answer that means there is no
  // update.
  server.set("/first/updates/latest.json", {200, manifest_json(server.url("/m.tar.gz"), "c2ln", "0.1.172")});
  found = check(client, {server.url("/first/updates/latest.json").toStdString(),
                         server.url("/second/updates/latest.json").toStdString()});
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found->has_value());
  EXPECT_EQ(server.requested, QStringList{"/first/updates/latest.json"});

  // A body that cannot be parsed counts as a failed endpoint even with status 200. When all have
  // failed, the error names the last one asked.
  server.set("/first/updates/latest.json", {200, "not json"});
  server.set("/second/updates/latest.json", {404, ""});
  found = check(client, {server.url("/first/updates/latest.json").toStdString(),
                         server.url("/second/updates/latest.json").toStdString()});
  ASSERT_FALSE(found.ok());
  EXPECT_NE(found.error().find("/second/updates/latest.json"), std::string::npos) << found.error();
}

TEST(UpdateClient, HandsOverOnlyVerifiedBytes) {
  const TestKeyPair keys = make_test_key_pair();
  const auto key = *parse_public_key(keys.public_key_base64);
  const QByteArray payload(300'000, 'p');
  TestHttpServer server;
  server.set("/good.tar.gz", {200, payload});
  // One byte changes and the length stays 300,000, so a size check would not notice and the
  // signature has to catch it. The change is made on a copy; payload stays as it was signed.
  server.set("/tampered.tar.gz", {200, QByteArray(payload).replace(1000, 1, "q")});
  const std::string signature = sign_minisign(keys, payload.toStdString(), "file:good.tar.gz", true);
  UpdateClient client;

  // The same signature goes into each manifest whatever the path, so the outcome depends on the
  // bytes the server sends.
  const auto download = [&](const char* path, std::vector<DownloadProgress>& progress) {
    auto manifest = *parse_manifest(manifest_json(server.url(path), signature).toStdString());
    std::optional<Result<QByteArray>> answer;
    client.download(
        manifest, key, [&](const DownloadProgress& p) { progress.push_back(p); },
        [&](Result<QByteArray> bytes) { answer.emplace(std::move(bytes)); });
    pump_until([&] { return answer.has_value(); });
    return std::move(*answer);
  };

  std::vector<DownloadProgress> progress;
  auto good = download("/good.tar.gz", progress);
  ASSERT_TRUE(good.ok()) << good.error();
  EXPECT_EQ(*good, payload);
  // At least three events are needed: the start, one or more pieces, and the end.
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front().kind, DownloadProgress::Kind::started);
  // The start event carries the full size, as the server announced it in Content-Length.
  EXPECT_EQ(progress.front().length, std::uint64_t(payload.size()));
  EXPECT_EQ(progress.back().kind, DownloadProgress::Kind::finished);
  // Each progress event carries the size of its own piece, not a running total, so the pieces must
  // add up to 300,000.
  std::uint64_t received = 0;
  for (const auto& p : progress)
    if (p.kind == DownloadProgress::Kind::progress) received += *p.length;
  EXPECT_EQ(received, std::uint64_t(payload.size()));

  progress.clear();
  auto tampered = download("/tampered.tar.gz", progress);
  ASSERT_FALSE(tampered.ok());
  EXPECT_EQ(tampered.error(), "Assinatura da atualização inválida.");
  // The finished event is held back when the signature fails, so a listener does not take a
  // refused download for a complete one.
  EXPECT_NE(progress.back().kind, DownloadProgress::Kind::finished);

  progress.clear();
  // This path was not set on the server, so the answer is a 404 whose body must not pass as a
  // package.
  EXPECT_FALSE(download("/missing.tar.gz", progress).ok());
}
