/*
 * Checks the memory cache in front of the packed assets: a first request decompresses, and later
 * ones share the same bytes. The decompression counter is what shows that no work was repeated.
 */
#include "asset_cache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace murvela::config;

// Many threads asking for the same assets at once: each key is decompressed once, everyone gets the same
// bytes, and later requests are answered from memory.
TEST(AssetCache, DecompressesEachAssetOnceAcrossThreads) {
  const EmbeddedAssets assets(embedded_asset_table());
  AssetCache cache(assets);
  const std::string expected = *assets.lookup("/index.html");
  // Asking whether an asset is ready does not decompress it, so the answer is still null here.
  EXPECT_EQ(cache.ready("/index.html"), nullptr);

  std::vector<AssetCache::Bytes> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      // Each thread writes only its own slot, and the slots are read after the joins, so no lock
      // is needed.
      seen[i] = cache.get("/index.html");
      cache.get("/logo.svg");
    });
  for (auto& thread : threads) thread.join();

  // Sixteen requests for two keys: one decompression each.
  EXPECT_EQ(cache.decompressions(), 2u);
  for (const auto& bytes : seen) {
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes.get(), seen[0].get());
  }
  EXPECT_EQ(*seen[0], expected);
  EXPECT_EQ(cache.ready("/index.html").get(), seen[0].get());
  EXPECT_EQ(cache.get("/index.html").get(), seen[0].get());
  EXPECT_EQ(cache.decompressions(), 2u);
}

TEST(AssetCache, UnknownAndBrokenKeysGiveNothing) {
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0x00, 0x12};
  const AssetEntry entries[] = {{"/broken.js", garbage, sizeof garbage}};
  const EmbeddedAssets assets(AssetTable{entries, {}});
  AssetCache cache(assets);
  EXPECT_FALSE(cache.has("/missing.js"));
  EXPECT_EQ(cache.get("/missing.js"), nullptr);
  EXPECT_EQ(cache.ready("/missing.js"), nullptr);
  EXPECT_TRUE(cache.has("/broken.js"));
  EXPECT_EQ(cache.get("/broken.js"), nullptr);
  EXPECT_EQ(cache.get("/broken.js"), nullptr);
  // The failure is remembered, so the second request does not try again. The unknown key was not
  // counted.
  EXPECT_EQ(cache.decompressions(), 1u);
}
