/*
 * Keeps the register of event listeners, for pages by window and event name and for native code by
 * a number the hub hands out. Each EventHub method takes the one mutex, and the lookups return
 * copies, so callers can deliver an event without holding the lock.
 */
#include "shell/event_hub.h"

namespace murvela::shell {

bool valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Plain ASCII ranges keep the result independent of the locale; the bytes of a letter such as
    // "é" are refused.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

void EventHub::add_page_listener(const std::string& window, const std::string& event, std::int64_t id) {
  std::lock_guard lock(mutex_);
  // Creates missing levels; the set makes registering the same id twice count once, so one removal
  // ends it.
  pages_[window][event].insert(id);
}

void EventHub::remove_page_listener(const std::string& window, const std::string& event, std::int64_t id) {
  std::lock_guard lock(mutex_);
  auto w = pages_.find(window);
  if (w == pages_.end()) return;
  auto e = w->second.find(event);
  if (e == w->second.end()) return;
  e->second.erase(id);
  // The lookups only test whether the event's key exists, so an empty set left behind would still
  // count as listening.
  if (e->second.empty()) w->second.erase(e);
}

void EventHub::forget_window(const std::string& window) {
  std::lock_guard lock(mutex_);
  pages_.erase(window);
}

std::vector<std::string> EventHub::listening_windows(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [window, events] : pages_)
    if (events.count(event)) out.push_back(window);
  return out;
}

bool EventHub::window_listens(const std::string& window, const std::string& event) const {
  std::lock_guard lock(mutex_);
  auto w = pages_.find(window);
  return w != pages_.end() && w->second.count(event) > 0;
}

std::uint64_t EventHub::add_native_listener(const std::string& event, NativeListener listener) {
  std::lock_guard lock(mutex_);
  const auto id = next_native_++;
  natives_.emplace(id, std::make_pair(event, std::move(listener)));
  return id;
}

void EventHub::remove_native_listener(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  natives_.erase(id);
}

std::vector<EventHub::NativeListener> EventHub::native_listeners(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<NativeListener> out;
  // Ids only grow, so the map's order is the order of registration. A listener removed after this
  // copy is taken can still be called by whoever holds the copy.
  for (const auto& [id, entry] : natives_)
    if (entry.first == event) out.push_back(entry.second);
  return out;
}

}  // namespace murvela::shell
