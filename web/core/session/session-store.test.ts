import { describe, expect, it } from "vitest";
import { ApiError } from "../api-error.ts";
import type { Bootstrap } from "../records.ts";
import type { SessionApi } from "./ports.ts";
import { ana, bia, message, makeSession, readyPayload, server } from "./session-fakes.ts";

const access = { user: ana, admin: false, perms: [], nativeShare: false, game: false };
const boot = (over: Partial<Bootstrap> = {}): Bootstrap => ({
  user: ana,
  servers: [server("s1")],
  dms: [],
  friends: { friends: [], incoming: [], outgoing: [] },
  ...over,
});

function signedIn(api: Partial<SessionApi> = {}) {
  const env = makeSession({ getAccess: async () => access, getBootstrap: async () => boot(), ...api });
  return { ...env, ready: env.store.start() };
}

describe("start-up", () => {
  it("without a token ends the restore and shows the sign-in", async () => {
    const env = makeSession();
    env.token.value = null;
    await env.store.start();
    expect(env.store.getState()).toMatchObject({ authRestoring: false, user: null });
    expect(env.gateway.started).toBe(0);
  });

  it("restores, remembers the account, views the first channel and starts the gateway", async () => {
    const env = signedIn();
    await env.ready;
    expect(env.store.getState()).toMatchObject({
      user: ana,
      authRestoring: false,
      activeServerId: "s1",
      viewedChannels: { s1: "s1-geral" },
    });
    expect(env.deps.accounts.list().map((a) => [a.userId, a.token])).toEqual([[ana.id, "tok-ana"]]);
    expect(env.gateway.started).toBe(1);
  });

  it("with a stored token says so before asking for the account, and asks for access and bootstrap together", async () => {
    const asked: string[] = [];
    let grant = () => {};
    const env = makeSession(
      {
        getAccess: () => {
          asked.push("access");
          return new Promise((resolve) => (grant = () => resolve(access)));
        },
        getBootstrap: async () => {
          asked.push("bootstrap");
          return boot();
        },
      },
      { restoring: () => void asked.push("restoring") },
    );
    const ready = env.store.start();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(asked).toEqual(["restoring", "access", "bootstrap"]);
    grant();
    await ready;
    expect(env.store.getState()).toMatchObject({ user: ana, access });

    const fresh = makeSession({}, { restoring: () => void asked.push("fresh restoring") });
    fresh.token.value = null;
    await fresh.store.start();
    expect(asked).not.toContain("fresh restoring");
  });

  it("a 401 clears the token and forgets that saved account only", async () => {
    const env = makeSession({
      getAccess: () => Promise.reject(new ApiError(401, "unauthorized", "Não autorizado.")),
    });
    env.slot.text = JSON.stringify([
      { userId: ana.id, name: "Ana", username: "ana", image: null, token: "tok-ana", at: 1 },
      { userId: bia.id, name: "Bia", username: "bia", image: null, token: "tok-bia", at: 2 },
    ]);
    await env.store.start();
    expect(env.token.value).toBeNull();
    expect(env.deps.accounts.list().map((a) => a.userId)).toEqual([bia.id]);
    expect(env.store.getState().authRestoring).toBe(false);
  });

  it("a network failure keeps the token for the next try", async () => {
    const env = makeSession({
      getAccess: () => Promise.reject(new ApiError(0, "network", "Servidor fora do ar.")),
    });
    await env.store.start();
    expect(env.token.value).toBe("tok-ana");
    expect(env.store.getState()).toMatchObject({ authRestoring: false, user: null });
  });

  it("a pending invite is joined once signed in and its first voice room viewed", async () => {
    const joined = server("s2");
    const env = makeSession(
      { getAccess: async () => access, getBootstrap: async () => boot(), joinServer: async () => joined },
      { takePendingInvite: () => "conv" },
    );
    await env.store.start();
    await Promise.resolve();
    expect(env.store.getState()).toMatchObject({ activeServerId: "s2", viewedChannels: { s2: "s2-sala" } });
  });
});

