#pragma once

// Verification of minisign signatures (Ed25519, the format of the update archives' signatures) with
// libsodium.
//
// A public key file is a comment line and the base64 of "Ed", an 8-byte key id and the 32-byte key. A
// signature file is a comment line, the base64 of "Ed" or "ED" (the file's BLAKE2b-512 hash was signed), the
// key id and the 64-byte signature, a "trusted comment: " line, and the base64 of the signature over the
// signature and that comment.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace murvela::updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The configured key: the base64 of the whole key file, or the key file's text itself.
Result<PublicKey> parse_public_key(std::string_view encoded);

// Checks the signature (the base64 of the whole signature file, as the update manifest carries it, or the
// file's text) over the bytes. Any failure, including a malformed signature or another key's id, is an error.
Result<void> verify_signature(const PublicKey& key, std::string_view signature, std::string_view bytes);

// Standard base64 with padding; nothing on any other character.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace murvela::updater
