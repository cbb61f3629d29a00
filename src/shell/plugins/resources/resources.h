#pragma once

// Objects the shell holds for a page between calls (images, open store files, found updates), named by a
// resource id. A page reaches only the resources it made; "plugin:resources|close" releases one.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>

#include "base/result.h"
#include "shell/args.h"
#include "shell/plugin.h"

namespace murvela::plugins {

class ResourceTable {
 public:
  template <typename T>
  std::uint64_t add(const std::string& window, std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    const std::uint64_t rid = next_++;
    entries_.emplace(rid, Entry{window, std::type_index(typeid(T)), std::move(object)});
    return rid;
  }

  // The window's resource of that type named by args.rid, or the error naming the id.
  template <typename T>
  Result<std::shared_ptr<T>> get(const std::string& window, std::string_view function,
                                 const Json& args) const {
    auto rid = shell::arg<std::uint64_t>(function, args, "rid");
    if (!rid) return rid.take_error();
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(*rid);
    if (it == entries_.end() || it->second.window != window || it->second.type != std::type_index(typeid(T)))
      return missing(*rid);
    return std::static_pointer_cast<T>(it->second.object);
  }

  // The id of the window's first resource of that type for which the test holds.
  template <typename T, typename Test>
  std::optional<std::uint64_t> find(const std::string& window, Test test) const {
    std::lock_guard lock(mutex_);
    for (const auto& [rid, entry] : entries_)
      if (entry.window == window && entry.type == std::type_index(typeid(T)) &&
          test(*std::static_pointer_cast<T>(entry.object)))
        return rid;
    return std::nullopt;
  }

  Result<void> close(const std::string& window, std::uint64_t rid);

 private:
  static Error missing(std::uint64_t rid);

  struct Entry {
    std::string window;
    std::type_index type;
    std::shared_ptr<void> object;
  };
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t next_ = 1;
};

// "plugin:resources|close" {rid}.
shell::Plugin resources_plugin(std::shared_ptr<ResourceTable> table);

}  // namespace murvela::plugins
