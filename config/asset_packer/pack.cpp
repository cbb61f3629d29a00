/*
 * Turns a folder into a key-sorted list of brotli streams, adding a hash for each script.
 * pack_folder() drives the work, passing each file through read_file() and compress(); a failure
 * in any step throws and no partial list is returned.
 */
#include "pack.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace murvela::config {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

std::string compress(const std::string& bytes) {
  // Top quality costs minutes on the multi-megabyte model files, for a few percent.
  const int quality = bytes.size() < (2u << 20) ? BROTLI_MAX_QUALITY : 9;
  std::size_t out_size = BrotliEncoderMaxCompressedSize(bytes.size());
  // Brotli reports 0 when the bound does not fit in size_t, so a size with some headroom is used
  // instead.
  if (out_size == 0) out_size = bytes.size() + 1024;
  std::string out(out_size, '\0');
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("brotli could not compress the file");
  // out_size went in as the buffer's capacity and came back as the stream's real length; without
  // the cut the stream would carry trailing zero bytes.
  out.resize(out_size);
  return out;
}

}  // namespace

std::string script_hash(std::string_view bytes) {
  // sodium_init() may be called repeatedly: it returns 1 when already initialised, and only a
  // negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

std::vector<PackedAsset> pack_folder(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
    if (item.is_regular_file())
      files.emplace_back("/" + std::filesystem::relative(item.path(), folder).generic_string(), item.path());
  if (files.empty()) throw std::runtime_error("the front-end build is empty: " + folder.string());
  // Directory iteration has no defined order; sorting the pairs, key first, gives the same list
  // for the same files.
  std::sort(files.begin(), files.end());
  std::vector<PackedAsset> packed;
  for (const auto& [key, path] : files) {
    const std::string bytes = read_file(path);
    PackedAsset asset{key, compress(bytes), std::nullopt};
    const auto extension = path.extension();
    // The hash covers the original bytes, not the brotli stream, since a browser hashes the script
    // text it receives after decoding.
    if (extension == ".js" || extension == ".mjs") asset.script_hash = script_hash(bytes);
    packed.push_back(std::move(asset));
  }
  return packed;
}

}  // namespace murvela::config
