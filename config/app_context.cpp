/*
 * Holds the product's fixed settings as constexpr text and copies them, together with the caller's
 * assets, into one AppContext. The version and the development address are checked during
 * compilation, so a malformed one stops the build. build_app_context() is the entry point: it
 * takes the window, updater and icon members from helper functions, then derives plugin_config
 * from the updater settings already stored.
 */
#include "app_context.h"

#include "constant_checks.h"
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
// Adjacent literals join without a separator, so the first two pieces must end in a space or two
// switches would fuse. The pieces are 63 + 43 + 70 characters; an edit that changes the length
// must update this count.
static_assert(kBrowserArgs.size() == 176);

constexpr auto kFrontendDist = "../dist"sv;
constexpr auto kDevUrl = "http://127.0.0.1:5173/"sv;

// ---- the two parses, done at compile time so a malformed constant cannot reach a run ----

constexpr bool parse_semver(std::string_view text, SemVer& out) {
  // In "0.1.172" the dots are at 1 and 3, so the parts are "0", "1" and "172".
  const auto first = text.find('.');
  if (first == std::string_view::npos) return false;
  const auto second = text.find('.', first + 1);
  if (second == std::string_view::npos) return false;
  return checks::parse_number(text.substr(0, first), out.major) &&
         checks::parse_number(text.substr(first + 1, second - first - 1), out.minor) &&
         checks::parse_number(text.substr(second + 1), out.patch);
}

constexpr SemVer semver(std::string_view text) {
  SemVer version;
  // Reaching a throw is not allowed in a constant expression, so initialising kParsedVersion with
  // bad text fails to compile.
  if (!parse_semver(text, version)) throw "malformed version";
  return version;
}

constexpr SemVer kParsedVersion = semver(kVersion);
static_assert(kParsedVersion == SemVer{0, 1, 172});
static_assert(checks::valid_url(kDevUrl));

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

AppContext build_app_context(EmbeddedAssets assets) {
  // The values are matched to AppContext's members by position, so reordering the struct means
  // reordering this list.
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
  // Filled in afterwards because it reads context.updater; both forms of the updater settings
  // therefore hold the same values.
  context.plugin_config = Json{{"updater",
                                {{"endpoints", context.updater.endpoints},
                                 {"pubkey", context.updater.pubkey},
                                 {"windows", {{"installMode", context.updater.windows_install_mode}}}}}};
  return context;
}

}  // namespace murvela::config
