#pragma once

// The user's protected credential storage: the desktop's Secret Service (gnome-keyring, KWallet) through
// QtKeychain. Secrets never fall back to a plain file: without a keyring every call fails. Error texts name
// the key and the keyring's reason, never the secret.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace murvela::os::secrets {

// A key is 1 to 200 printable ASCII characters ("dravo.token", "dravo.accounts.127.0.0.1:8787").
Result<void> check_secret_key(std::string_view key);

// Calls run on the thread of the Qt event loop, and so do their callbacks, once each.
class SecretStore {
 public:
  // The service name groups the program's secrets in the keyring (the app identifier).
  explicit SecretStore(std::string service) : service_(std::move(service)) {}

  // The secret, or nothing when the keyring holds none under the key.
  void read(const std::string& key, std::function<void(Result<std::optional<std::string>>)> done) const;
  void write(const std::string& key, const std::string& value, std::function<void(Result<void>)> done) const;
  // Deleting a missing secret is no error.
  void remove(const std::string& key, std::function<void(Result<void>)> done) const;

 private:
  std::string service_;
};

}  // namespace murvela::os::secrets
