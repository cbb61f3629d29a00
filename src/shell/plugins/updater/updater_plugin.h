#pragma once

#include <memory>

#include "shell/plugin.h"
#include "shell/plugins/resources/resources.h"

namespace murvela::plugins {

inline constexpr char kUpdaterProgressEvent[] = "updater:progress";

// "plugin:updater|check" → null or {rid, version, currentVersion, date, body}; "download" {rid}, "install"
// {rid}, "download_and_install" {rid}. A download sends "updater:progress" {rid, event: "Started" |
// "Progress" | "Finished", data} to the calling window and succeeds only when the archive's signature holds
// against the configured key; install then replaces the program's files from that archive (the restart is the
// page's "process|restart").
shell::Plugin updater_plugin(std::shared_ptr<ResourceTable> resources);

}  // namespace murvela::plugins