describe("signing out", () => {
  it("leaves no token of the account: its saved entry goes, other accounts stay", async () => {
    const env = signedIn({ signOut: () => Promise.reject(new ApiError(0, "network", "x")) });
    await env.ready;
    env.deps.accounts.remember(bia, "tok-bia");
    await env.store.logout();
    expect(env.token.value).toBeNull();
    expect(env.deps.accounts.list().map((a) => a.userId)).toEqual([bia.id]);
    expect(env.slot.text).not.toContain("tok-ana");
    expect(env.store.getState()).toMatchObject({
      user: null,
      serverList: [],
      messages: {},
      activeServerId: null,
    });
    expect(env.gateway.stopped).toBe(1);
  });
});

describe("switching accounts", () => {
  it("keeps the signed-in account, makes the chosen token current and reloads", async () => {
    const env = signedIn();
    await env.ready;
    env.deps.accounts.remember(bia, "tok-bia");
    const biaEntry = env.deps.accounts.list().find((a) => a.userId === bia.id)!;
    env.store.switchAccount(biaEntry);
    expect([env.token.value, env.reloads()]).toEqual(["tok-bia", 1]);
    expect(env.deps.accounts.current()?.userId).toBe(bia.id);
    expect(
      env.deps.accounts
        .list()
        .map((a) => a.userId)
        .sort(),
    ).toEqual([ana.id, bia.id]);
  });
});

describe("ready", () => {
  it("after a reconnect keeps the active server, takes the service's counts minus muted channels, asks history again", async () => {
    let pages = 0;
    const env = signedIn({
      getMessages: async () => {
        pages++;
        return { messages: [], hasMore: false };
      },
    });
    await env.ready;
    const s2 = server("s2");
    env.gateway.deliver("ready", readyPayload({ servers: [server("s1"), s2] }));
    env.store.selectServer("s2");
    env.store.toggleChannelMute("s1-geral");
    await env.store.ensureHistory("s2-geral");
    env.gateway.sent = [];
    env.store.setMyStatus("dnd");
    env.setFocus(false);
    const counts = { unread: { "s1-geral": 4, "s2-geral": 2 }, mentions: { "s2-geral": 1 } };
    env.gateway.deliver("ready", readyPayload({ servers: [server("s1"), s2], ...counts }));
    const state = env.store.getState();
    expect(state.activeServerId).toBe("s2");
    expect(state.channelUnread).toEqual({ "s2-geral": 2 });
    expect(state.channelMentions).toEqual({ "s2-geral": 1 });
    expect(env.gateway.sentOf("presence:set").map((f) => f.d.status)).toEqual(["dnd", "dnd"]);
    await env.store.ensureHistory("s2-geral");
    expect(pages).toBe(2);

    // With the window focused, the channel on screen counts as read at once.
    env.setFocus(true);
    env.gateway.deliver("ready", readyPayload({ servers: [server("s1"), s2], ...counts }));
    expect(env.store.getState().channelUnread).toEqual({});
    expect(env.gateway.sentOf("channel:read").at(-1)?.d.channelId).toBe("s2-geral");
  });

  it("falls back to the first server when the active one is gone", async () => {
    const env = signedIn();
    await env.ready;
    env.gateway.deliver("ready", readyPayload({ servers: [server("s3")] }));
    expect(env.store.getState()).toMatchObject({ activeServerId: "s3", viewedChannels: { s3: "s3-geral" } });
  });
});

