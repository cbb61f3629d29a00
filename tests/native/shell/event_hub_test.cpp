/*
 * Covers the bookkeeping of who listens to which event: pages, identified by window, event and a
 * number, and native callbacks, identified by the id returned on registration. The hub is only
 * asked who listens; delivery is left to the caller.
 */
#include "shell/event_hub.h"

#include <gtest/gtest.h>

using namespace murvela::shell;

TEST(EventHub, EventNames) {
  for (const char* ok : {"global-mouse-button", "native-share-ended", "call-widget:state", "a/b_c", "X9"})
    EXPECT_TRUE(valid_event_name(ok)) << ok;
  for (const char* bad : {"", "with space", "dot.name", "ação", "a\nb"})
    EXPECT_FALSE(valid_event_name(bad)) << bad;
}

TEST(EventHub, RoutesToListeningWindowsOnly) {
  EventHub hub;
  hub.add_page_listener("main", "call-widget:state", 1);
  hub.add_page_listener("call-widget", "call-widget:state", 7);
  hub.add_page_listener("overlay", "other", 2);
  // The comparison depends on order: "call-widget" comes first although "main" registered earlier.
  EXPECT_EQ(hub.listening_windows("call-widget:state"), (std::vector<std::string>{"call-widget", "main"}));
  hub.remove_page_listener("main", "call-widget:state", 1);
  EXPECT_EQ(hub.listening_windows("call-widget:state"), (std::vector<std::string>{"call-widget"}));
  // A reload forgets the page's listeners.
  hub.forget_window("call-widget");
  EXPECT_TRUE(hub.listening_windows("call-widget:state").empty());
  EXPECT_TRUE(hub.window_listens("overlay", "other"));
}

TEST(EventHub, NativeListeners) {
  EventHub hub;
  int calls = 0;
  const auto id = hub.add_native_listener("native-share-ended", [&](const murvela::Json&) { ++calls; });
  // The hub hands out the callbacks and the test calls them itself, here with a null payload.
  for (auto& listener : hub.native_listeners("native-share-ended")) listener(nullptr);
  EXPECT_EQ(calls, 1);
  hub.remove_native_listener(id);
  EXPECT_TRUE(hub.native_listeners("native-share-ended").empty());
}
