/*
 * Checks the packing of the front end from both ends: the table built into the program is compared
 * with the build folder, and the packer is run on a small folder whose output is decompressed
 * again. Between them stand the rules for keys, script hashes, content types and broken streams.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "embedded_assets.h"
#include "pack.h"

namespace fs = std::filesystem;
using namespace murvela::config;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The packed table must give back every file of the front-end build byte for byte, under its own path.
TEST(EmbeddedAssets, EveryFileOfTheBuildComesBackByteForByte) {
  const fs::path dist = MURVELA_WEB_DIST;
  const EmbeddedAssets assets(embedded_asset_table());
  std::size_t files = 0;
  std::string largest_key;
  std::uintmax_t largest = 0;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    ++files;
    // Keys start with a slash and use forward slashes on every platform, which generic_string
    // gives.
    const std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    auto bytes = assets.lookup(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    // Compared inside EXPECT_TRUE so that a mismatch prints the key and not two whole files.
    EXPECT_TRUE(*bytes == read_file(item.path())) << key;
    if (item.file_size() > largest) {
      largest = item.file_size();
      largest_key = key;
    }
  }
  // The loop shows that no file is missing from the table; equal counts show that it holds nothing
  // else.
  EXPECT_EQ(assets.size(), files);
  ASSERT_TRUE(assets.lookup("/index.html").has_value());
  EXPECT_EQ(assets.lookup(largest_key)->size(), largest);
}

TEST(EmbeddedAssets, LookupIsByExactKey) {
  const EmbeddedAssets assets(embedded_asset_table());
  // The key is not tidied up first: a missing or doubled slash, another case or a trailing space
  // finds nothing, and "/" does not stand for the index page.
  for (const char* key : {"index.html", "/INDEX.HTML", "/index.html ", "/", "", "/index.htm", "//index.html"})
    EXPECT_FALSE(assets.lookup(key).has_value()) << key;
}

TEST(EmbeddedAssets, ScriptHashesAreSha256SourceExpressions) {
  const auto table = embedded_asset_table();
  const auto scripts = std::count_if(table.entries.begin(), table.entries.end(),
                                     [](const AssetEntry& e) { return e.key.ends_with(".js"); });
  ASSERT_EQ(static_cast<long>(table.script_hashes.size()), scripts);
  for (auto hash : table.script_hashes) {
    EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("='")) << hash;
    // Two quotes, the seven characters of "sha256-" and 44 of base64: 32 bytes of hash take 43
    // characters and one "=".
    EXPECT_EQ(hash.size(), 2 + 7 + 44u) << hash;
  }
}

TEST(EmbeddedAssets, ContentTypeFollowsTheExtension) {
  // The last extension decides, so "tar.gz" counts as "gz". In "/.js" the dot begins the name, so
  // there is no extension at all.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-Dw3E0ADI.js", "text/javascript"},
      {"/assets/index-C_mNQJ-R.css", "text/css"},
      {"/assets/rnnoise-lVVwgm0Y.wasm", "application/wasm"},
      {"/assets/inter-latin-wght-normal-Dx4kXJAl.woff2", "font/woff2"},
      {"/logo.svg", "image/svg+xml"},
      {"/favicon.ico", "image/x-icon"},
      {"/deepfilter/DeepFilterNet3_onnx.tar.gz", "application/octet-stream"},
      {"/no-extension", "application/octet-stream"},
      {"/.js", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(content_type_for(key), type) << key;
}

TEST(EmbeddedAssets, BrokenStreamGivesNothing) {
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0x00, 0x12};
  EXPECT_FALSE(brotli_decompress(garbage).has_value());
  // An empty stream is "\x06" in brotli; nothing at all is not a stream.
  const std::uint8_t empty[] = {0x06};
  EXPECT_EQ(brotli_decompress(empty), std::optional<std::string>(""));
}

// The build step on a small fixture: every kind of file the front end ships comes back byte for byte,
// including one past the size where the packer lowers its brotli quality, and gzip data stays gzip.
TEST(AssetPacker, PacksAFolderThatDecodesByteForByte) {
  // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/murvela-pack-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  std::uint32_t seed = 12345;
  const auto noise = [&](std::size_t size) {
    std::string bytes(size, '\0');
    // The fixed seed gives the same bytes on each run. The top byte is taken because the low bits
    // of such a generator repeat after few steps.
    for (auto& byte : bytes) byte = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
  };
  // The map keeps its keys sorted, and the loop below relies on the packer returning its assets in
  // that same order.
  const std::map<std::string, std::string> files = {
      {"/index.html", "<!doctype html><title>Murvela</title>ação"},
      {"/assets/main-abc.js", "export const x = 1;\n"},
      {"/assets/rnnoise-x.wasm", std::string("\0asm\1\0\0\0", 8) + noise(150'000)},
      {"/deepfilter/model.tar.gz", "\x1f\x8b" + noise(3'000'000)},
      {"/empty.txt", ""},
  };
  for (const auto& [key, bytes] : files) {
    const fs::path path = dir / key.substr(1);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  const auto packed = pack_folder(dir);
  // The folder is gone before the results are looked at, so the packed assets must hold their own
  // bytes.
  fs::remove_all(dir);
  // Has to stop the test on a mismatch, or the iterator over the expected files could run past the
  // end.
  ASSERT_EQ(packed.size(), files.size());
  auto expected = files.begin();
  for (const auto& asset : packed) {
    EXPECT_EQ(asset.key, expected->first);
    const auto* data = reinterpret_cast<const std::uint8_t*>(asset.stream.data());
    EXPECT_EQ(brotli_decompress({data, asset.stream.size()}), std::optional(expected->second)) << asset.key;
    // Scripts alone carry a hash; other files have none rather than an empty one.
    EXPECT_EQ(asset.script_hash.has_value(), asset.key.ends_with(".js")) << asset.key;
    ++expected;
  }
  EXPECT_EQ(packed[0].key, "/assets/main-abc.js");
  // The hash is taken over the script's own text, not over its compressed stream.
  EXPECT_EQ(*packed[0].script_hash, script_hash("export const x = 1;\n"));
  // A missing folder is an error, not an empty table.
  EXPECT_THROW(pack_folder("/nonexistent-murvela-folder"), std::exception);
}
