/*
 * Decodes minisign keys and signatures and checks update bytes against them. Both inputs are first
 * turned into the file's text, split into lines, and their base64 lines decoded into fixed
 * layouts. verify_signature then makes two checks with the same key, one over the data and one
 * over the signature with its trusted comment, and both must pass.
 */
#include "shell/plugins/updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace murvela::updater {

namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
const std::string kBadSignature = "Assinatura da atualização inválida.";

std::string_view trim_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

// The views point into the text, so the caller must keep that string alive. A final newline adds
// no empty line: "a\n" gives one line, "a\n\nb" gives three.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(trim_line(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A key or signature comes as the file's text or as the base64 of that text.
std::string file_text(std::string_view encoded) {
  // The whole file's base64 is expected on one line, so a newline means the text is already plain.
  if (encoded.find('\n') != std::string_view::npos) return std::string(encoded);
  if (auto decoded = base64_decode(trim_line(encoded))) return *decoded;
  return std::string(encoded);
}

// sodium_init returns 1 when it has already run and a negative number only on failure, so repeated
// calls are fine.
bool init_sodium() { return sodium_init() >= 0; }

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
  if (!init_sodium()) return std::nullopt;
  // Four characters carry three bytes, so the buffer is always large enough: 56 characters reserve
  // 45 bytes, and a key body fills 42 of them.
  std::string out(text.size() * 3 / 4 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

Result<PublicKey> parse_public_key(std::string_view encoded) {
  const std::string text = file_text(encoded);
  const auto lines = lines_of(text);
  const std::string_view body = lines.size() >= 2 ? lines[1] : (lines.size() == 1 ? lines[0] : "");
  const auto raw = base64_decode(body);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key.
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed")
    return make_error("Chave pública de atualização inválida.");
  PublicKey key;
  std::copy(raw->begin() + 2, raw->begin() + 10, key.key_id.begin());
  std::copy(raw->begin() + 10, raw->end(), key.key.begin());
  return key;
}

Result<void> verify_signature(const PublicKey& key, std::string_view signature, std::string_view bytes) {
  if (!init_sodium()) return make_error("libsodium não iniciou");
  const std::string text = file_text(signature);
  const auto lines = lines_of(text);
  if (lines.size() < 4 || lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix)
    return make_error(kBadSignature);
  const auto sig = base64_decode(lines[1]);
  const auto global = base64_decode(lines[3]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature, which starts at
  // offset 10. The sizes must be checked before the fixed offsets below are read.
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES)
    return make_error(kBadSignature);
  const std::string_view algorithm = std::string_view(*sig).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return make_error(kBadSignature);
  // Compared before the signature so that another key gets its own message.
  if (std::memcmp(key.key_id.data(), sig->data() + 2, key.key_id.size()) != 0)
    return make_error("A atualização foi assinada com outra chave.");
  const auto* signature_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  std::string_view message = bytes;
  // "ED" signs the 64-byte hash, "Ed" the bytes themselves. The hash array is declared outside
  // this block because message points into it.
  if (algorithm == "ED") {
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    message = std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size());
  }
  if (crypto_sign_verify_detached(signature_bytes, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0)
    return make_error(kBadSignature);

  // The trusted comment is signed together with the signature, so it cannot be swapped either.
  std::string signed_comment(sig->substr(10));
  // The signed text is the 64 signature bytes followed by the comment without its prefix; an
  // 11-character comment makes 75 bytes.
  signed_comment += lines[2].substr(kTrustedPrefix.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0)
    return make_error(kBadSignature);
  return {};
}

}  // namespace murvela::updater
