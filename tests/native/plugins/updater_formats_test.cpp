/*
 * Checks the three formats the updater depends on: version numbers and their order, the JSON
 * manifest that announces a release, and the minisign signature over the downloaded file. The
 * tests feed text to the parsers and look at the value or the error that comes back. The signature
 * tests make their own keys and signatures at run time with the signing helpers, so each refusal
 * is tried against a key that is known to accept the untouched input.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include "plugins/test_signing.h"
#include "shell/plugins/updater/minisign.h"
#include "shell/plugins/updater/update_manifest.h"
#include "shell/plugins/updater/version.h"

using namespace murvela::updater;

TEST(Version, OrdersAsSemanticVersioning) {
  // Each is lower than the next.
  const char* ordered[] = {
      "0.1.9",        "0.1.10",        "0.1.172",    "0.2.0-alpha", "0.2.0-alpha.1", "0.2.0-alpha.beta",
      "0.2.0-beta.2", "0.2.0-beta.11", "0.2.0-rc.1", "0.2.0",       "1.0.0"};
  // Comparing neighbours is enough if the order is transitive. Pairs such as 0.1.9 and 0.1.10, or
  // beta.2 and beta.11, fail if numbers are compared as text.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    const auto a = parse_version(ordered[i]), b = parse_version(ordered[i + 1]);
    // Both results are dereferenced below, so a version that fails to parse has to stop the test
    // here.
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_TRUE(compare(*a, *b) < 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_TRUE(compare(*b, *a) > 0);
  }
  // A leading "v" is accepted, and build metadata after "+" takes no part in the order.
  EXPECT_TRUE(compare(*parse_version("v1.2.3+build.7"), *parse_version("1.2.3")) == 0);
  // Parts must number exactly three, with no leading zero, and a "-" or "+" must be followed by
  // non-empty identifiers.
  for (const char* bad :
       {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "latest", "1.2.3+"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(Manifest, ReadsThePlatformEntryAndOffersOnlyANewerVersion) {
  const auto manifest =
      parse_manifest(R"({"version":"v0.1.173","notes":"Correções","pub_date":"2026-12-15T20:00:00Z",
    "platforms":{"linux-x86_64":{"url":"https://127.0.0.1/m.tar.gz","signature":"c2ln"},
                 "windows-x86_64":{"url":"https://127.0.0.1/m.exe","signature":"eA=="}}})");
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  // The "v" of the manifest is gone from the stored version.
  EXPECT_EQ(manifest->version, "0.1.173");
  EXPECT_EQ(manifest->notes, "Correções");
  // Two platforms are listed; the linux-x86_64 entry is the one that must be picked.
  EXPECT_EQ(manifest->url, "https://127.0.0.1/m.tar.gz");
  EXPECT_EQ(manifest->signature, "c2ln");
  EXPECT_TRUE(newer_than(*manifest, *parse_version("0.1.172")));
  // An equal version is no update, and a manifest older than the running version must not lead to
  // a downgrade.
  EXPECT_FALSE(newer_than(*manifest, *parse_version("0.1.173")));
  EXPECT_FALSE(newer_than(*manifest, *parse_version("0.2.0")));
}

TEST(Manifest, RefusesWhatCannotBeInstalled) {
  // One defect per input, in order: no JSON, no version, a version that does not parse, no entry
  // for this platform, a URL scheme that is not https, and an empty signature.
  const char* bad[] = {
      "not json",
      R"({"platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s"}}})",
      R"({"version":"next","platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s"}}})",
      R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"https://a/b","signature":"s"}}})",
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"file:///etc/passwd","signature":"s"}}})",
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://a/b","signature":""}}})",
  };
  for (const char* text : bad) EXPECT_FALSE(parse_manifest(text).ok()) << text;
}

TEST(Minisign, AcceptsAGoodSignatureInBothModesAndRefusesAnyChange) {
  const TestKeyPair keys = make_test_key_pair();
  const auto key = parse_public_key(keys.public_key_base64);
  ASSERT_TRUE(key.ok()) << key.error();
  const std::string payload = "o arquivo da atualização";
  for (const bool prehashed : {true, false}) {
    const std::string signature = sign_minisign(keys, payload, "timestamp:1 file:m.tar.gz", prehashed);
    EXPECT_TRUE(verify_signature(*key, signature, payload).ok());
    EXPECT_FALSE(verify_signature(*key, signature, payload + " ").ok()) << "tampered payload";

    std::string text = *base64_decode(signature);
    // 18 is the length of the searched marker, newline included, so the index lands on the
    // comment's first character.
    const auto at = text.find("\ntrusted comment: ") + 18;
    std::string other_comment = text;
    other_comment[at] = 'X';
    EXPECT_FALSE(verify_signature(*key, other_comment, payload).ok()) << "tampered trusted comment";
  }
  const TestKeyPair other = make_test_key_pair();
  const auto result = verify_signature(*key, sign_minisign(other, payload, "c", true), payload);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "A atualização foi assinada com outra chave.");
  EXPECT_FALSE(verify_signature(*key, "", payload).ok());
  EXPECT_FALSE(verify_signature(*key, "bm90IGEgc2lnbmF0dXJl", payload).ok());
}

TEST(Minisign, ASignatureWithTheKeyIdButAnotherKeyIsRefused) {
  TestKeyPair keys = make_test_key_pair();
  TestKeyPair impostor = make_test_key_pair();
  // With the same key id, the mismatch message of the test above no longer applies, and the
  // refusal has to come from checking the signature itself.
  impostor.key_id = keys.key_id;
  const std::string signature = sign_minisign(impostor, "x", "c", true);
  EXPECT_EQ(verify_signature(*parse_public_key(keys.public_key_base64), signature, "x").error(),
            "Assinatura da atualização inválida.");
}
