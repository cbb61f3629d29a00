#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "embedded_assets.h"

namespace murvela::config {

// The decompressed assets, each decompressed once on its first request and kept in memory from then on.
// Safe to use from any thread; two requests for the same key wait for the one decompression, requests for
// different keys decompress side by side.
class AssetCache {
 public:
  using Bytes = std::shared_ptr<const std::string>;

  explicit AssetCache(const EmbeddedAssets& assets) : assets_(assets) {}

  // The bytes of an exact key, or null when the table has no such key (or its stream is broken).
  Bytes get(std::string_view key);
  bool has(std::string_view key) const { return assets_.find(key) != nullptr; }
  // The bytes when already decompressed, without doing any work; null otherwise.
  Bytes ready(std::string_view key) const;
  // How many decompressions have run (each key once).
  std::size_t decompressions() const;

 private:
  struct Slot {
    std::once_flag once;
    Bytes bytes;
  };
  std::shared_ptr<Slot> slot(std::string_view key) const;

  const EmbeddedAssets& assets_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, std::shared_ptr<Slot>> slots_;
  std::size_t decompressions_ = 0;
};

}  // namespace murvela::config
