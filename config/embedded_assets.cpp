/*
 * Serves files from a compiled-in table. A key is found by binary search, its brotli stream is
 * unpacked into a new string, and the content type is worked out separately from the key's
 * extension. The class keeps no cache, so a repeated lookup decompresses again.
 */
#include "embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace murvela::config {

// The search relies on the entries being sorted by key in string_view order; an unsorted table
// would make present keys look absent. The returned pointer refers into the table's own array.
const AssetEntry* EmbeddedAssets::find(std::string_view key) const {
  const auto entries = table_.entries;
  const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
  if (it == entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::string> EmbeddedAssets::lookup(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return brotli_decompress({entry->data, entry->size});
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 64 * 1024> buffer{};
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  for (;;) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    const auto status = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out,
                                                      &next_out, nullptr);
    // Appended before the status is examined, because the call that reports success can also
    // deliver the last bytes.
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    // Bytes left over after the end of the stream make the whole input invalid.
    if (status == BROTLI_DECODER_RESULT_SUCCESS)
      return available_in == 0 ? std::optional(std::move(out)) : std::nullopt;
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // an error, or the stream ended early
  }
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".json", "application/json"},
      {".txt", "text/plain"},
      {".gz", "application/octet-stream"},
  }};
  // Cutting at the last slash keeps dots in folder names out of the extension: "/v1.2/app.min.js"
  // gives "app.min.js", then ".js".
  const auto slash = key.rfind('/');
  const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  // A name that merely starts with a dot, such as ".json", has no extension here. The comparison
  // below is case-sensitive, so ".JS" gets the default type.
  if (dot != std::string_view::npos && dot > 0) {
    const auto extension = name.substr(dot);
    for (const auto& [ext, type] : kTypes)
      if (ext == extension) return type;
  }
  return "application/octet-stream";
}

}  // namespace murvela::config
