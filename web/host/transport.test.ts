import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { getHostTransport, resetHostTransportForTests } from "./transport.ts";
import type { HostTransport } from "./transport-types.ts";

type Call = { id: number; command: string; args: Record<string, unknown> };

/** Plays the shell's relay on the test document: answers hello, records calls and lets the test answer them. */
function installRelay(label: string) {
  const calls: Call[] = [];
  const onHello = () =>
    document.dispatchEvent(
      new CustomEvent("murvela:ready", { detail: JSON.stringify({ windowLabel: label }) }),
    );
  const onInvoke = (event: Event) => calls.push(JSON.parse((event as CustomEvent<string>).detail) as Call);
  document.addEventListener("murvela:hello", onHello);
  document.addEventListener("murvela:invoke", onInvoke);
  const send = (type: string, detail: unknown) =>
    document.dispatchEvent(new CustomEvent(type, { detail: JSON.stringify(detail) }));
  return {
    calls,
    answer: (call: Call, ok: boolean, value: unknown) => send("murvela:answer", { id: call.id, ok, value }),
    deliver: (event: string, payload: unknown) => send("murvela:event", { event, payload }),
    remove() {
      document.removeEventListener("murvela:hello", onHello);
      document.removeEventListener("murvela:invoke", onInvoke);
    },
  };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let relay: ReturnType<typeof installRelay> | undefined;
beforeEach(() => resetHostTransportForTests());
afterEach(() => {
  relay?.remove();
  relay = undefined;
  globalThis.__MURVELA_HOST__ = undefined;
});

describe("getHostTransport", () => {
  it("is null in a plain browser and prefers an injected host", () => {
    expect(getHostTransport()).toBeNull();
    const fake = { windowLabel: "fake" } as HostTransport;
    globalThis.__MURVELA_HOST__ = fake;
    expect(getHostTransport()).toBe(fake);
  });

  it("reads the window label from the relay and answers calls with the native text itself", async () => {
    relay = installRelay("overlay");
    const host = getHostTransport()!;
    expect(host.windowLabel).toBe("overlay");
    const version = host.invoke<string>("plugin:app|version");
    const logs = host.invoke("read_recent_logs", { maxBytes: 200000 });
    expect(relay.calls.map((c) => [c.command, c.args])).toEqual([
      ["plugin:app|version", {}],
      ["read_recent_logs", { maxBytes: 200000 }],
    ]);
    relay.answer(relay.calls[1]!, false, "nenhum arquivo de log ainda");
    relay.answer(relay.calls[0]!, true, "0.1.172");
    await expect(version).resolves.toBe("0.1.172");
    await expect(logs).rejects.toBe("nenhum arquivo de log ainda");
  });

  it("listens, delivers only the named event and unlistens through the event functions", async () => {
    relay = installRelay("main");
    const host = getHostTransport()!;
    const seen: unknown[] = [];
    const listening = host.listen<{ button: number }>("global-mouse-button", (e) => seen.push(e));
    const listen = relay.calls[0]!;
    expect(listen.command).toBe("plugin:event|listen");
    expect(listen.args.event).toBe("global-mouse-button");
    relay.answer(listen, true, listen.args.handler);
    const unlisten = await listening;
    relay.deliver("global-mouse-button", 3);
    relay.deliver("native-share-ended", { reason: "stopped" });
    expect(seen).toEqual([{ event: "global-mouse-button", payload: 3 }]);
    unlisten();
    expect(relay.calls[1]).toMatchObject({
      command: "plugin:event|unlisten",
      args: { event: "global-mouse-button", eventId: listen.args.handler },
    });
    relay.deliver("global-mouse-button", 4);
    expect(seen).toHaveLength(1);
  });

  it("drops the handler when the shell refuses to listen, and emits to all or one window", async () => {
    relay = installRelay("call-widget");
    const host = getHostTransport()!;
    const seen: unknown[] = [];
    const refused = host.listen("x", (e) => seen.push(e));
    relay.answer(relay.calls[0]!, false, "plugin:event|listen not allowed");
    await expect(refused).rejects.toBe("plugin:event|listen not allowed");
    relay.deliver("x", 1);
    expect(seen).toEqual([]);

    void host.emit("call-widget:state", { muted: true });
    void host.emitTo("main", "party-widget:visibility");
    await flush();
    expect(relay.calls.slice(1).map((c) => [c.command, c.args])).toEqual([
      ["plugin:event|emit", { event: "call-widget:state", payload: { muted: true } }],
      ["plugin:event|emit_to", { target: "main", event: "party-widget:visibility", payload: null }],
    ]);
  });
});
