// Packs every file of the front end's build output into the program: one brotli stream per file, a table
// sorted by key for exact lookup, and the SHA-256 source expression of each script.
//
// usage: murvela_asset_packer DIST_DIR OUT_DIR
// Writes OUT_DIR/assets.bin (the streams back to back), OUT_DIR/assets_blob.S (which includes that file) and
// OUT_DIR/asset_table.cpp. Nothing is rewritten when the inputs did not change, so builds stay quick.

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Packed {
  std::string key;
  std::size_t offset = 0;
  std::size_t size = 0;
  bool script = false;
  std::string hash;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + path.string());
  return out.str();
}

void write_if_changed(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::exists(path, ec) && read_file(path) == content) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string compress(const std::string& bytes) {
  // Top quality costs minutes on the multi-megabyte model files, for a few percent.
  const int quality = bytes.size() < (2u << 20) ? BROTLI_MAX_QUALITY : 9;
  std::size_t out_size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (out_size == 0) out_size = bytes.size() + 1024;
  std::string out(out_size, '\0');
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("brotli failed");
  out.resize(out_size);
  return out;
}

std::string script_hash(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

std::string cpp_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string input_fingerprint(const std::vector<fs::path>& files, const fs::path& root) {
  std::ostringstream out;
  for (const auto& file : files)
    out << fs::relative(file, root).generic_string() << ' ' << fs::file_size(file) << ' '
        << fs::last_write_time(file).time_since_epoch().count() << '\n';
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: murvela_asset_packer DIST_DIR OUT_DIR\n";
    return 2;
  }
  try {
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
    const fs::path dist = fs::absolute(argv[1]);
    const fs::path out_dir = fs::absolute(argv[2]);
    if (!fs::is_directory(dist)) throw std::runtime_error("no front-end build at " + dist.string());
    fs::create_directories(out_dir);

    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(dist))
      if (item.is_regular_file()) files.push_back(item.path());
    std::vector<std::pair<std::string, fs::path>> keyed;
    for (const auto& file : files) keyed.emplace_back("/" + fs::relative(file, dist).generic_string(), file);
    std::sort(keyed.begin(), keyed.end());
    if (keyed.empty()) throw std::runtime_error("the front-end build is empty: " + dist.string());
    files.clear();
    for (const auto& [key, file] : keyed) files.push_back(file);

    const fs::path stamp = out_dir / "inputs.stamp";
    const std::string fingerprint = input_fingerprint(files, dist);
    const bool outputs_present = fs::exists(out_dir / "assets.bin") &&
                                 fs::exists(out_dir / "asset_table.cpp") &&
                                 fs::exists(out_dir / "assets_blob.S");
    if (outputs_present && fs::exists(stamp) && read_file(stamp) == fingerprint) return 0;

    std::string blob;
    std::vector<Packed> packed;
    for (const auto& [key, file] : keyed) {
      const std::string bytes = read_file(file);
      const std::string stream = compress(bytes);
      Packed entry{key, blob.size(), stream.size(), false, {}};
      const auto ext = file.extension().string();
      if (ext == ".js" || ext == ".mjs") {
        entry.script = true;
        entry.hash = script_hash(bytes);
      }
      blob += stream;
      // Keep each stream aligned so the table can point into the blob directly.
      blob.append((16 - blob.size() % 16) % 16, '\0');
      packed.push_back(std::move(entry));
    }

    write_if_changed(out_dir / "assets.bin", blob);

    std::ostringstream asm_source;
    // The digest makes the assembler source change with the blob, since .incbin is not a tracked dependency.
    asm_source << "/* blob " << script_hash(blob) << " */\n"
               << "  .section .rodata\n  .global murvela_asset_blob\n  .type murvela_asset_blob, @object\n"
               << "  .balign 16\nmurvela_asset_blob:\n  .incbin "
               << cpp_string((out_dir / "assets.bin").string())
               << "\n  .size murvela_asset_blob, . - murvela_asset_blob\n"
               << "  .section .note.GNU-stack,\"\",@progbits\n";
    write_if_changed(out_dir / "assets_blob.S", asm_source.str());

    std::ostringstream table;
    table << "// Generated by murvela_asset_packer from the front end's build output; do not edit.\n"
          << "#include \"embedded_assets.h\"\n\n"
          << "extern \"C\" const unsigned char murvela_asset_blob[];\n\n"
          << "namespace murvela::config {\nnamespace {\n\n"
          << "using namespace std::string_view_literals;\n\n"
          << "const AssetEntry kEntries[] = {\n";
    for (const auto& entry : packed)
      table << "    {" << cpp_string(entry.key) << "sv, murvela_asset_blob + " << entry.offset << ", "
            << entry.size << "},\n";
    table << "};\n\nconst std::string_view kScriptHashes[] = {\n";
    std::size_t scripts = 0;
    for (const auto& entry : packed)
      if (entry.script) {
        table << "    " << cpp_string(entry.hash) << "sv,\n";
        ++scripts;
      }
    if (scripts == 0) table << "    \"\"sv,\n";
    table << "};\n\n}  // namespace\n\n"
          << "AssetTable embedded_asset_table() {\n"
          << "  return {std::span(kEntries), std::span(kScriptHashes).first(" << scripts << ")};\n"
          << "}\n\n}  // namespace murvela::config\n";
    write_if_changed(out_dir / "asset_table.cpp", table.str());
    write_if_changed(stamp, fingerprint);
    std::cout << "murvela_asset_packer: " << packed.size() << " assets, " << blob.size() << " bytes packed\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "murvela_asset_packer: " << e.what() << "\n";
    return 1;
  }
}
