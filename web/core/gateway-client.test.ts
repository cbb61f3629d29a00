import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { DEVICE_ID, GatewayClient, type GatewayStatus } from "./gateway-client.ts";
import { FrameCatalogue, frame, serverFrameSchemas } from "./gateway-messages.ts";
import { FakeSocket } from "./testing/fake-socket.ts";

const ready = (heartbeatIntervalMs = 30_000) => ({
  t: "ready",
  d: { user: { id: "u1", name: "Ana" }, servers: [], presence: {}, voiceStates: [], heartbeatIntervalMs },
});

let sockets: FakeSocket[];
let token: string | null;
let wake: EventTarget;
let statuses: GatewayStatus[];
let warnings: [string, Record<string, unknown>][];
let socketFailures: number;

function makeClient(random = () => 0.5, catalogue?: FrameCatalogue) {
  const client = new GatewayClient({
    url: "ws://127.0.0.1:1/gateway",
    getToken: () => token,
    createSocket: (url) => {
      if (socketFailures > 0 && socketFailures--) throw new SyntaxError("bad address");
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket;
    },
    wakeTarget: wake,
    random,
    catalogue,
    warn: (message, context) => void warnings.push([message, context]),
  });
  client.on("status", (s) => statuses.push(s));
  return client;
}

const last = () => sockets[sockets.length - 1];

function connectReady(client: GatewayClient, interval?: number) {
  client.start();
  last().open();
  last().receive(ready(interval));
}

beforeEach(() => {
  vi.useFakeTimers();
  sockets = [];
  token = "tok";
  wake = new EventTarget();
  statuses = [];
  warnings = [];
  socketFailures = 0;
});

afterEach(() => vi.useRealTimers());

/** Runs the pending reconnect and returns after how many ms it opened a socket. */
function reconnectDelay(): number {
  const before = sockets.length;
  const start = Date.now();
  for (let waited = 0; waited < 60_000; waited += 10) {
    vi.advanceTimersByTime(10);
    if (sockets.length > before) return Date.now() - start;
  }
  throw new Error("no reconnect");
}

describe("connecting", () => {
  it("says hello with the token and device id, and is ready only after the ready frame", () => {
    const client = makeClient();
    client.start();
    expect(client.status).toBe("connecting");
    expect(last().url).toBe("ws://127.0.0.1:1/gateway");
    last().open();
    expect(last().sent).toEqual([{ t: "hello", d: { token: "tok", deviceId: DEVICE_ID } }]);
    expect(client.send({ t: "voice:leave", d: {} })).toBe(false);
    const onReady = vi.fn(() => expect(client.send({ t: "channel:read", d: { channelId: "c" } })).toBe(true));
    client.on("ready", onReady);
    last().receive(ready());
    expect(onReady).toHaveBeenCalledOnce();
    expect(statuses).toEqual(["connecting", "connected"]);
    expect(last().sent.map((f) => f.t)).toEqual(["hello", "ping", "channel:read"]);
  });

  it("never leaves offline without a token", () => {
    token = null;
    const client = makeClient();
    client.start();
    wake.dispatchEvent(new Event("focus"));
    vi.advanceTimersByTime(60_000);
    expect(sockets).toHaveLength(0);
    expect(client.status).toBe("offline");
  });

  it("writes nothing to the console, so the token in hello never reaches a log", () => {
    const spies = (["log", "info", "debug", "warn", "error"] as const).map((m) => vi.spyOn(console, m));
    const client = makeClient();
    connectReady(client);
    client.send({ t: "presence:set", d: { status: "dnd" } });
    last().receive("not json");
    spies.forEach((spy) => {
      expect(spy).not.toHaveBeenCalled();
      spy.mockRestore();
    });
  });
});

