#include "app_context.h"

#include <cstdlib>
#include <sstream>

#include "default_icon.h"

#ifndef MURVELA_DEV_SERVER
#define MURVELA_DEV_SERVER 0
#endif

namespace murvela::config {
namespace {

using namespace std::string_view_literals;

constexpr auto kProductName = "Murvela"sv;
constexpr auto kExecutableName = "murvela"sv;
constexpr auto kVersion = "0.1.172"sv;
constexpr auto kIdentifier = "com.dravo.desktop"sv;
constexpr auto kDescription = "Murvela — chat de voz com os amigos"sv;

constexpr auto kBrowserArgs =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    "--autoplay-policy=no-user-gesture-required "
    "--disable-renderer-backgrounding --disable-background-timer-throttling"sv;
static_assert(kBrowserArgs.size() == 176);

constexpr auto kFrontendDist = "../dist"sv;
constexpr auto kDevUrl = "http://127.0.0.1:5173/"sv;

// Our own update key pair's public half (minisign, base64 of the key file); the secret half is kept off the
// repository by whoever signs releases.
constexpr auto kUpdaterPubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IDJDMzM3MzVERDg2MUQyQUQKUldTdDBtSFlYWE16TEQ0YzNlSlVuZkFkN25kb3VVOC96WlR6UWJCSXVjUEZiWmZWODRLdFhJZ1IK"sv;
static_assert(kUpdaterPubkey.size() == 152);
constexpr auto kUpdaterEndpoint = "https://api.murvela.app/updates/latest.json"sv;
constexpr auto kUpdaterFallbackEndpoint = "https://dl.murvela.app/updates/latest.json"sv;

// ---- the two parses, done at compile time so a malformed constant cannot reach a run ----

constexpr bool parse_number(std::string_view text, unsigned& out) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

constexpr bool parse_semver(std::string_view text, SemVer& out) {
  const auto first = text.find('.');
  if (first == std::string_view::npos) return false;
  const auto second = text.find('.', first + 1);
  if (second == std::string_view::npos) return false;
  return parse_number(text.substr(0, first), out.major) &&
         parse_number(text.substr(first + 1, second - first - 1), out.minor) &&
         parse_number(text.substr(second + 1), out.patch);
}

constexpr SemVer semver(std::string_view text) {
  SemVer version;
  if (!parse_semver(text, version)) throw "malformed version";
  return version;
}

// An absolute http(s) URL with a host, an optional port and a path.
constexpr bool valid_url(std::string_view url) {
  std::string_view rest;
  if (url.substr(0, 7) == "http://")
    rest = url.substr(7);
  else if (url.substr(0, 8) == "https://")
    rest = url.substr(8);
  else
    return false;
  const auto slash = rest.find('/');
  const auto authority = rest.substr(0, slash);
  if (authority.empty()) return false;
  const auto colon = authority.rfind(':');
  const auto host = authority.substr(0, colon);
  if (host.empty()) return false;
  for (char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  unsigned port = 0;
  if (colon != std::string_view::npos && (!parse_number(authority.substr(colon + 1), port) || port > 65535))
    return false;
  return true;
}

constexpr SemVer kParsedVersion = semver(kVersion);
static_assert(kParsedVersion == SemVer{0, 1, 172});
static_assert(valid_url(kDevUrl) && valid_url(kUpdaterEndpoint) && valid_url(kUpdaterFallbackEndpoint));

shell::WindowRecord main_window_record() {
  shell::WindowRecord w;
  w.label = "main";
  w.url = "index.html";
  w.title = std::string(kProductName);
  w.width = 1200;
  w.height = 780;
  w.min_width = 960;
  w.min_height = 620;
  w.center = true;
  w.resizable = w.maximizable = w.minimizable = w.closable = true;
  w.decorations = false;
  w.shadow = true;
  w.transparent = false;
  w.background_color = shell::Rgba{5, 5, 6, 255};
  w.visible = w.focus = w.focusable = true;
  w.fullscreen = w.maximized = false;
  w.always_on_top = w.always_on_bottom = w.visible_on_all_workspaces = false;
  w.skip_taskbar = false;
  w.content_protected = false;
  w.drag_drop_enabled = false;
  w.scheme = shell::SchemeForm::secure;
  w.incognito = false;
  w.zoom_hotkeys_enabled = false;
  w.accept_first_mouse = false;
  return w;
}

}  // namespace

UpdaterSettings updater_settings() {
  UpdaterSettings settings{{std::string(kUpdaterEndpoint), std::string(kUpdaterFallbackEndpoint)},
                           std::string(kUpdaterPubkey),
                           "passive"};
  if (const char* key = std::getenv("MURVELA_UPDATER_PUBKEY"); key && *key) settings.pubkey = key;
  if (const char* endpoints = std::getenv("MURVELA_UPDATER_ENDPOINTS"); endpoints && *endpoints) {
    std::istringstream in(endpoints);
    std::vector<std::string> list;
    for (std::string item; in >> item;) list.push_back(item);
    if (!list.empty()) settings.endpoints = list;
  }
  return settings;
}

AppContext build_app_context(EmbeddedAssets assets) {
  AppContext context{
      Identity{std::string(kProductName), std::string(kExecutableName), std::string(kVersion),
               std::string(kIdentifier)},
      main_window_record(),
      std::string(kBrowserArgs),
      BuildSettings{std::string(kFrontendDist), std::string(kDevUrl)},
      MURVELA_DEV_SERVER != 0,
      {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.png", "icons/icon.ico",
       "icons/icon.icns"},
      updater_settings(),
      Json::object(),
      PackageInfo{std::string(kProductName), kParsedVersion, "", std::string(kDescription),
                  std::string(kExecutableName)},
      default_window_icon(),
      std::move(assets),
  };
  context.plugin_config = Json{{"updater",
                                {{"endpoints", context.updater.endpoints},
                                 {"pubkey", context.updater.pubkey},
                                 {"windows", {{"installMode", context.updater.windows_install_mode}}}}}};
  return context;
}

}  // namespace murvela::config
