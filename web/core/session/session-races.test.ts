// The session store over the real gateway client on a fake socket: what the user sees around drops, reconnects
// and loads that are still on their way.
import { afterEach, describe, expect, it } from "vitest";
import { GatewayClient } from "../gateway-client.ts";
import type { Message, MessagesPage, Quest } from "../records.ts";
import { FakeSocket } from "../testing/fake-socket.ts";
import { LOST_IN_DROP } from "./message-list.ts";
import type { SessionApi } from "./ports.ts";
import { ana, bia, makeSession, message, readyPayload, server } from "./session-fakes.ts";

/** A promise the test settles when it wants. */
function later<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

const settle = () => new Promise((r) => setTimeout(r, 0));
const stops: (() => void)[] = [];
afterEach(() => stops.splice(0).forEach((stop) => stop()));

/** Ana signed in, her gateway connected over a fake socket; `api` answers what the test needs. */
async function online(api: Partial<SessionApi> = {}, ready: Record<string, unknown> = {}) {
  const sockets: FakeSocket[] = [];
  const wake = new EventTarget();
  const gateway = new GatewayClient({
    url: "ws://127.0.0.1:1/gateway",
    getToken: () => "tok-ana",
    createSocket: (url) => {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket;
    },
    wakeTarget: wake,
  });
  const env = makeSession(
    {
      getAccess: async () => ({ user: ana, admin: false, perms: [], nativeShare: false, game: false }),
      getBootstrap: async () => ({
        user: ana,
        servers: [server("s1")],
        dms: [],
        friends: { friends: [], incoming: [], outgoing: [] },
      }),
      ...api,
    },
    { gateway },
  );
  stops.push(() => gateway.stop());
  await env.store.start();
  const socket = () => sockets[sockets.length - 1];
  const connect = () => {
    socket().open();
    socket().receive({ t: "ready", d: readyPayload(ready) });
  };
  connect();
  return {
    ...env,
    gateway,
    socket,
    frame: (t: string, d: unknown) => socket().receive({ t, d }),
    /** The connection dies; the page notices and connects again at once. */
    reconnect: () => {
      socket().drop();
      wake.dispatchEvent(new Event("focus"));
      connect();
    },
    list: (channelId = "s1-geral") => env.store.getState().messages[channelId] ?? [],
  };
}

const shown = (list: readonly (Message & { failed?: string })[]) =>
  list.map((m) => [m.id, m.content, m.pending ? (m.failed ?? "pending") : "sent"]);

describe("sends around a drop", () => {
  it("a copy the service stored shows once; one it never got fails with retry; newer sends wait", async () => {
    const page = later<MessagesPage>();
    const env = await online({ getMessages: () => page.promise });
    expect(env.store.sendMessage("s1-geral", "chegou")).toBe(true);
    expect(env.store.sendMessage("s1-geral", "perdida")).toBe(true);
    env.reconnect();
    expect(env.store.sendMessage("s1-geral", "depois")).toBe(true);
    const stored = message("m1", "s1-geral", {
      authorId: ana.id,
      authorName: "Ana",
      content: "chegou",
      createdAt: 3,
    });
    page.resolve({ messages: [message("m0", "s1-geral", { createdAt: 1 }), stored], hasMore: false });
    await settle();
    expect(shown(env.list())).toEqual([
      ["m0", "oi", "sent"],
      ["m1", "chegou", "sent"],
      ["nonce-2", "perdida", LOST_IN_DROP],
      ["nonce-3", "depois", "pending"],
    ]);
    expect(env.list()[1].clientKey).toBe("nonce-1");

    expect(env.store.retryMessage("s1-geral", "nonce-2")).toBe(true);
    env.frame("message:new", {
      message: message("m2", "s1-geral", { authorId: ana.id, content: "perdida", createdAt: 4 }),
      nonce: "nonce-4",
    });
    expect(shown(env.list()).map(([id, , state]) => [id, state])).toEqual([
      ["m0", "sent"],
      ["m1", "sent"],
      ["m2", "sent"],
      ["nonce-3", "pending"],
    ]);
  });
});