describe("reconnecting", () => {
  it("backs off 1, 2, 4, 8, 16 and then 30 s, each within 15 %", () => {
    for (const [random, factor] of [
      [0, 0.85],
      [0.5, 1],
      [0.999, 1.1497],
    ]) {
      sockets = [];
      const client = makeClient(() => random);
      client.start();
      const delays: number[] = [];
      for (let i = 0; i < 7; i++) {
        last().drop();
        delays.push(reconnectDelay());
      }
      const expected = [1, 2, 4, 8, 16, 30, 30].map((s) => s * 1000 * factor);
      delays.forEach((d, i) => expect(Math.abs(d - expected[i])).toBeLessThanOrEqual(10));
      client.stop();
    }
  });

  it("starts again at about 1 s after a ready", () => {
    const client = makeClient();
    client.start();
    for (let i = 0; i < 4; i++) {
      last().drop();
      reconnectDelay();
    }
    last().open();
    last().receive(ready());
    vi.advanceTimersByTime(2000);
    last().drop();
    expect(reconnectDelay()).toBe(1000);
  });

  it("wakes on focus or online while waiting, and the next failure waits about 1 s", () => {
    const client = makeClient();
    client.start();
    for (let i = 0; i < 4; i++) {
      last().drop();
      reconnectDelay();
    }
    last().drop(); // now waiting 16 s
    vi.advanceTimersByTime(3000);
    wake.dispatchEvent(new Event("focus"));
    expect(sockets).toHaveLength(6);
    last().drop();
    expect(reconnectDelay()).toBe(1000);
    last().drop();
    wake.dispatchEvent(new Event("online"));
    expect(sockets).toHaveLength(8);
    expect(client.status).toBe("connecting");
  });

  it("tries again at once when told the network is back: out of a back-off, or past a connect that hangs", () => {
    const client = makeClient();
    connectReady(client);
    client.retryNow();
    expect(sockets).toHaveLength(1);
    for (let i = 0; i < 6; i++) {
      last().drop();
      reconnectDelay();
    }
    last().drop(); // now waiting 30 s
    client.retryNow();
    expect(sockets).toHaveLength(8);
    // A connect that hangs on the lost path is given up for a fresh one; the old one's close is no news.
    const hanging = last();
    client.retryNow();
    expect(sockets).toHaveLength(9);
    hanging.drop();
    expect(client.status).toBe("connecting");
    last().open();
    last().receive(ready());
    expect(client.isReady()).toBe(true);
    last().drop();
    expect(reconnectDelay()).toBe(1000);
  });

  it("a socket that cannot be made is a failed connect: offline, then the back-off", () => {
    const client = makeClient();
    socketFailures = 1;
    client.start();
    expect(client.status).toBe("offline");
    expect(statuses).toEqual(["connecting", "offline"]);
    expect(reconnectDelay()).toBe(1000);
    expect(client.status).toBe("connecting");
    last().open();
    last().receive(ready());
    expect(client.isReady()).toBe(true);
  });

  it("leaves a socket that is connecting or open alone on wake", () => {
    const client = makeClient();
    client.start();
    wake.dispatchEvent(new Event("focus"));
    last().open();
    wake.dispatchEvent(new Event("online"));
    expect(sockets).toHaveLength(1);
  });

  it("stop while connecting ends offline for good, even when the old socket's close comes later", () => {
    const client = makeClient();
    client.start();
    const socket = last();
    client.stop();
    expect(socket.closeCalls).toBe(1);
    socket.drop();
    wake.dispatchEvent(new Event("focus"));
    vi.advanceTimersByTime(120_000);
    expect(sockets).toHaveLength(1);
    expect(client.status).toBe("offline");
    expect(statuses).toEqual(["connecting", "offline"]);
  });

  it("ignores a late close of a replaced socket", () => {
    const client = makeClient();
    client.start();
    const first = last();
    client.stop();
    client.start();
    first.drop();
    expect(client.status).toBe("connecting");
    last().open();
    last().receive(ready());
    expect(client.isReady()).toBe(true);
  });
});

describe("heartbeat", () => {
  it("pings at ready and every interval, and measures the round trip, at least 1 ms", () => {
    const client = makeClient();
    connectReady(client, 20_000);
    const pings = () => last().sent.filter((f) => f.t === "ping");
    expect(pings()).toHaveLength(1);
    last().receive({ t: "pong", d: { t: pings()[0].d.t } });
    expect(client.wsRttMs).toBe(1);
    vi.advanceTimersByTime(20_000);
    expect(last().closeCalls).toBe(0); // the pong cancelled the time-out
    expect(pings()).toHaveLength(2);
    vi.advanceTimersByTime(42);
    last().receive({ t: "pong", d: { t: pings()[1].d.t } });
    expect(client.wsRttMs).toBe(42);
  });

  it("drops the socket when no pong comes within 15 s and counts as offline at once, then reconnects", () => {
    const client = makeClient();
    connectReady(client, 30_000);
    vi.advanceTimersByTime(14_999);
    expect(last().closeCalls).toBe(0);
    vi.advanceTimersByTime(1);
    const silent = last();
    expect(silent.closeCalls).toBe(1);
    // The close event of a dead connection may take long to come; nothing waits for it.
    expect(client.status).toBe("offline");
    expect(client.send({ t: "voice:leave", d: {} })).toBe(false);
    wake.dispatchEvent(new Event("focus"));
    expect(sockets).toHaveLength(2);
    silent.drop();
    expect(client.status).toBe("connecting");
    last().drop();
    expect(reconnectDelay()).toBe(1000);
  });

  it("still times out when pings come faster than the time-out and none is answered", () => {
    const client = makeClient();
    connectReady(client, 5_000);
    vi.advanceTimersByTime(15_000);
    expect(last().closeCalls).toBe(1);
  });

  it("takes an interval the timers cannot hold to a sane bound, and says so once", () => {
    for (const [asked, used] of [
      [0, 1_000],
      [-5, 1_000],
      [2 ** 31, 120_000],
      [45_000, 45_000],
    ]) {
      sockets = [];
      warnings = [];
      const client = makeClient();
      connectReady(client, asked);
      last().receive(ready(asked)); // a second ready on the same client logs nothing more
      const pings = () => last().sent.filter((f) => f.t === "ping").length;
      last().receive({ t: "pong", d: { t: Date.now() } });
      const before = pings();
      vi.advanceTimersByTime(used - 1);
      expect(pings()).toBe(before);
      vi.advanceTimersByTime(1);
      expect(pings()).toBe(before + 1);
      expect(warnings).toEqual(asked === used ? [] : [["heartbeat interval out of range", { asked, used }]]);
      client.stop();
    }
  });

  it("stops pinging when the socket closes", () => {
    const client = makeClient();
    connectReady(client, 1_000);
    const socket = last();
    socket.drop();
    const count = socket.sent.length;
    vi.advanceTimersByTime(500); // before the reconnect
    expect(socket.sent).toHaveLength(count);
  });
});

