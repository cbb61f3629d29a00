#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"

namespace murvela::config {

// The permission table of one plugin of the shell: every function it defines and its default set. Each
// function F also has a single permission "<prefix>:allow-F" (with "-" for "_").
struct PluginPermissions {
  std::string_view plugin;  // the name in "plugin:NAME|FUNCTION"
  std::string_view prefix;  // the permission prefix: "core:window", "opener"
  std::span<const std::string_view> functions;
  std::span<const std::string_view> default_set;
};

std::span<const PluginPermissions> plugin_permission_tables();

// The program's one capability, resolved into the sorted list of granted "plugin:NAME|FUNCTION" names.
inline constexpr std::size_t kGrantedFunctionCount = 149;
std::span<const std::string_view> granted_functions();
std::span<const std::string_view> capability_windows();

// Whether a web address is inside the opener's scope: mailto:, tel:, http:// or https:// in any case, with
// any remainder.
bool opener_url_in_scope(std::string_view url);

// Checks a shell or plugin call against the capability: the window must be one of the program's four, the
// page one of the app's own, the function granted, and an opener address inside its scope. The refusal text,
// or empty.
std::string check_capability(std::string_view window_label, bool local_page, std::string_view function,
                             const Json& args);

}  // namespace murvela::config
