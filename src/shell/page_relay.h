#pragma once

#include <QString>
#include <string>
#include <vector>

namespace murvela::shell {

// The script the shell puts into a window's top frame only, in an isolated world of its own: qwebchannel.js,
// then the relay between the page's DOM events and the web channel, then the plugins' page scripts.
//
// The page talks to it by CustomEvents on document, whose detail is JSON text:
//   page → relay  "murvela:hello"   (no detail)      relay answers at once with "murvela:ready"
//                                                    {windowLabel, withoutGpu}
//   page → relay  "murvela:invoke"  {id, command, args}
//   relay → page  "murvela:answer"  {id, ok, value}  value: the answer, or the error text when ok is false
//   relay → page  "murvela:event"   {event, payload}
// Frames of other origins cannot reach the top frame's document, so only the app's own top frame can call.
// withoutGpu: the engine composites in software and draws no backdrop blur (draws_without_gpu).
QString page_relay_script(const std::string& window_label, bool without_gpu,
                          const std::vector<std::string>& plugin_scripts);

// This engine's fetch() refuses custom schemes (XMLHttpRequest, module scripts and worklets take them), so in
// the page's own world fetch() of an app-scheme address is answered through XMLHttpRequest; every other
// address goes to the engine's fetch unchanged. The page thus loads its assets as it would from any web
// origin.
QString app_scheme_fetch_script();

}  // namespace murvela::shell