describe("history pages and the frames heard meanwhile", () => {
  const stale = [
    message("m1", "s1-geral", { content: "antes", createdAt: 1 }),
    message("m2", "s1-geral", { content: "apagada", createdAt: 2 }),
    message("m3", "s1-geral", { content: "fica", createdAt: 3 }),
  ];

  it("edits, deletions and new messages that arrive while the first page loads survive its landing", async () => {
    const page = later<MessagesPage>();
    const env = await online({ getMessages: () => page.promise });
    const loading = env.store.ensureHistory("s1-geral");
    env.frame("message:update", { message: { ...stale[0], content: "depois", editedAt: 9 } });
    env.frame("message:delete", { channelId: "s1-geral", messageId: "m2" });
    env.frame("message:new", { message: message("m4", "s1-geral", { content: "nova", createdAt: 4 }) });
    env.frame("message:update", { message: { ...stale[2], pinnedAt: 8 } });
    page.resolve({ messages: stale, hasMore: false });
    await loading;
    expect(shown(env.list())).toEqual([
      ["m1", "depois", "sent"],
      ["m3", "fica", "sent"],
      ["m4", "nova", "sent"],
    ]);
    expect(env.list()[1].pinnedAt).toBe(8);
  });

  it("an older page does not bring back a message deleted while it loaded", async () => {
    const pages = [later<MessagesPage>(), later<MessagesPage>()];
    let asked = 0;
    const env = await online({ getMessages: () => pages[asked++].promise });
    const first = env.store.ensureHistory("s1-geral");
    pages[0].resolve({ messages: [stale[2]], hasMore: true });
    await first;
    const older = env.store.loadOlderMessages("s1-geral");
    env.frame("message:delete", { channelId: "s1-geral", messageId: "m2" });
    pages[1].resolve({ messages: stale.slice(0, 2), hasMore: false });
    expect(await older).toBe("loaded");
    expect(env.list().map((m) => m.id)).toEqual(["m1", "m3"]);
  });

  it("after a reconnect the first page drops what the service no longer has", async () => {
    let answer: MessagesPage = { messages: stale, hasMore: false };
    const env = await online({ getMessages: async () => answer });
    await env.store.ensureHistory("s1-geral");
    env.frame("message:new", { message: message("m5", "s1-geral", { createdAt: 5 }) });
    env.reconnect();
    answer = { messages: [stale[0], stale[2]], hasMore: true };
    await env.store.ensureHistory("s1-geral");
    expect(env.list().map((m) => m.id)).toEqual(["m1", "m3"]);
    // The page held more before it: the beginning is no longer reached, so older pages can be asked again.
    expect(await env.store.loadOlderMessages("s1-geral")).not.toBe("end");
  });
});

describe("quests", () => {
  const quest = (id: string, title: string): Quest => ({
    id,
    serverId: "s1",
    title,
    done: false,
    doneBy: null,
    createdBy: bia.id,
    createdAt: 1,
  });

  it("a push during the first load wins over its answer, and a reconnect loads them again", async () => {
    const answers = [later<{ quests: Quest[] }>(), later<{ quests: Quest[] }>()];
    let asked = 0;
    const env = await online({ getQuests: () => answers[asked++].promise });
    const loading = env.store.ensureQuests("s1");
    env.frame("quests:update", { serverId: "s1", quests: [quest("q1", "nova"), quest("q2", "outra")] });
    answers[0].resolve({ quests: [quest("q1", "velha")] });
    await loading;
    expect(env.store.getState().quests.s1.map((q) => q.title)).toEqual(["nova", "outra"]);

    env.reconnect();
    expect(asked).toBe(2);
    answers[1].resolve({ quests: [quest("q2", "outra")] });
    await settle();
    expect(env.store.getState().quests.s1.map((q) => q.id)).toEqual(["q2"]);
  });
});

describe("a refused drag", () => {
  const dragged = server("s1", {
    categories: [{ id: "k1", serverId: "s1", name: "A", position: 0 }],
    textChannels: ["a", "b", "c"].map((id, position) => ({
      id,
      serverId: "s1",
      name: id,
      position,
      categoryId: "k1",
    })),
  });

  it("takes back the user's own move only, keeping what others changed meanwhile", async () => {
    const refusals = [later<never>(), later<never>()];
    let asked = 0;
    const env = await online({ placeChannel: () => refusals[asked++].promise }, { servers: [dragged] });
    const order = () => env.store.getState().serverList[0].textChannels.map((c) => `${c.id}:${c.name}`);

    const first = env.store.placeChannel("text", "a", "k1", 9);
    env.frame("server:member_joined", { serverId: "s1", member: { id: "u-cai", name: "Caio" } });
    refusals[0].reject(new Error("Sem permissão."));
    await expect(first).rejects.toThrow("Sem permissão.");
    expect(order()).toEqual(["a:a", "b:b", "c:c"]);
    expect(env.store.getState().serverList[0].members.map((m) => m.id)).toContain("u-cai");

    const second = env.store.placeChannel("text", "a", "k1", 9);
    const renamed = dragged.textChannels.map((c) => (c.id === "b" ? { ...c, name: "bate-papo" } : c));
    env.frame("server:updated", { server: { ...dragged, textChannels: renamed } });
    refusals[1].reject(new Error("Sem permissão."));
    await expect(second).rejects.toThrow();
    expect(order()).toEqual(["a:a", "b:bate-papo", "c:c"]);
  });
});
