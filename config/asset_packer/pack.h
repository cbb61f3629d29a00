#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvela::config {

// One file of the front end's build output, ready for the table.
struct PackedAsset {
  std::string key;                         // "/" + the path inside the folder, "/" as separator
  std::string stream;                      // the file's bytes as one complete brotli stream
  std::optional<std::string> script_hash;  // for a script: "'sha256-<base64>'"
};

// Packs every file under the folder, sorted by key; throws std::runtime_error on a read or compression
// failure and on an empty folder.
std::vector<PackedAsset> pack_folder(const std::filesystem::path& folder);

// The quoted SHA-256 source expression of a script's bytes.
std::string script_hash(std::string_view bytes);

}  // namespace murvela::config
