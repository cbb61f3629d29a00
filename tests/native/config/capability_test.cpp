/*
 * Pins down which native calls a page may make. The first test fixes the granted list itself, by
 * size, split over plugins, order and absence of duplicates. The others put a window label,
 * whether the page is local, a function name and the call's arguments to check_capability, where
 * an empty answer means allowed.
 */
#include "capability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/json.h"

using namespace murvela::config;
using murvela::Json;

TEST(Capability, ResolvesToTheGrantedFunctionsPerPlugin) {
  const auto names = granted_functions();
  ASSERT_EQ(names.size(), 149u);
  std::map<std::string, int> per_plugin;
  for (auto name : names) {
    ASSERT_TRUE(name.starts_with("plugin:")) << name;
    // Takes what stands between the 7-character prefix and the bar: in "plugin:app|version" the
    // bar is at index 10, so 10 - 7 = 3 characters, "app", are counted.
    per_plugin[std::string(name.substr(7, name.find('|') - 7))]++;
  }
  const std::map<std::string, int> expected = {
      {"app", 8},           {"event", 4},     {"image", 5},           {"resources", 1},
      {"path", 8},          {"menu", 22},     {"tray", 12},           {"webview", 4},
      {"window", 40},       {"autostart", 3}, {"global-shortcut", 3}, {"log", 1},
      {"notification", 16}, {"opener", 2},    {"process", 2},         {"store", 14},
      {"updater", 4}};
  EXPECT_EQ(per_plugin, expected);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Equal names are neighbours in a sorted list, so no equal pair here means no duplicates at all.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(Capability, ChecksWindowPageAndFunction) {
  const Json none = Json::object();
  struct Case {
    const char* window;
    bool local;
    const char* function;
    bool allowed;
  };
  // The secrets functions pass for main and overlay though the list counted above has no such
  // plugin. Labels and names must match exactly: a capital letter or a trailing space is refused.
  const Case cases[] = {
      {"main", true, "plugin:window|set_size", true},
      {"party-widget", true, "plugin:window|start_dragging", true},
      {"party-widget", true, "plugin:window|hide", true},
      {"overlay", true, "plugin:event|listen", true},
      {"call-widget", true, "plugin:event|emit", true},
      {"main", true, "plugin:app|version", true},
      {"overlay", true, "plugin:secrets|get", true},
      {"settings", true, "plugin:secrets|get", false},
      {"main", false, "plugin:secrets|set", false},
      {"main", true, "plugin:window|set_always_on_top", false},
      {"main", true, "plugin:opener|open_path", false},
      {"main", true, "plugin:global-shortcut|register_all", false},
      {"main", true, "plugin:global-shortcut|unregister_all", false},
      {"main", true, "plugin:Window|set_size", false},
      {"main", true, "plugin:window|set_size ", false},
      {"settings", true, "plugin:app|version", false},
      {"Main", true, "plugin:app|version", false},
      {"main", false, "plugin:app|version", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_capability(c.window, c.local, c.function, none).empty(), c.allowed)
        << c.window << " " << c.function;
}

TEST(Capability, OpenerScopeTakesWebMailAndPhoneAddressesOnly) {
  // The scheme decides, in capitals or not: "HTTPS:" passes like "https:", and "FILE:" is refused
  // like "file:".
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/a?b", true},
      {"http://127.0.0.1:8787/", true},
      {"mailto:a@b.c", true},
      {"tel:+5511999999999", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTPS://example.org", true},
      {"ftp://example.org", false},
      {"", false},
      {"Mailto:a@b.c", true},
      {"FILE:///etc/passwd", false},
  };
  for (const auto& [url, allowed] : cases)
    EXPECT_EQ(check_capability("main", true, "plugin:opener|open_url", Json{{"url", url}}).empty(), allowed)
        << url;
  // A call without an address is refused as well.
  EXPECT_FALSE(check_capability("main", true, "plugin:opener|open_url", Json::object()).empty());
}
