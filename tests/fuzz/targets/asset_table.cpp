#include <span>

#include "embedded_assets.h"
#include "fuzz_target.h"

using namespace murvela;

// The input as a key to look up and serve, and as the stored stream of a one-entry table.
MURVELA_FUZZ_TARGET(asset_table) {
  (void)config::content_type_for(input);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  const config::AssetEntry entries[] = {{"/index.html", bytes, input.size()}};
  const config::EmbeddedAssets assets(config::AssetTable{entries, {}});
  (void)assets.find(input);
  (void)assets.lookup("/index.html");
  (void)config::brotli_decompress(std::span(bytes, input.size()));
}