describe("sending and echoes", () => {
  async function chatting() {
    const env = signedIn();
    await env.ready;
    env.store.openHome();
    return env;
  }
  const ids = (env: Awaited<ReturnType<typeof chatting>>) =>
    env.store.getState().messages["s1-geral"].map((m) => [m.id, m.clientKey ?? null, !!m.pending]);

  it("the echo replaces the pending copy in place and keeps its key; a second arrival is not appended", async () => {
    const env = await chatting();
    expect(env.store.sendMessage("s1-geral", "  olá  ")).toBe(true);
    expect(env.gateway.sentOf("message:send")[0].d).toEqual({
      channelId: "s1-geral",
      content: "olá",
      nonce: "nonce-1",
    });
    env.gateway.deliver("message", { message: message("m0", "s1-geral", { authorId: bia.id }) });
    env.gateway.deliver("message", {
      message: message("m1", "s1-geral", { authorId: ana.id }),
      nonce: "nonce-1",
    });
    env.gateway.deliver("message", { message: message("m1", "s1-geral", { authorId: ana.id }) });
    expect(ids(env)).toEqual([
      ["m1", "nonce-1", false],
      ["m0", null, false],
    ]);
  });

  it("a history page arriving between send and echo leaves the message once", async () => {
    const env = await chatting();
    env.store.sendMessage("s1-geral", "olá");
    const stored = message("m1", "s1-geral", { authorId: ana.id, createdAt: 5 });
    env.deps.api.getMessages = async () => ({ messages: [stored], hasMore: false });
    await env.store.ensureHistory("s1-geral");
    env.gateway.deliver("message", { message: stored, nonce: "nonce-1" });
    expect(ids(env)).toEqual([["m1", "nonce-1", false]]);
  });

  it("a refused send keeps its text, shows the service's reason, and can be retried or discarded", async () => {
    const env = await chatting();
    env.store.sendMessage("s1-geral", "primeira");
    env.store.sendMessage("s1-geral", "segunda");
    env.gateway.deliver("serverError", { code: "rate_limited", message: "Devagar.", nonce: "nonce-1" });
    env.gateway.deliver("serverError", { code: "too_long", message: "Longa demais.", nonce: "nonce-2" });
    const [first, second] = env.store.getState().messages["s1-geral"];
    expect([first.content, first.failed, second.failed]).toEqual(["primeira", "Devagar.", "Longa demais."]);

    env.gateway.connected = false;
    expect(env.store.retryMessage("s1-geral", "nonce-1")).toBe(false);
    env.gateway.connected = true;
    expect(env.store.retryMessage("s1-geral", "nonce-1")).toBe(true);
    env.store.discardMessage("s1-geral", "nonce-2");
    const [retried, ...rest] = env.store.getState().messages["s1-geral"];
    expect(rest).toEqual([]);
    expect(retried).toMatchObject({
      content: "primeira",
      pending: true,
      failed: undefined,
      clientKey: "nonce-1",
    });
    env.gateway.deliver("message", {
      message: message("m9", "s1-geral", { authorId: ana.id }),
      nonce: retried.id,
    });
    expect(ids(env)).toEqual([["m9", "nonce-1", false]]);
  });

  it("no connection, no user or blank text: nothing is added", async () => {
    const env = await chatting();
    env.gateway.connected = false;
    expect(env.store.sendMessage("s1-geral", "olá")).toBe(false);
    env.gateway.connected = true;
    expect(env.store.sendMessage("s1-geral", "   ")).toBe(false);
    expect(env.store.getState().messages["s1-geral"]).toBeUndefined();
  });

  it("a reply carries the quoted message cut to 200 characters", async () => {
    const env = await chatting();
    const quoted = message("m0", "s1-geral", { content: "x".repeat(300) });
    env.store.sendMessage("s1-geral", "resposta", quoted);
    expect(env.gateway.sentOf("message:send")[0].d.replyToId).toBe("m0");
    expect(env.store.getState().messages["s1-geral"][0].replyTo?.content).toHaveLength(200);
  });
});

describe("history", () => {
  const page = (n: number, from: number, hasMore: boolean) => ({
    messages: Array.from({ length: n }, (_, i) => message(`m${from + i}`, "c", { createdAt: from + i })),
    hasMore,
  });

  it("asks the first page once per connection and again after a failure", async () => {
    let calls = 0;
    const env = makeSession({
      getMessages: async () => {
        if (++calls === 1) throw new ApiError(0, "network", "x");
        return page(2, 10, true);
      },
    });
    await env.store.ensureHistory("c");
    await env.store.ensureHistory("c");
    await env.store.ensureHistory("c");
    expect(calls).toBe(2);
    expect(env.store.getState().messages.c.map((m) => m.id)).toEqual(["m10", "m11"]);
  });

  it("pages older messages before the oldest sent one until the beginning", async () => {
    const asked: (string | undefined)[] = [];
    const answers = [page(2, 10, true), page(2, 5, true), page(0, 0, false)];
    const env = makeSession({
      getMessages: async (_id, options) => {
        asked.push(options?.before);
        return answers.shift()!;
      },
    });
    await env.store.ensureHistory("c");
    expect(await env.store.loadOlderMessages("c")).toBe("loaded");
    expect(await env.store.loadOlderMessages("c")).toBe("end");
    expect(await env.store.loadOlderMessages("c")).toBe("end");
    expect(asked).toEqual([undefined, "m10", "m5"]);
    expect(env.store.getState().messages.c.map((m) => m.id)).toEqual(["m5", "m6", "m10", "m11"]);
  });

  it("a channel holding only pending copies is busy; a page in flight is busy", async () => {
    let release: () => void = () => {};
    const env = makeSession({
      getAccess: async () => access,
      getBootstrap: async () => boot(),
      getMessages: () => new Promise((resolve) => (release = () => resolve(page(1, 1, true)))),
    });
    await env.store.start();
    env.store.sendMessage("c", "olá");
    expect(await env.store.loadOlderMessages("c")).toBe("busy");
    env.gateway.deliver("message", { message: message("m50", "c", { createdAt: 50 }) });
    const first = env.store.loadOlderMessages("c");
    expect(await env.store.loadOlderMessages("c")).toBe("busy");
    release();
    expect(await first).toBe("loaded");
  });

  it("loads older pages until the message is held, and gives up at the beginning", async () => {
    const answers = [page(1, 20, true), page(1, 10, true), page(1, 5, false)];
    const env = makeSession({ getMessages: async () => answers.shift()! });
    await env.store.ensureHistory("c");
    expect(await env.store.loadMessagesUntil("c", "m10")).toBe(true);
    expect(await env.store.loadMessagesUntil("c", "m1")).toBe(false);
  });
});

