// A test build's updater settings: the key and the two manifest addresses a test hands it in
// MURVELA_TEST_UPDATER_PUBKEY and MURVELA_TEST_UPDATER_ENDPOINTS (separated by a space). Linked only into the
// test build; the program users run has its settings compiled in (config/updater_settings.cpp).
#include <cstdlib>
#include <sstream>

#include "app_context.h"

namespace murvela::config {

UpdaterSettings updater_settings() {
  UpdaterSettings settings{{}, {}, "passive"};
  if (const char* key = std::getenv("MURVELA_TEST_UPDATER_PUBKEY")) settings.pubkey = key;
  if (const char* endpoints = std::getenv("MURVELA_TEST_UPDATER_ENDPOINTS")) {
    std::istringstream in(endpoints);
    for (std::string item; in >> item;) settings.endpoints.push_back(item);
  }
  return settings;
}

}  // namespace murvela::config
