#pragma once

// Test-only: makes minisign key pairs and signatures, so no test needs the program's signing secret.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TestKeyPair {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
  std::array<std::uint8_t, 64> secret_key{};
  std::string public_key_base64;  // base64 of the key file, as the program's setting holds it
};

TestKeyPair make_test_key_pair();

// The base64 of a whole signature file over the payload.
std::string sign_minisign(const TestKeyPair& keys, std::string_view payload, std::string_view trusted_comment,
                          bool prehashed);
