/*
 * Covers four small plugin helpers by calling them directly: shortcut parsing, notification text,
 * the choice of an item to reveal, and the autostart entry. The tests that touch files work in a
 * fresh temporary folder and delete it at the end. The last test changes environment variables of
 * the whole process and has to put them back for the tests that follow.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "os/x11/accelerator.h"
#include "shell/plugins/autostart/autostart_entry.h"
#include "shell/plugins/notification/notification_text.h"
#include "shell/plugins/opener/opener_plugin.h"

namespace fs = std::filesystem;
using namespace murvela;

TEST(Accelerator, ReadsModifiersAndKeyCodes) {
  using os::x11::Accelerator;
  using os::x11::parse_accelerator;
  struct Case {
    const char* text;
    Accelerator expected;
  };
  // The cases show that names are matched without regard to case, that a letter may be written
  // KeyM or M, and that both give the lowercase keysym. A key without modifiers is valid, with a
  // mask of 0, and F24 is the highest function key taken.
  const Case cases[] = {
      {"CommandOrControl+Shift+KeyM", {os::x11::kControl | os::x11::kShift, XK_m}},
      {"Alt+F4", {os::x11::kAlt, XK_F4}},
      {"ctrl+alt+digit1", {os::x11::kControl | os::x11::kAlt, XK_1}},
      {"Shift+Numpad5", {os::x11::kShift, XK_KP_5}},
      {"Backquote", {0, XK_grave}},
      {"Super+ArrowUp", {os::x11::kSuper, XK_Up}},
      {"CommandOrControl+M", {os::x11::kControl, XK_m}},
      {"F24", {0, XK_F24}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
  // Refused are an empty text, a missing key, modifiers alone, two keys, an unknown modifier or
  // key name, and function keys outside 1 to 24.
  for (const char* bad :
       {"", "Ctrl+", "Ctrl+Shift", "KeyA+KeyB", "Hyper+KeyA", "F25", "F0", "F999", "Ctrl++", "Ctrl+Alt+Nada"})
    EXPECT_FALSE(parse_accelerator(bad).ok()) << bad;
  // The message quotes the whole shortcut, not just the part that failed.
  EXPECT_EQ(parse_accelerator("Ctrl+Nada").error(), "Atalho inválido: \"Ctrl+Nada\"");
  // A key number past what an int holds was an exception that reached the page as the bare text "stoi".
  EXPECT_EQ(parse_accelerator("F99999999999").error(), "Atalho inválido: \"F99999999999\"");
}

// The second argument says whether the server reads markup. With true, & and the angle brackets
// become entities and the quotes stay; with false the text passes unchanged, so an &amp; already
// in it is not touched.
TEST(NotificationText, IsInertForServersThatReadMarkup) {
  EXPECT_EQ(notification::plain_text("<b>oi</b> & <a href='x'>", true),
            "&lt;b&gt;oi&lt;/b&gt; &amp; &lt;a href='x'&gt;");
  EXPECT_EQ(notification::plain_text("<b>oi</b> &amp;", false), "<b>oi</b> &amp;");
}

// The answer was "the path does not exist" for a missing path and success for any other: the page could map
// the machine's files. Now only the data folder's items are shown, and every other path gets one refusal.
TEST(RevealItem, ShowsOnlyTheDataFoldersItemsAndAnswersAlikeForAnyOther) {
  std::string pattern = (fs::temp_directory_path() / "murvela-reveal-XXXXXX").string();
  // mkdtemp writes the final name into the pattern, which is why it needs a mutable string.
  // canonical() resolves links in the temporary path itself, so the paths built from it can equal
  // a resolved answer.
  const fs::path dir = fs::canonical(::mkdtemp(pattern.data()));
  const fs::path data = dir / "com.dravo.desktop";
  fs::create_directories(data / "logs");
  std::ofstream(data / "logs" / "murvela.log") << "x";
  // This sibling's name begins with the data folder's name, so a plain comparison of text prefixes
  // would let it in.
  fs::create_directories(dir / "com.dravo.desktop-other");
  // A link inside the data folder that leads to its parent: data/out looks like an item of the
  // folder but resolves to a place outside it.
  fs::create_directory_symlink(dir, data / "out");
  // Turns a refusal into a path holding the error text, so a failed comparison prints the reason.
  const auto shown = [&](const fs::path& path) {
    const auto answer = plugins::item_to_reveal(path.string(), data);
    return answer.ok() ? *answer : fs::path("refused: " + answer.error());
  };
  for (const fs::path& item : {data / "logs" / "murvela.log", data / "logs", data})
    EXPECT_EQ(shown(item), item);
  // Dot-dot steps are judged by where they end: logs/../logs stays inside and comes back as plain
  // logs.
  EXPECT_EQ(shown(data / "logs" / ".." / "logs"), data / "logs");

  const auto refusal = [](const std::string& path) {
    return "Não foi possível mostrar " + path +
           ": só itens da pasta de dados da Murvela podem ser mostrados.";
  };
  // The list mixes paths that exist with paths that do not, inside and outside the folder, along
  // with relative and empty ones. The message differs only in the path the caller gave, so it does
  // not tell whether the file exists.
  for (const std::string& refused :
       {std::string("/etc/passwd"), std::string("/no/such/file"), (data / "logs" / "gone.log").string(),
        (dir / "com.dravo.desktop-other").string(), (data / "out").string(), (data / "out" / "x").string(),
        (data / ".." / "com.dravo.desktop-other").string(), std::string("logs/murvela.log"), std::string()}) {
    const auto answer = plugins::item_to_reveal(refused, data);
    ASSERT_FALSE(answer.ok()) << refused;
    EXPECT_EQ(answer.error(), refusal(refused));
  }
  fs::remove_all(dir);
}

TEST(Autostart, WritesAQuotedEntryAndRemovesIt) {
  std::string pattern = (fs::temp_directory_path() / "murvela-autostart-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  // The autostart folder does not exist yet, so is_enabled() must cope with that and enable() must
  // create it. The program path holds a space, a dollar sign, a quote and a percent sign, which
  // all matter in an Exec line.
  const autostart::AutostartEntry entry(dir / "autostart", "Murvela", "Murvela — chat de voz com os amigos",
                                        "/opt/my apps/$HOME/mur\"vela%");
  EXPECT_FALSE(entry.is_enabled());
  ASSERT_TRUE(entry.enable().ok());
  EXPECT_TRUE(entry.is_enabled());
  std::ifstream in(dir / "autostart" / "Murvela.desktop");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/my apps/\\\\$HOME/mur\\\\\"vela%%\"\n"), std::string::npos) << text;
  ASSERT_TRUE(entry.disable().ok());
  EXPECT_FALSE(entry.is_enabled());
  EXPECT_TRUE(entry.disable().ok()) << "removing a missing entry is no error";
  fs::remove_all(dir);
}

TEST(Autostart, FolderFollowsXdgConfigHome) {
  // The values are copied at once, since setenv may invalidate the pointers getenv returned. Later
  // the old pointer serves only to tell whether the variable was set.
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(*autostart::autostart_folder(), fs::path("/tmp/cfg/autostart"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/home/ana", 1);
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and the folder falls back to
  // .config under HOME.
  EXPECT_EQ(*autostart::autostart_folder(), fs::path("/home/ana/.config/autostart"));
  ::setenv("HOME", home.c_str(), 1);
  // Unset and empty are different states, so a variable that was not set is removed again.
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}
