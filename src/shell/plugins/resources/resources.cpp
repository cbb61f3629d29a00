/*
 * Releases the objects a page holds by id, using one table shared between the close command and
 * whoever else was given it.
 */
#include "shell/plugins/resources/resources.h"

#include "shell/args.h"

namespace murvela::plugins {

Error ResourceTable::missing(std::uint64_t rid) {
  return make_error("Recurso " + std::to_string(rid) + " não existe.");
}

Result<void> ResourceTable::close(const std::string& window, std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(rid);
  // Another window's id gets the same error as one that does not exist.
  if (it == entries_.end() || it->second.window != window) return missing(rid);
  // Drops only the table's reference; a caller that got the object earlier keeps it alive.
  entries_.erase(it);
  return {};
}

shell::Plugin resources_plugin(std::shared_ptr<ResourceTable> table) {
  shell::Plugin plugin{"resources"};
  plugin.sync("close", [table](const shell::CallContext& call, const Json& args) -> Result<Json> {
    auto rid = shell::arg<std::uint64_t>("close", args, "rid");
    if (!rid) return rid.take_error();
    if (auto closed = table->close(call.window_label, *rid); !closed) return closed.take_error();
    return Json(nullptr);
  });
  return plugin;
}

}  // namespace murvela::plugins
