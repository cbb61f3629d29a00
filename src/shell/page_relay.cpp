/*
 * Builds the two JavaScript texts that connect a window's page with native code and with the app's
 * own assets. page_relay_script() joins the web channel library, the relay with this window's
 * values filled in, and the plugins' scripts, in that order, since the later parts use what the
 * earlier ones define. Inside the relay, page events become bridge calls, and the bridge's answers
 * and events become page events again; calls made before the channel is up are queued and sent
 * once it connects. app_scheme_fetch_script() stands apart and shares no state with the relay.
 */
#include "shell/page_relay.h"

#include <QFile>

#include "base/json.h"

namespace murvela::shell {
namespace {

// Page calls and plugin calls share one bridge and are told apart by id. With the mark "k3x", page
// call 7 travels under the key "k3x:7" and the first plugin call under "k3x:-1". An answer's key
// is split at its last colon; id -1 is found in waiting and settles its promise, while 7 is not
// there and goes to the page as "murvela:answer". documentStarted() must stay ahead of the queued
// calls, so that they count as the new document's. Without a transport at first, connecting waits
// for DOMContentLoaded.
constexpr char kRelay[] = R"js(
(() => {
  const windowLabel = __LABEL__;
  const withoutGpu = __WITHOUT_GPU__;
  const queued = [];
  const waiting = new Map();
  let bridge = null;
  let nextRelayId = 1;
  // Answers carry this document's mark, so one meant for a document that was replaced is never taken for ours.
  const documentMark = Math.random().toString(36).slice(2) + Date.now().toString(36);

  const toPage = (type, detail) =>
    document.dispatchEvent(new CustomEvent(type, { detail: JSON.stringify(detail) }));

  const send = (id, command, argsJson) => {
    const key = documentMark + ":" + id;
    if (bridge) bridge.invoke(key, command, argsJson);
    else queued.push([key, command, argsJson]);
  };

  // Every call is answered: arguments that cannot be written as JSON (nested past the engine's stack, a
  // BigInt) get the argument error the shell gives for arguments it cannot read.
  const argsText = (command, args) => {
    try {
      return { ok: true, text: JSON.stringify(args ?? {}) };
    } catch (error) {
      return { ok: false, error: `invalid args for command \`${command}\`: the arguments cannot be written as JSON (${error})` };
    }
  };

  // The web view's own zoom (Ctrl with the wheel or a pinch) stays off: the page scales itself with its own keys.
  window.addEventListener("wheel", (event) => { if (event.ctrlKey) event.preventDefault(); },
                          { passive: false, capture: true });

  document.addEventListener("murvela:hello", () => toPage("murvela:ready", { windowLabel, withoutGpu }));
  document.addEventListener("murvela:invoke", (event) => {
    let call;
    try {
      call = JSON.parse(String(event.detail));
    } catch {
      return;
    }
    if (!call || typeof call.id !== "number" || typeof call.command !== "string") return;
    const argsJson = argsText(call.command, call.args);
    if (argsJson.ok) send(call.id, call.command, argsJson.text);
    else toPage("murvela:answer", { id: call.id, ok: false, value: argsJson.error });
  });

  // For the plugins' own scripts in this world; their ids are negative so they never meet the page's.
  globalThis.murvelaRelay = {
    windowLabel,
    invoke(command, args) {
      const id = -nextRelayId++;
      return new Promise((resolve, reject) => {
        const argsJson = argsText(command, args);
        if (!argsJson.ok) return reject(argsJson.error);
        waiting.set(id, { resolve, reject });
        send(id, command, argsJson.text);
      });
    },
  };

  const connect = () => {
    new QWebChannel(qt.webChannelTransport, (channel) => {
      bridge = channel.objects.murvelaBridge;
      bridge.answered.connect((key, ok, json) => {
        const separator = key.lastIndexOf(":");
        if (key.slice(0, separator) !== documentMark) return;
        const id = Number(key.slice(separator + 1));
        let value = null;
        try {
          value = JSON.parse(json);
        } catch {}
        const own = waiting.get(id);
        if (own) {
          waiting.delete(id);
          if (ok) own.resolve(value);
          else own.reject(value);
          return;
        }
        toPage("murvela:answer", { id, ok, value });
      });
      bridge.eventDelivered.connect((event, payload) => {
        let value = null;
        try {
          value = JSON.parse(payload);
        } catch {}
        toPage("murvela:event", { event, payload: value });
      });
      // A new document: the window's earlier listeners went with the old one.
      bridge.documentStarted();
      for (const call of queued.splice(0)) bridge.invoke(...call);
    });
  };
  if (globalThis.qt && qt.webChannelTransport) connect();
  else document.addEventListener("DOMContentLoaded", connect, { once: true });
})();
)js";

// Relative addresses are resolved against the document's base, so "a.json" on an app-scheme page
// is taken here too. A method in init wins over the Request's own, as in fetch() itself: a GET
// Request passed with {method: "POST"} goes to the engine. Outcomes keep the shape callers of
// fetch() expect: an HTTP error status still resolves, a failed load rejects with a TypeError, an
// abort with an AbortError, and arguments that Request refuses reject instead of throwing. Header
// lines are split at their first colon, so values may contain colons.
constexpr char kFetchShim[] = R"js(
(() => {
  const engineFetch = globalThis.fetch;
  if (typeof engineFetch !== "function") return;
  const appSchemes = new Set(["murvela:", "murvela-plain:"]);
  const headersOf = (xhr) => {
    const headers = new Headers();
    for (const line of xhr.getAllResponseHeaders().trim().split(/[\r\n]+/)) {
      const colon = line.indexOf(":");
      if (colon > 0) headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
    }
    return headers;
  };
  // Whether the call is a GET or HEAD of the app's own scheme, told without building a Request from it: that
  // would take the body of a Request handed in, and every other call must reach the engine untouched.
  const isAppRead = (input, init) => {
    let address;
    let method = init && init.method !== undefined ? String(init.method) : "GET";
    if (input instanceof Request) {
      address = input.url;
      if (!init || init.method === undefined) method = input.method;
    } else {
      address = String(input);
    }
    let url;
    try {
      url = new URL(address, document.baseURI);
    } catch {
      return false;
    }
    method = method.toUpperCase();
    return appSchemes.has(url.protocol) && (method === "GET" || method === "HEAD");
  };
  globalThis.fetch = function fetch(input, init) {
    if (!isAppRead(input, init)) return engineFetch.apply(this, arguments);
    let request;
    try {
      request = new Request(input, init);
    } catch (error) {
      return Promise.reject(error);
    }
    return new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      const signal = request.signal;
      if (signal && signal.aborted) return reject(new DOMException("The user aborted a request.", "AbortError"));
      // The scheme answers GET only: a HEAD is a GET whose body is dropped.
      xhr.open("GET", request.url);
      xhr.responseType = "arraybuffer";
      xhr.onload = () =>
        resolve(new Response(request.method === "HEAD" ? null : xhr.response, {
          status: xhr.status, statusText: xhr.statusText, headers: headersOf(xhr),
        }));
      xhr.onerror = () => reject(new TypeError("Failed to fetch"));
      xhr.onabort = () => reject(new DOMException("The user aborted a request.", "AbortError"));
      if (signal) signal.addEventListener("abort", () => xhr.abort(), { once: true });
      xhr.send();
    });
  };
})();
)js";

