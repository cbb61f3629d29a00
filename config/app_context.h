#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/window_record.h"
#include "embedded_assets.h"

namespace murvela::config {

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

struct Identity {
  std::string product_name;
  std::string executable_name;
  std::string version;
  std::string identifier;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct BuildSettings {
  std::string frontend_dist;  // relative to the native project
  std::string dev_url;        // the development server a development build loads the page from
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of a minisign public key file
  std::string windows_install_mode;
};

struct WindowIcon {
  unsigned width = 32, height = 32;
  std::array<std::uint8_t, 32 * 32 * 4> rgba{};  // 8-bit RGBA, rows top to bottom
};

// The one immutable record the shell is built from.
struct AppContext {
  Identity identity;
  shell::WindowRecord main_window;
  // The web-view runtime's whole extra argument line, handed to the engine as Chromium switches at start.
  std::string browser_args;
  BuildSettings build;
  bool load_from_dev_server = false;
  std::vector<std::string> packaging_icons;
  UpdaterSettings updater;
  Json plugin_config;  // {"updater": {...}}
  PackageInfo package;
  WindowIcon default_icon;
  EmbeddedAssets assets;
  // The capability (config/capability.h) is compiled in and read through check_capability().
};

// The whole configuration from constants; the assets record becomes the context's asset provider.
AppContext build_app_context(EmbeddedAssets assets);

// The updater's settings, compiled in (config/updater_settings.cpp): our own key pair's public half, and the
// product's two hosts in the released program or the local service in a development build.
UpdaterSettings updater_settings();

}  // namespace murvela::config
