/*
 * Decides whether a window's page may call a given native function. Tables list the functions of
 * each plugin and its default set; the granted permissions are resolved against them at compile
 * time into a sorted list of full names such as "plugin:window|close". At run time
 * check_capability() tests the page's origin, the window label, the function name and, for opening
 * an address, the argument, in that order. The tables, permissions and results are constants with
 * static storage, so nothing has to be initialised first and no lock is needed.
 */
#include "capability.h"

#include <algorithm>
#include <cctype>

namespace murvela::config {
namespace {

using namespace std::string_view_literals;

// ---- permission tables of the shell's core plugins and of the program's plugins ----

constexpr std::string_view kAppFunctions[] = {"version"sv,
                                              "name"sv,
                                              "shell_version"sv,
                                              "identifier"sv,
                                              "bundle_type"sv,
                                              "register_listener"sv,
                                              "remove_listener"sv,
                                              "supports_multiple_windows"sv,
                                              "app_show"sv,
                                              "app_hide"sv,
                                              "default_window_icon"sv,
                                              "set_app_theme"sv};
// Leaves out app_show, app_hide, default_window_icon and set_app_theme, so "core:app:default"
// grants 8 of the 12 functions; each of the other four would need its own allow permission.
constexpr std::string_view kAppDefault[] = {"version"sv,         "name"sv,
                                            "shell_version"sv,   "identifier"sv,
                                            "bundle_type"sv,     "register_listener"sv,
                                            "remove_listener"sv, "supports_multiple_windows"sv};

constexpr std::string_view kEventFunctions[] = {"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};

constexpr std::string_view kImageFunctions[] = {"new"sv, "from_bytes"sv, "from_path"sv, "rgba"sv, "size"sv};

constexpr std::string_view kResourcesFunctions[] = {"close"sv};

constexpr std::string_view kPathFunctions[] = {
    "resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
    "dirname"sv,           "extname"sv, "basename"sv,  "is_absolute"sv};

constexpr std::string_view kMenuFunctions[] = {"new"sv,
                                               "append"sv,
                                               "prepend"sv,
                                               "insert"sv,
                                               "remove"sv,
                                               "remove_at"sv,
                                               "items"sv,
                                               "get"sv,
                                               "popup"sv,
                                               "create_default"sv,
                                               "set_as_app_menu"sv,
                                               "set_as_window_menu"sv,
                                               "text"sv,
                                               "set_text"sv,
                                               "is_enabled"sv,
                                               "set_enabled"sv,
                                               "set_accelerator"sv,
                                               "set_as_windows_menu_for_nsapp"sv,
                                               "set_as_help_menu_for_nsapp"sv,
                                               "is_checked"sv,
                                               "set_checked"sv,
                                               "set_icon"sv};

constexpr std::string_view kTrayFunctions[] = {"new"sv,
                                               "get_by_id"sv,
                                               "remove_by_id"sv,
                                               "set_icon"sv,
                                               "set_menu"sv,
                                               "set_tooltip"sv,
                                               "set_title"sv,
                                               "set_visible"sv,
                                               "set_temp_dir_path"sv,
                                               "set_icon_as_template"sv,
                                               "set_icon_with_as_template"sv,
                                               "set_show_menu_on_left_click"sv};

constexpr std::string_view kWebviewFunctions[] = {
    "get_all_webviews"sv, "webview_position"sv, "webview_size"sv, "internal_toggle_devtools"sv,
    "create_webview"sv,   "set_webview_zoom"sv, "print"sv};
// Creating a webview, setting its zoom and printing are outside the default set, and kPermissions
// has no allow entry for them, so they are refused.
constexpr std::string_view kWebviewDefault[] = {"get_all_webviews"sv, "webview_position"sv, "webview_size"sv,
                                                "internal_toggle_devtools"sv};

// These 28 names are repeated at the head of kWindowFunctions. The repetition matters: an allow
// permission is looked up only in the full list, so a name present only here could not be granted
// on its own.
constexpr std::string_view kWindowDefault[] = {"get_all_windows"sv,    "scale_factor"sv,
                                               "inner_position"sv,     "outer_position"sv,
                                               "inner_size"sv,         "outer_size"sv,
                                               "is_fullscreen"sv,      "is_minimized"sv,
                                               "is_maximized"sv,       "is_focused"sv,
                                               "is_decorated"sv,       "is_resizable"sv,
                                               "is_maximizable"sv,     "is_minimizable"sv,
                                               "is_closable"sv,        "is_visible"sv,
                                               "is_enabled"sv,         "title"sv,
                                               "current_monitor"sv,    "primary_monitor"sv,
                                               "monitor_from_point"sv, "available_monitors"sv,
                                               "cursor_position"sv,    "theme"sv,
                                               "is_always_on_top"sv,   "activity_name"sv,
                                               "scene_identifier"sv,   "internal_toggle_maximize"sv};
// A function listed here is merely known, not granted. Past the 28 defaults, kPermissions picks
// out 12 by name, which leaves calls such as destroy, set_title and set_fullscreen refused.
constexpr std::string_view kWindowFunctions[] = {"get_all_windows"sv,
                                                 "scale_factor"sv,
                                                 "inner_position"sv,
                                                 "outer_position"sv,
                                                 "inner_size"sv,
                                                 "outer_size"sv,
                                                 "is_fullscreen"sv,
                                                 "is_minimized"sv,
                                                 "is_maximized"sv,
                                                 "is_focused"sv,
                                                 "is_decorated"sv,
                                                 "is_resizable"sv,
                                                 "is_maximizable"sv,
                                                 "is_minimizable"sv,
                                                 "is_closable"sv,
                                                 "is_visible"sv,
                                                 "is_enabled"sv,
                                                 "title"sv,
                                                 "current_monitor"sv,
                                                 "primary_monitor"sv,
                                                 "monitor_from_point"sv,
                                                 "available_monitors"sv,
                                                 "cursor_position"sv,
                                                 "theme"sv,
                                                 "is_always_on_top"sv,
                                                 "activity_name"sv,
                                                 "scene_identifier"sv,
                                                 "internal_toggle_maximize"sv,
                                                 "close"sv,
                                                 "hide"sv,
                                                 "minimize"sv,
                                                 "unminimize"sv,
                                                 "set_badge_count"sv,
                                                 "set_focus"sv,
                                                 "set_overlay_icon"sv,
                                                 "set_position"sv,
                                                 "set_size"sv,
                                                 "show"sv,
                                                 "start_dragging"sv,
                                                 "toggle_maximize"sv,
                                                 "center"sv,
                                                 "destroy"sv,
                                                 "maximize"sv,
                                                 "unmaximize"sv,
                                                 "set_always_on_top"sv,
                                                 "set_always_on_bottom"sv,
                                                 "set_title"sv,
                                                 "set_decorations"sv,
                                                 "set_shadow"sv,
                                                 "set_resizable"sv,
                                                 "set_min_size"sv,
                                                 "set_max_size"sv,
                                                 "set_fullscreen"sv,
                                                 "set_skip_taskbar"sv,
                                                 "set_content_protected"sv,
                                                 "set_ignore_cursor_events"sv,
                                                 "set_cursor_position"sv,
                                                 "set_icon"sv,
                                                 "request_user_attention"sv,
                                                 "set_enabled"sv};

constexpr std::string_view kAutostartFunctions[] = {"enable"sv, "disable"sv, "is_enabled"sv};

constexpr std::string_view kGlobalShortcutFunctions[] = {"is_registered"sv, "register"sv, "register_all"sv,
                                                         "unregister"sv, "unregister_all"sv};
// The default set of global-shortcut. "global-shortcut:default" would therefore count as a known
// permission yet grant nothing, which is why kPermissions names the shortcut functions one by one.
constexpr std::span<const std::string_view> kNothing{};

constexpr std::string_view kLogFunctions[] = {"log"sv};

constexpr std::string_view kNotificationFunctions[] = {"is_permission_granted"sv,
                                                       "request_permission"sv,
                                                       "notify"sv,
                                                       "register_action_types"sv,
                                                       "register_listener"sv,
                                                       "cancel"sv,
                                                       "get_pending"sv,
                                                       "remove_active"sv,
                                                       "get_active"sv,
                                                       "check_permissions"sv,
                                                       "show"sv,
                                                       "batch"sv,
                                                       "list_channels"sv,
                                                       "delete_channel"sv,
                                                       "create_channel"sv,
                                                       "permission_state"sv};

constexpr std::string_view kOpenerFunctions[] = {"open_url"sv, "open_path"sv, "reveal_item_in_dir"sv};
// open_path is missing here and has no allow entry in kPermissions, so "plugin:opener|open_path"
// is refused while the other two opener calls are granted.
constexpr std::string_view kOpenerDefault[] = {"open_url"sv, "reveal_item_in_dir"sv};

constexpr std::string_view kProcessFunctions[] = {"exit"sv, "restart"sv};

constexpr std::string_view kStoreFunctions[] = {"load"sv,    "get_store"sv, "set"sv,    "get"sv,  "has"sv,
                                                "delete"sv,  "clear"sv,     "reset"sv,  "keys"sv, "values"sv,
                                                "entries"sv, "length"sv,    "reload"sv, "save"sv};

constexpr std::string_view kUpdaterFunctions[] = {"check"sv, "download"sv, "install"sv,
                                                  "download_and_install"sv};

// Each row gives the plugin name used in calls, the prefix used in permissions, the full function
// list and the default set. The two names differ for core plugins: the permission
// "core:window:allow-close" grants the call "plugin:window|close". Where every function is in the
// default set, the same array is passed twice.
constexpr PluginPermissions kTables[] = {
    {"app"sv, "core:app"sv, kAppFunctions, kAppDefault},
    {"event"sv, "core:event"sv, kEventFunctions, kEventFunctions},
    {"image"sv, "core:image"sv, kImageFunctions, kImageFunctions},
    {"resources"sv, "core:resources"sv, kResourcesFunctions, kResourcesFunctions},
    {"path"sv, "core:path"sv, kPathFunctions, kPathFunctions},
    {"menu"sv, "core:menu"sv, kMenuFunctions, kMenuFunctions},
    {"tray"sv, "core:tray"sv, kTrayFunctions, kTrayFunctions},
    {"webview"sv, "core:webview"sv, kWebviewFunctions, kWebviewDefault},
    {"window"sv, "core:window"sv, kWindowFunctions, kWindowDefault},
    {"autostart"sv, "autostart"sv, kAutostartFunctions, kAutostartFunctions},
    {"global-shortcut"sv, "global-shortcut"sv, kGlobalShortcutFunctions, kNothing},
    {"log"sv, "log"sv, kLogFunctions, kLogFunctions},
    {"notification"sv, "notification"sv, kNotificationFunctions, kNotificationFunctions},
    {"opener"sv, "opener"sv, kOpenerFunctions, kOpenerDefault},
    {"process"sv, "process"sv, kProcessFunctions, kProcessFunctions},
    {"store"sv, "store"sv, kStoreFunctions, kStoreFunctions},
    {"updater"sv, "updater"sv, kUpdaterFunctions, kUpdaterFunctions},
};

// ---- the capability ----

constexpr std::string_view kWindows[] = {"call-widget"sv, "main"sv, "overlay"sv, "party-widget"sv};

// The program's own protected storage of the bearer tokens, which every window reads; not a shell plugin, so
// it is granted beside the resolved table.
constexpr std::string_view kSecretFunctions[] = {"plugin:secrets|get"sv, "plugin:secrets|set"sv,
                                                 "plugin:secrets|delete"sv};

// An entry is either "<prefix>:default", which grants a whole default set, or
// "<prefix>:allow-<function>", which grants one function written with dashes. Adding or removing
// an entry usually changes the resolved total, and kGrantedFunctionCount must then follow or the
// build stops. The order here has no effect, because resolve() sorts its result.
constexpr std::string_view kPermissions[] = {
    "core:path:default"sv,
    "core:event:default"sv,
    "core:window:default"sv,
    "core:webview:default"sv,
    "core:app:default"sv,
    "core:image:default"sv,
    "core:resources:default"sv,
    "core:menu:default"sv,
    "core:tray:default"sv,
    "core:window:allow-close"sv,
    "core:window:allow-hide"sv,
    "core:window:allow-minimize"sv,
    "core:window:allow-unminimize"sv,
    "core:window:allow-set-badge-count"sv,
    "core:window:allow-set-focus"sv,
    "core:window:allow-set-overlay-icon"sv,
    "core:window:allow-set-position"sv,
    "core:window:allow-set-size"sv,
    "core:window:allow-show"sv,
    "core:window:allow-start-dragging"sv,
    "core:window:allow-toggle-maximize"sv,
    "global-shortcut:allow-is-registered"sv,
    "global-shortcut:allow-register"sv,
    "global-shortcut:allow-unregister"sv,
    "autostart:default"sv,
    "log:default"sv,
    "notification:default"sv,
    "opener:default"sv,
    "process:default"sv,
    "store:default"sv,
    "updater:default"sv,
};

// Resolution runs at compile time, so a permission that names nothing, or a table that resolves to another
// count, stops the build.

constexpr std::size_t kMaxName = 64;

// A name held in a plain array, because heap memory obtained by a std::string during constant
// evaluation cannot survive into the running program. The size is kept beside the text, so view()
// does not depend on a terminator.
struct FixedName {
  char text[kMaxName]{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {text, size}; }
};

// Builds the name that callers pass to check_capability(): plugin "window" and function
// "set_focus" give "plugin:window|set_focus".
constexpr FixedName make_name(std::string_view plugin, std::string_view function) {
  FixedName name;
  auto put = [&](std::string_view part) {
    for (char c : part) {
      // Accepts at most 63 characters, so the last byte of text stays zero. During compilation the
      // throw turns a longer name into a build error instead of a cut-off name that could never
      // match.
      if (name.size + 1 >= kMaxName) throw "function name too long";
      name.text[name.size++] = c;
    }
  };
  put("plugin:");
  put(plugin);
  put("|");
  put(function);
  return name;
}

constexpr bool matches_allow(std::string_view permission, std::string_view prefix,
                             std::string_view function) {
  // "<prefix>:allow-" followed by the function with "-" in place of "_".
  constexpr std::string_view kAllow = ":allow-";
  // Comparing the exact length first keeps every later index in range and stops a function from
  // matching a longer permission that merely begins with it. For "core:window:allow-set-focus" and
  // set_focus the sum is 11 + 7 + 9 = 27, the permission's own length.
  if (permission.size() != prefix.size() + kAllow.size() + function.size()) return false;
  if (permission.substr(0, prefix.size()) != prefix) return false;
  if (permission.substr(prefix.size(), kAllow.size()) != kAllow) return false;
  const auto rest = permission.substr(prefix.size() + kAllow.size());
  // Only the function side is translated, so the permission must be written with dashes:
  // "set-focus" matches set_focus, while "set_focus" in a permission fails at the underscore.
  for (std::size_t i = 0; i < function.size(); ++i)
    if (rest[i] != (function[i] == '_' ? '-' : function[i])) return false;
  return true;
}

// A fixed-capacity set that resolve() fills. Only the first count entries are meaningful; the rest
// of the 256 are empty names.
struct Resolved {
  std::array<FixedName, 256> names{};
  std::size_t count = 0;

  constexpr void add(FixedName name) {
    // A function granted twice, say by a default set and again by an allow permission, is kept
    // once, so count stays the number of distinct functions and can be compared with the expected
    // total.
    for (std::size_t i = 0; i < count; ++i)
      if (names[i].view() == name.view()) return;
    // Checked after the duplicate search, so repeating a known name is fine even when the array is
    // full.
    if (count == names.size()) throw "too many functions";
    names[count++] = name;
  }
};

// Tries each permission against every table, collects the functions it grants and returns them
// sorted. With the present tables the core default sets give 92 names, the window allow entries
// 12, the shortcut entries 3 and the other plugins 42, which makes 149 with no overlap.
constexpr Resolved resolve() {
  Resolved resolved;
  for (std::string_view permission : kPermissions) {
    bool known = false;
    for (const auto& table : kTables) {
      // 8 is the length of ":default". Testing the total length first means both substr() calls
      // start inside the permission, and the last one yields exactly the suffix to compare.
      if (permission.size() == table.prefix.size() + 8 &&
          permission.substr(0, table.prefix.size()) == table.prefix &&
          permission.substr(table.prefix.size()) == ":default") {
        for (auto function : table.default_set) resolved.add(make_name(table.plugin, function));
        // Set even when the default set is empty: the permission does name a table, although it
        // adds no function.
        known = true;
      }
      for (auto function : table.functions)
        if (matches_allow(permission, table.prefix, function)) {
          resolved.add(make_name(table.plugin, function));
          known = true;
        }
    }
    // Catches a misspelt permission, or one whose function was removed from its table. Without it
    // the entry would be dropped silently and the call refused only at run time.
    if (!known) throw "a granted permission names nothing";
  }
  // Sorted, so the check is a binary search.
  for (std::size_t i = 1; i < resolved.count; ++i)
    for (std::size_t j = i; j > 0 && resolved.names[j].view() < resolved.names[j - 1].view(); --j) {
      // One step of an insertion sort: the entry at j moves down until its left neighbour is not
      // greater. The order is that of string_view's operator<, the same one std::binary_search
      // uses later; a different order here would make granted names go missing.
      const FixedName swap = resolved.names[j];
      resolved.names[j] = resolved.names[j - 1];
      resolved.names[j - 1] = swap;
    }
  return resolved;
}

// Being constexpr forces resolve() to run in the compiler, which is what turns its throws into
// build errors. It also gives the names static storage, which the views below rely on.
constexpr Resolved kResolved = resolve();
// Makes a change in the grants deliberate: editing a table or a permission so that the total
// differs fails here until the expected count is updated. A swap of one function for another
// leaves the total alone and is not noticed.
static_assert(kResolved.count == kGrantedFunctionCount, "the capability must resolve to 149 functions");

// Presents the resolved names as plain string views, so callers need not know FixedName. The
// assertion above ensures that exactly the filled entries are copied and no empty name reaches the
// list.
struct GrantedViews {
  std::array<std::string_view, kGrantedFunctionCount> views{};
  constexpr GrantedViews() {
    // The views point into kResolved rather than own text, so it has to remain a static object.
    for (std::size_t i = 0; i < kGrantedFunctionCount; ++i) views[i] = kResolved.names[i].view();
  }
};
constexpr GrantedViews kGranted{};

}  // namespace

// This and the next two accessors return spans over constants that last as long as the program, so
// a caller may keep them.
std::span<const PluginPermissions> plugin_permission_tables() { return kTables; }
// The list is sorted and free of duplicates, as check_capability() requires for its binary search.
// The functions in kSecretFunctions are not part of it.
std::span<const std::string_view> granted_functions() { return kGranted.views; }
std::span<const std::string_view> capability_windows() { return kWindows; }

bool opener_url_in_scope(std::string_view url) {
  // A scheme's case carries no meaning: "HTTPS://" is a web address as much as "https://".
  const auto starts_with = [url](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  for (std::string_view scheme : {"mailto:"sv, "tel:"sv, "http://"sv, "https://"sv})
    if (starts_with(scheme)) return true;
  return false;
}

// Returns an empty string when the call is allowed and otherwise the reason for refusal, so
// callers must treat a non-empty result as a denial.
std::string check_capability(std::string_view window_label, bool local_page, std::string_view function,
                             const Json& args) {
  const auto refused = [&] {
    return std::string(function) + " not allowed on window \"" + std::string(window_label) +
           "\": the window's capability does not grant it";
  };
  // Comes first, so a page that is not local is refused whatever its window label or the function,
  // including the secret storage calls.
  if (!local_page) return std::string(function) + " not allowed: only the app's own pages may call it";
  // Labels must match exactly, including case. All four windows share the same grants; there is no
  // list per window.
  if (std::find(std::begin(kWindows), std::end(kWindows), window_label) == std::end(kWindows))
    return refused();
  const auto names = granted_functions();
  // Most names are settled by the binary search over the 149 sorted entries; the three storage
  // functions sit outside that list and need the second, linear search. A name is refused only
  // when both searches miss.
  if (!std::binary_search(names.begin(), names.end(), function) &&
      std::find(std::begin(kSecretFunctions), std::end(kSecretFunctions), function) ==
          std::end(kSecretFunctions))
    return refused();
  if (function == "plugin:opener|open_url") {
    // Arguments that are not an object yield end(), the same value as a missing "url", so both
    // cases fall into the refusal below.
    const auto url = args.is_object() ? args.find("url") : args.end();
    // The order of these tests matters: the iterator must be known to point at an element before
    // it is dereferenced, and the value must be a string before get_ref() asks for one.
    if (url == args.end() || !url->is_string() || !opener_url_in_scope(url->get_ref<const std::string&>()))
      return "plugin:opener|open_url not allowed: the address is outside the opener's scope";
  }
  // Empty means allowed. Apart from open_url, no function has its arguments examined here.
  return {};
}

}  // namespace murvela::config
