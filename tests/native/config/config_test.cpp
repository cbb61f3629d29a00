/*
 * Checks the values compiled into the application context: identity, main window, browser
 * arguments, updater settings and default icon. Most tests build a fresh context through one
 * helper and compare its fields with literals, so a deliberate change of version, window size or
 * key length has to be made here too. The updater test also sets environment variables for a
 * moment, to show that they change nothing.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>

#include "app_context.h"

using namespace murvela::config;

namespace {
// An empty asset table is enough, since no test here reads a page or another embedded file.
AppContext context() { return build_app_context(EmbeddedAssets(AssetTable{})); }
}  // namespace

TEST(AppContext, IdentityAndPackage) {
  const auto c = context();
  EXPECT_EQ(c.identity.product_name, "Murvela");
  EXPECT_EQ(c.identity.executable_name, "murvela");
  EXPECT_EQ(c.identity.version, "0.1.172");
  EXPECT_EQ(c.identity.identifier, "com.dravo.desktop");
  EXPECT_EQ(c.package.version, (SemVer{0, 1, 172}));
  EXPECT_EQ(c.package.description, "Murvela — chat de voz com os amigos");
  EXPECT_EQ(c.package.package_name, "murvela");
  EXPECT_EQ(c.packaging_icons.size(), 6u);
}

TEST(AppContext, MainWindowRecord) {
  const auto w = context().main_window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Murvela");
  EXPECT_EQ(w.width, 1200);
  EXPECT_EQ(w.height, 780);
  EXPECT_EQ(w.min_width, 960);
  EXPECT_EQ(w.min_height, 620);
  EXPECT_FALSE(w.max_width.has_value());
  EXPECT_TRUE(w.center && w.resizable && w.shadow && w.visible && w.focus);
  EXPECT_FALSE(w.decorations || w.transparent || w.always_on_top || w.skip_taskbar || w.drag_drop_enabled);
  // Stops the test here when there is no colour, because the next lines dereference the optional.
  ASSERT_TRUE(w.background_color.has_value());
  EXPECT_EQ(w.background_color->red, 5);
  EXPECT_EQ(w.background_color->green, 5);
  EXPECT_EQ(w.background_color->blue, 6);
  EXPECT_EQ(w.background_color->alpha, 255);
  EXPECT_EQ(w.scheme, murvela::shell::SchemeForm::secure);
}

TEST(AppContext, BrowserArgumentsAndUpdater) {
  const auto c = context();
  EXPECT_EQ(c.browser_args.size(), 176u);
  EXPECT_NE(c.browser_args.find("--autoplay-policy=no-user-gesture-required"), std::string::npos);
  const auto& updater = c.plugin_config.at("updater");
  ASSERT_EQ(updater.at("endpoints").size(), 2u);
  for (const auto& endpoint : updater.at("endpoints")) {
    // The released program's hosts are secure; a development build's is the local service.
    const auto text = endpoint.get<std::string>();
    EXPECT_TRUE((text.starts_with("https://") || text.starts_with("http://127.0.0.1:")) &&
                text.ends_with("/updates/latest.json"))
        << text;
  }
  EXPECT_EQ(updater.at("windows").at("installMode"), "passive");
  // The key is the base64 of a minisign public key file: a comment naming the key id, then "Ed", id and key.
  const auto pubkey = updater.at("pubkey").get<std::string>();
  ASSERT_EQ(pubkey.size(), 152u);
  // Base64 turns 4 characters into 3 bytes, so the 152 characters give at most 114 bytes and a
  // buffer of the text's own length cannot overflow.
  std::string file(pubkey.size(), '\0');
  size_t length = 0;
  // With no end pointer given, libsodium fails on a character outside the alphabet instead of
  // stopping there quietly.
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), pubkey.c_str(),
                              pubkey.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  file.resize(length);
  EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key: ")) << file;
  // The key line is base64 again, and the bytes of "Ed" (0x45 0x64) encode to "RW" plus a third
  // character that depends on the next byte.
  EXPECT_NE(file.find("\nRW"), std::string::npos);
}

TEST(AppContext, UpdaterKeyAndAddressesAreCompiledInWhateverTheEnvironmentSays) {
  // Read before the variables are set, as the reference for the values read while they are.
  const auto built_in = updater_settings();
  const char* variables[] = {"MURVELA_UPDATER_PUBKEY", "MURVELA_UPDATER_ENDPOINTS",
                             "MURVELA_TEST_UPDATER_PUBKEY", "MURVELA_TEST_UPDATER_ENDPOINTS"};
  for (const char* name : variables) setenv(name, "https://exemplo.com/updates/latest.json", 1);
  const auto settings = updater_settings();
  // Copied, not bound by reference: at() points into a temporary context that is gone after this
  // statement.
  const auto updater = context().plugin_config.at("updater");
  for (const char* name : variables) unsetenv(name);
  EXPECT_EQ(settings.pubkey, built_in.pubkey);
  EXPECT_EQ(settings.endpoints, built_in.endpoints);
  EXPECT_EQ(updater.at("pubkey"), built_in.pubkey);
  EXPECT_EQ(updater.at("endpoints"), murvela::Json(built_in.endpoints));
}

TEST(AppContext, DefaultIconIsAnOrangeDiscWithADarkFace) {
  // Binding to a member of the temporary context keeps the whole context alive for the rest of the
  // test.
  const auto& icon = context().default_icon;
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Rows of 32 pixels with 4 bytes each, 32 * 32 * 4 = 4096 in total; pixel (16, 3) starts at (3 *
  // 32 + 16) * 4 = 448.
  const auto pixel = [&](int x, int y) { return &icon.rgba[static_cast<size_t>(y * 32 + x) * 4]; };
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(pixel(x, y)[3], 0);
  const auto* disc = pixel(16, 3);
  EXPECT_EQ(disc[0], 242);
  EXPECT_EQ(disc[1], 140);
  EXPECT_EQ(disc[2], 24);
  EXPECT_EQ(disc[3], 255);
  const auto* face = pixel(16, 21);
  EXPECT_EQ(face[0], 11);
  EXPECT_EQ(face[1], 11);
  EXPECT_EQ(face[2], 12);
  // Antialiased edge: some pixels are neither transparent nor opaque.
  int partial = 0;
  // Starts at byte 3 and steps by 4 to visit the alpha values; each comparison adds 0 or 1.
  for (size_t i = 3; i < icon.rgba.size(); i += 4) partial += icon.rgba[i] > 0 && icon.rgba[i] < 255;
  EXPECT_GT(partial, 20);
}
