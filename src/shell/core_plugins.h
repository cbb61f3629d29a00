#pragma once

#include "shell/event_hub.h"
#include "shell/plugin.h"

namespace murvela::shell {

// "app": the application's version, name, identifier and kin, from the configuration.
Plugin app_core_plugin();

// "event": page listeners (listen, unlisten) and page emits to every window or to one (emit, emit_to). The
// shell routes them between windows itself (event_hub.h).
Plugin event_core_plugin(EventHub& hub);

// The version of the shell itself.
inline constexpr char kShellVersion[] = "1.0.0";

}  // namespace murvela::shell
