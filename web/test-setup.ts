// Unit tests reach nothing over the network: no fetch, socket or page load may leave the test process. Suites that
// talk to the local service on purpose are the service project's.
import { Socket } from "node:net";
import { afterEach, expect, vi } from "vitest";

// vi.waitFor's one-second default is short for a loaded two-core machine; a call that names its own time-out
// keeps it.
const waitFor = vi.waitFor;
vi.waitFor = ((callback, options) =>
  waitFor(
    callback,
    typeof options === "number" ? options : { timeout: 10_000, ...options },
  )) as typeof vi.waitFor;

// Tests must never fetch what a rendered page points at (embed frames, scripts, style sheets): those addresses
// are outside this machine.
const dom = (globalThis as { happyDOM?: { settings: Record<string, unknown> } }).happyDOM;
if (dom) {
  dom.settings.disableIframePageLoading = true;
  dom.settings.disableJavaScriptFileLoading = true;
  dom.settings.disableCSSFileLoading = true;
}

const attempts: string[] = [];
Socket.prototype.connect = function (this: Socket, ...args: unknown[]) {
  // Node's own callers hand over their arguments already gathered into one list.
  const first = (Array.isArray(args[0]) ? args[0][0] : args[0]) as
    { host?: string; port?: number; path?: string } | number | string;
  const where =
    typeof first === "object" ? (first.path ?? `${first.host ?? "localhost"}:${first.port}`) : String(first);
  attempts.push(where);
  process.nextTick(() => this.destroy(new Error(`unit tests open no network connection (${where})`)));
  return this;
} as typeof Socket.prototype.connect;

afterEach(() => {
  const seen = attempts.splice(0);
  expect(seen, "network connections opened by this test").toEqual([]);
});
