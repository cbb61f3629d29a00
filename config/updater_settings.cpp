// The updater's settings of the program users run, compiled in: nothing at run time replaces them. A file of
// its own, so that a test build can link its own settings instead (tests/e2e/test-build).
#include <string_view>

#include "app_context.h"
#include "constant_checks.h"

#ifndef MURVELA_RELEASE
#define MURVELA_RELEASE 0
#endif
#ifndef MURVELA_LOCAL_SERVICE
#define MURVELA_LOCAL_SERVICE "http://127.0.0.1:8787"
#endif

namespace murvela::config {
namespace {

using namespace std::string_view_literals;

// Our own update key pair's public half (minisign, base64 of the key file); the secret half is kept off the
// repository by whoever signs releases.
constexpr auto kUpdaterPubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IDJDMzM3MzVERDg2MUQyQUQKUldTdDBtSFlYWE16TEQ0YzNlSlVuZkFkN25kb3VVOC96WlR6UWJCSXVjUEZiWmZWODRLdFhJZ1IK"sv;
static_assert(kUpdaterPubkey.size() == 152);

#if MURVELA_RELEASE
constexpr auto kUpdaterEndpoint = "https://api.murvela.app/updates/latest.json"sv;
constexpr auto kUpdaterFallbackEndpoint = "https://dl.murvela.app/updates/latest.json"sv;
#else
// A development build talks to the local service, as its front end does; the service answers "no update".
constexpr auto kUpdaterEndpoint = MURVELA_LOCAL_SERVICE "/updates/latest.json"sv;
constexpr auto kUpdaterFallbackEndpoint = kUpdaterEndpoint;
#endif
static_assert(checks::valid_url(kUpdaterEndpoint) && checks::valid_url(kUpdaterFallbackEndpoint));

}  // namespace

UpdaterSettings updater_settings() {
  return {{std::string(kUpdaterEndpoint), std::string(kUpdaterFallbackEndpoint)},
          std::string(kUpdaterPubkey),
          "passive"};
}

}  // namespace murvela::config
