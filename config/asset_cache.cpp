/*
 * Decompresses embedded assets on demand, one slot per key: the mutex guards the map and the
 * counter, and the slot's once flag lets concurrent requests share one decompression.
 */
#include "asset_cache.h"

namespace murvela::config {

std::shared_ptr<AssetCache::Slot> AssetCache::slot(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto& slot = slots_[std::string(key)];
  if (!slot) slot = std::make_shared<Slot>();
  return slot;
}

AssetCache::Bytes AssetCache::get(std::string_view key) {
  // Unknown keys leave before slot() would insert them, so they never occupy the map.
  if (!assets_.find(key)) return nullptr;
  const auto entry = slot(key);
  std::call_once(entry->once, [&] {
    // Runs without the mutex, so other keys are not held up; if it throws, the next get() tries
    // again.
    auto bytes = assets_.lookup(key);
    std::lock_guard lock(mutex_);
    ++decompressions_;
    if (bytes) entry->bytes = std::make_shared<const std::string>(std::move(*bytes));
  });
  return entry->bytes;
}

AssetCache::Bytes AssetCache::ready(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto it = slots_.find(std::string(key));
  if (it == slots_.end()) return nullptr;
  // Written inside call_once under the same mutex, so reading it here under the mutex is ordered.
  return it->second->bytes;
}

std::size_t AssetCache::decompressions() const {
  std::lock_guard lock(mutex_);
  return decompressions_;
}

}  // namespace murvela::config