describe("incoming frames", () => {
  it("drops frames that do not parse or validate, and keeps the socket open", () => {
    const client = makeClient();
    const onMessage = vi.fn();
    client.on("message", onMessage);
    client.start();
    last().open();
    last().receive({ ...ready(), d: { ...ready().d, heartbeatIntervalMs: undefined } });
    expect(client.status).toBe("connecting");
    for (const bad of [
      "{oops",
      '"text"',
      "null",
      { t: "nope", d: {} },
      { t: "message:new", d: { message: { id: 1 } } },
    ]) {
      last().receive(bad);
    }
    last().receive({ t: "moderation", d: { serverId: "s", action: "ban", byName: "Bia" } });
    expect(onMessage).not.toHaveBeenCalled();
    expect(last().closeCalls).toBe(0);
    last().receive(ready());
    expect(client.status).toBe("connected");
  });

  it("a second listener of a type does not deafen the first; each unsubscribes only itself", () => {
    const client = makeClient();
    connectReady(client);
    const first = vi.fn();
    const second = vi.fn();
    const onError = vi.fn();
    const stopFirst = client.on("serverDeleted", first);
    client.on("serverDeleted", second);
    client.on("serverError", onError);
    last().receive({ t: "server:deleted", d: { serverId: "s1", extra: 1 } });
    last().receive({ t: "error", d: { code: "rate", message: "Calma." } });
    stopFirst();
    last().receive({ t: "server:deleted", d: { serverId: "s2" } });
    expect(first.mock.calls).toEqual([[{ serverId: "s1" }]]);
    expect(second.mock.calls).toEqual([[{ serverId: "s1" }], [{ serverId: "s2" }]]);
    expect(onError).toHaveBeenCalledWith({ code: "rate", message: "Calma." });
  });

  it("a listener that throws keeps the frame from none of the others, and its error still surfaces", () => {
    const client = makeClient();
    connectReady(client);
    const thrown: unknown[] = [];
    const surfaced = vi.spyOn(globalThis, "queueMicrotask").mockImplementation((task) => {
      try {
        task();
      } catch (error) {
        thrown.push(error);
      }
    });
    const after = vi.fn();
    client.on("serverDeleted", () => {
      throw new Error("quebrou");
    });
    client.on("serverDeleted", after);
    last().receive({ t: "server:deleted", d: { serverId: "s1" } });
    surfaced.mockRestore();
    expect(after).toHaveBeenCalledWith({ serverId: "s1" });
    expect(thrown).toEqual([new Error("quebrou")]);
  });

  it("hands the game's frames, whole, to the listeners of their family", () => {
    const withGame = new FrameCatalogue(serverFrameSchemas);
    withGame.addFamily(
      "dravon",
      frame("dravon:said", z.object({ ownerId: z.string(), userId: z.string(), text: z.string() })),
    );
    withGame.addFamily("party", frame("party:state", z.object({ party: z.null() })));
    const client = makeClient(undefined, withGame);
    connectReady(client);
    const rooms = vi.fn();
    const parties = vi.fn();
    const stopRooms = client.onDravon(rooms);
    client.onParty(parties);
    const said = { t: "dravon:said", d: { ownerId: "o", userId: "u", text: "miau" } };
    last().receive(said);
    last().receive({ t: "party:state", d: { party: null } });
    stopRooms();
    last().receive(said);
    expect(rooms.mock.calls).toEqual([[said]]);
    expect(parties.mock.calls).toEqual([[{ t: "party:state", d: { party: null } }]]);
  });
});
