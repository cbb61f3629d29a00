#pragma once

// Who listens to which event. Pages listen through "plugin:event|listen" (so the capability covers it) with
// an id of their own; native code listens through AppHandle::listen. The shell's bridge delivers an emitted
// event to each window with a page listener of that name and then to the native listeners: routing between
// windows is done here, in the shell, not by a plugin.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace murvela::shell {

// Letters, digits, "-", "/", ":" and "_", at least one.
bool valid_event_name(std::string_view name);

class EventHub {
 public:
  using NativeListener = std::function<void(const Json& payload)>;

  void add_page_listener(const std::string& window, const std::string& event, std::int64_t id);
  void remove_page_listener(const std::string& window, const std::string& event, std::int64_t id);
  // A window's page went away or reloaded: its listeners with it.
  void forget_window(const std::string& window);
  // The windows with at least one page listener for the event, in label order.
  std::vector<std::string> listening_windows(const std::string& event) const;
  bool window_listens(const std::string& window, const std::string& event) const;

  std::uint64_t add_native_listener(const std::string& event, NativeListener listener);
  void remove_native_listener(std::uint64_t id);
  std::vector<NativeListener> native_listeners(const std::string& event) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::set<std::int64_t>>> pages_;  // window → event → ids
  std::map<std::uint64_t, std::pair<std::string, NativeListener>> natives_;
  std::uint64_t next_native_ = 1;
};

}  // namespace murvela::shell