describe("placement", () => {
  const withCategories = server("s1", {
    categories: [
      { id: "k1", serverId: "s1", name: "A", position: 0 },
      { id: "k2", serverId: "s1", name: "B", position: 1 },
    ],
    textChannels: ["a", "b", "c"].map((id, position) => ({
      id,
      serverId: "s1",
      name: id,
      position,
      categoryId: "k1",
    })),
  });

  it("applies at once, appends past the end, and puts everything back when refused", async () => {
    let fail: (e: Error) => void = () => {};
    const env = makeSession({
      getAccess: async () => access,
      getBootstrap: async () => boot({ servers: [withCategories] }),
      placeChannel: () => new Promise((_, reject) => (fail = reject)),
    });
    await env.store.start();
    const placing = env.store.placeChannel("text", "a", "k1", 99);
    const during = env.store.getState().serverList[0].textChannels.map((c) => [c.id, c.position]);
    expect(during).toEqual([
      ["b", 0],
      ["c", 1],
      ["a", 2],
    ]);
    fail(new ApiError(403, "forbidden", "Sem permissão."));
    await expect(placing).rejects.toThrow("Sem permissão.");
    expect(env.store.getState().serverList[0]).toEqual(withCategories);
  });

  it("a category moves to the bounded index with positions renumbered, and is restored when refused", async () => {
    const env = makeSession({
      getAccess: async () => access,
      getBootstrap: async () => boot({ servers: [withCategories] }),
      placeCategory: () => Promise.reject(new ApiError(500, "x", "Falhou.")),
    });
    await env.store.start();
    const placing = env.store.placeCategory("k2", -3);
    expect(env.store.getState().serverList[0].categories.map((c) => [c.id, c.position])).toEqual([
      ["k2", 0],
      ["k1", 1],
    ]);
    await expect(placing).rejects.toThrow();
    expect(env.store.getState().serverList[0]).toEqual(withCategories);
  });
});

describe("reading", () => {
  it("names the service's bot wherever a name is resolved, and only strangers are someone", async () => {
    const env = signedIn();
    await env.ready;
    env.gateway.deliver("message", {
      message: message("m1", "s1-geral", { content: "<@murvela-bot> toca <@u-zz> <@u-bia>" }),
    });
    expect(env.bubbles.map((b) => b.text)).toEqual(["@Murvela toca @alguém @Bia"]);
  });

  it("a message in the viewed channel without focus counts until the window is focused", async () => {
    const env = signedIn();
    await env.ready;
    env.setFocus(false);
    env.gateway.deliver("message", { message: message("m1", "s1-geral") });
    expect(env.store.getState().channelUnread).toEqual({ "s1-geral": 1 });
    env.gateway.sent = [];
    env.setFocus(true);
    env.store.windowFocused();
    expect(env.store.getState().channelUnread).toEqual({});
    expect(env.gateway.sentOf("channel:read").map((f) => f.d.channelId)).toEqual(["s1-geral"]);
  });

  it("viewing another channel while focused clears its counts at once", async () => {
    const two = server("s1", {
      textChannels: [
        { id: "a", serverId: "s1", name: "a", position: 0, categoryId: null },
        { id: "b", serverId: "s1", name: "b", position: 1, categoryId: null },
      ],
    });
    const env = makeSession({
      getAccess: async () => access,
      getBootstrap: async () => boot({ servers: [two] }),
    });
    await env.store.start();
    env.gateway.deliver("message", { message: message("m1", "b", { content: "<@u-ana>" }) });
    expect(env.store.getState().channelMentions).toEqual({ b: 1 });
    env.store.viewChannel("b");
    expect(env.store.getState()).toMatchObject({ channelUnread: {}, channelMentions: {} });
  });
});

