#pragma once

#include "shell/plugin.h"

namespace murvela::plugins {

inline constexpr char kNotificationActionEvent[] = "notification:action";

// "plugin:notification|is_permission_granted", "request_permission" (the desktop asks no permission: granted)
// and "notify" {options: {title, body, extra}}. A click on the notification sends "notification:action" {id,
// title, body, extra} to the window that showed it.
shell::Plugin notification_plugin();

}  // namespace murvela::plugins
