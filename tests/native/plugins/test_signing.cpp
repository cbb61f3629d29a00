/*
 * Builds key files and signature files in minisign's text format with libsodium. A key pair is
 * made first, with a random key id, and the signer puts that same id into each signature so a
 * verifier can match the two. Both functions encode the finished file as base64 once more, so the
 * result fits on one line in a setting or a JSON manifest.
 */
#include "plugins/test_signing.h"

#include <sodium.h>

#include <stdexcept>

namespace {

std::string base64(std::string_view bytes) {
  // The length libsodium gives includes a terminating zero, which is cut off below.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

template <std::size_t N>
std::string_view view(const std::array<std::uint8_t, N>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), N};
}

}  // namespace

TestKeyPair make_test_key_pair() {
  // A negative result is a failure; 1 means the library was already initialised, so repeated calls
  // are fine.
  if (sodium_init() < 0) throw std::runtime_error("sodium_init");
  TestKeyPair keys;
  crypto_sign_keypair(keys.public_key.data(), keys.secret_key.data());
  randombytes_buf(keys.key_id.data(), keys.key_id.size());
  // The encoded line holds 42 bytes: the two letters "Ed", the 8-byte key id and the 32-byte
  // public key.
  const std::string file =
      "untrusted comment: minisign public key of the tests\n" +
      base64("Ed" + std::string(view(keys.key_id)) + std::string(view(keys.public_key))) + "\n";
  keys.public_key_base64 = base64(file);
  return keys;
}

std::string sign_minisign(const TestKeyPair& keys, std::string_view payload, std::string_view trusted_comment,
                          bool prehashed) {
  std::string message(payload);
  // In prehashed mode the signature covers the payload's 64-byte BLAKE2b hash instead of the
  // payload itself.
  if (prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(payload.data()),
                       payload.size(), nullptr, 0);
    message.assign(reinterpret_cast<const char*>(hash.data()), hash.size());
  }
  std::array<std::uint8_t, 64> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), keys.secret_key.data());
  // The second signature covers the raw 64 bytes of the first followed by the trusted comment, so
  // changing the comment breaks it.
  std::string global_message = std::string(view(signature)) + std::string(trusted_comment);
  std::array<std::uint8_t, 64> global{};
  crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                       global_message.size(), keys.secret_key.data());
  // "ED" marks a prehashed signature and "Ed" a plain one, which tells the verifier what was
  // signed. With the key id and the signature the line encodes 2 + 8 + 64 = 74 bytes.
  const std::string file = "untrusted comment: signature from the tests\n" +
                           base64(std::string(prehashed ? "ED" : "Ed") + std::string(view(keys.key_id)) +
                                  std::string(view(signature))) +
                           "\ntrusted comment: " + std::string(trusted_comment) + "\n" +
                           base64(view(global)) + "\n";
  return base64(file);
}