describe("conversations and quests", () => {
  const dm = (id: string, updatedAt: number, lastAt: number | null) => ({
    id,
    other: { ...bia, id: `o-${id}` },
    lastMessage: lastAt === null ? null : message(`l-${id}`, id, { createdAt: lastAt }),
    unread: 2,
    updatedAt,
  });

  it("closing the open conversation opens the next one not closed or newer than its closing", async () => {
    const env = makeSession({
      getAccess: async () => access,
      getBootstrap: async () => boot({ dms: [dm("d1", 3, 1), dm("d2", 2, 1), dm("d3", 1, 5_000)] }),
    });
    await env.store.start();
    env.store.selectDm("d2");
    env.store.closeDm("d2");
    env.store.selectDm("d1");
    env.store.closeDm("d1");
    expect(env.store.getState().activeDmId).toBe("d3");
    expect([...env.prefs.closed.keys()]).toEqual(["d2", "d1"]);
  });

  it("a conversation closed while the service's clock runs ahead stays closed until a newer message", async () => {
    // The local clock reads 1, 2, ...; the last message was stamped 5,000 by the service.
    const env = makeSession({
      getAccess: async () => access,
      getBootstrap: async () => boot({ dms: [dm("d1", 3, 5_000), dm("d2", 2, 1)] }),
    });
    await env.store.start();
    env.store.selectDm("d1");
    env.store.closeDm("d1");
    expect(env.prefs.closed.get("d1")).toBe(5_000);
    expect(env.store.getState().activeDmId).toBe("d2");
    env.gateway.deliver("dmChannel", { channel: dm("d1", 9, 5_001) });
    env.store.closeDm("d2");
    expect(env.store.getState().activeDmId).toBe("d1");
  });

  it("a conversation update rings when new and unseen, and is read at once when it is on screen", async () => {
    const env = signedIn();
    await env.ready;
    env.gateway.deliver("dmChannel", { channel: dm("d1", 5, 5) });
    expect(env.sounds).toEqual(["dm"]);
    env.store.selectDm("d1");
    env.gateway.sent = [];
    env.gateway.deliver("dmChannel", { channel: { ...dm("d1", 9, 9), unread: 3 } });
    expect(env.sounds).toEqual(["dm"]);
    expect(env.store.getState().dms.map((d) => [d.id, d.unread, d.updatedAt])).toEqual([["d1", 0, 9]]);
    expect(env.gateway.sentOf("channel:read").map((f) => f.d.channelId)).toEqual(["d1"]);
  });

  it("a notification click opens the conversation or the server channel it was about", async () => {
    const env = signedIn();
    await env.ready;
    env.gateway.deliver("dmChannel", { channel: dm("d1", 5, 5) });
    env.store.openNotification("d1", "dm");
    expect(env.store.getState()).toMatchObject({ homeOpen: true, homeTab: "dms", activeDmId: "d1" });
    env.store.openNotification("s1-geral", "channel");
    expect(env.store.getState()).toMatchObject({ homeOpen: false, activeServerId: "s1" });
  });

  it("removing the last quest of a server drops it locally though the answer is empty", async () => {
    const quest = {
      id: "q1",
      serverId: "s1",
      title: "x",
      done: false,
      doneBy: null,
      createdBy: ana.id,
      createdAt: 1,
    };
    const env = makeSession({
      getQuests: async () => ({ quests: [quest] }),
      deleteQuest: async () => ({ quests: [] }),
    });
    await env.store.ensureQuests("s1");
    await env.store.removeQuest("q1");
    expect(env.store.getState().quests).toEqual({ s1: [] });
  });
});
