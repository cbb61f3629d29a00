// Runs under tests/native/plugins/with-keyring: a private session bus with an unlocked gnome-keyring.

#include "os/secrets/secret_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using murvela::Result;
using murvela::os::secrets::check_secret_key;
using murvela::os::secrets::SecretStore;

namespace {

// Waits on the event loop for the one callback of a call.
template <typename T>
T wait_for(std::function<void(std::function<void(T)>)> call) {
  std::optional<T> answer;
  QEventLoop loop;
  call([&](T value) {
    answer.emplace(std::move(value));
    loop.quit();
  });
  // The callback may already have run inside call(). A quit before exec has no effect, so entering
  // the loop then would wait for the full timeout.
  if (!answer) {
    // Gives up after 10 seconds; the answer is then still empty and the throw below fails the
    // test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (!answer) throw std::runtime_error("the keyring never answered");
  return std::move(*answer);
}

using ReadResult = Result<std::optional<std::string>>;

ReadResult read(const SecretStore& store, const std::string& key) {
  // The type is spelled out because it cannot be deduced from a lambda.
  return wait_for<ReadResult>([&](auto done) { store.read(key, done); });
}
Result<void> write(const SecretStore& store, const std::string& key, const std::string& value) {
  return wait_for<Result<void>>([&](auto done) { store.write(key, value, done); });
}
Result<void> remove(const SecretStore& store, const std::string& key) {
  return wait_for<Result<void>>([&](auto done) { store.remove(key, done); });
}

}  // namespace

TEST(SecretStore, WritesReadsAndDeletesThroughTheKeyring) {
  const SecretStore store("com.dravo.desktop.tests");
  // Ends in non-ASCII letters, so the round trip also shows that UTF-8 bytes survive.
  const std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2VjcmV0-ção";
  ASSERT_TRUE(write(store, "dravo.token", token).ok());
  auto value = read(store, "dravo.token");
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_EQ(*value, token);

  ASSERT_TRUE(write(store, "dravo.token", "second").ok()) << "a write replaces the secret";
  EXPECT_EQ(*read(store, "dravo.token"), "second");

  // Another program's store (another service name) does not see it.
  EXPECT_EQ(*read(SecretStore("other.service"), "dravo.token"), std::nullopt);

  ASSERT_TRUE(remove(store, "dravo.token").ok());
  // A missing secret is a successful read with an empty optional, not an error, so callers must
  // check both layers.
  EXPECT_EQ(*read(store, "dravo.token"), std::nullopt);
  EXPECT_TRUE(remove(store, "dravo.token").ok()) << "deleting a missing secret is no error";
}

TEST(SecretStore, RefusesBadKeysWithoutNamingTheValue) {
  const SecretStore store("com.dravo.desktop.tests");
  // An empty key, one of 201 characters, one with a line break, and one with a space and a
  // non-ASCII letter.
  for (const std::string& key :
       {std::string(), std::string(201, 'a'), std::string("dravo.token\n"), std::string("com espaço")}) {
    const auto written = write(store, key, "segredo-123");
    ASSERT_FALSE(written.ok()) << key;
    // Error texts tend to end up in logs, so the refused secret must not be quoted in them.
    EXPECT_EQ(written.error().find("segredo-123"), std::string::npos);
  }
  // Dots, digits and a colon are allowed, as keys holding a host and port need them.
  EXPECT_TRUE(check_secret_key("dravo.accounts.127.0.0.1:8787").ok());
}
