// Tests must never fetch what a rendered page points at (embed frames, scripts, style sheets): those addresses
// are outside this machine.
const dom = (globalThis as { happyDOM?: { settings: Record<string, unknown> } }).happyDOM;
if (dom) {
  dom.settings.disableIframePageLoading = true;
  dom.settings.disableJavaScriptFileLoading = true;
  dom.settings.disableCSSFileLoading = true;
}
