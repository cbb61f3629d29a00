#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace murvela::config {

// One file of the front end's build output: its URL path ("/index.html") and its bytes as one brotli stream.
struct AssetEntry {
  std::string_view key;
  const std::uint8_t* data;
  std::size_t size;
};

// The asset table the packer compiles into the program, sorted by key (see config/asset_packer).
struct AssetTable {
  std::span<const AssetEntry> entries;
  std::span<const std::string_view> script_hashes;  // "'sha256-…'" per script; no policy reads them
};

// The program's own table, generated at build time from web/dist.
AssetTable embedded_asset_table();

// The context's asset provider: exact-key lookup over the table, decompressed on request.
class EmbeddedAssets {
 public:
  explicit EmbeddedAssets(AssetTable table) : table_(table) {}

  // The stored entry for an exact key ("/index.html"), or nothing.
  const AssetEntry* find(std::string_view key) const;
  // The decompressed bytes for an exact key, or nothing (also when the stored stream is broken).
  std::optional<std::string> lookup(std::string_view key) const;
  std::size_t size() const { return table_.entries.size(); }
  const AssetTable& table() const { return table_; }

 private:
  AssetTable table_;
};

// The content type a key is served with, chosen by its extension.
std::string_view content_type_for(std::string_view key);

// Decompresses one complete brotli stream; nothing when it is not one.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace murvela::config