// Reads the client library from the resources that the Qt WebChannel module carries. When it
// cannot be opened the text is empty, and without QWebChannel the relay cannot connect.
QString web_channel_library() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

// Composed anew for each call, because the label and the GPU flag belong to one window; only the
// library text is shared.
QString page_relay_script(const std::string& window_label, bool without_gpu,
                          const std::vector<std::string>& plugin_scripts) {
  // Read on the first call and kept until the program ends; the initialisation of a local static
  // is thread-safe. An empty result is kept as well, so a failed read is not tried again.
  static const QString library = web_channel_library();
  QString relay = QString::fromUtf8(kRelay);
  // The JSON form brings its own quotes and escapes, so the placeholder stands bare in the script:
  // the label main gives const windowLabel = "main", and a quote inside a label cannot end the
  // literal early.
  relay.replace(QStringLiteral("__LABEL__"), QString::fromStdString(Json(window_label).dump()));
  relay.replace(QStringLiteral("__WITHOUT_GPU__"),
                without_gpu ? QStringLiteral("true") : QStringLiteral("false"));
  // The library has to run first: when the transport is already there, the relay constructs its
  // QWebChannel while it is still being evaluated.
  QString script = library + QStringLiteral("\n") + relay;
  // The function around each script keeps its top-level names from clashing with another's. The
  // leading semicolon stops the opening parenthesis from being read as a call on what came before,
  // and the line break before the closing brace keeps a final line comment from swallowing it. All
  // parts are still one script: an uncaught error in one keeps the later ones from running.
  for (const auto& extra : plugin_scripts)
    script += QStringLiteral("\n;(() => {\n") + QString::fromStdString(extra) + QStringLiteral("\n})();\n");
  return script;
}

// Nothing is filled in, so the text is the same for every window. It replaces globalThis.fetch, so
// code that took a reference to fetch before it ran keeps the engine's.
QString app_scheme_fetch_script() { return QString::fromUtf8(kFetchShim); }

}  // namespace murvela::shell
