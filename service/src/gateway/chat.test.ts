import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DmChannel, GLOBAL_CHAT_ID, Message, MessagesPage, Permission } from "../schemas.ts";
import { TestService, TestSocket } from "../testing/harness.ts";

let service: TestService;
let sockets: TestSocket[];
beforeEach(async () => {
  service = await TestService.start();
  sockets = [];
});
afterEach(async () => {
  // Every frame any socket received must be one the client accepts.
  for (const socket of sockets) expect(socket.invalid).toEqual([]);
  await service.close();
});

function readyOf(socket: TestSocket) {
  const ready = socket.frames.find((f) => f.t === "ready");
  if (ready?.t !== "ready") throw new Error("no ready");
  return ready.d;
}

async function connect(token: string, deviceId?: string): Promise<TestSocket> {
  const socket = await service.connect(token, deviceId);
  sockets.push(socket);
  return socket;
}

/** Ana owns the server, Beto is a plain member and Caio holds a role with the moderation permission. */
async function trio() {
  const ana = await service.register("ana");
  const beto = await service.register("beto");
  const caio = await service.register("caio");
  const server = await service.seedServer("ana", ["beto", "caio"], {
    roles: [
      {
        name: "Moderação",
        permissions: Permission.MODERATE,
        members: ["caio"],
      },
    ],
  });
  return { ana, beto, caio, ...server };
}

const send = (socket: TestSocket, channelId: string, content: string, nonce: string, replyToId?: string) =>
  socket.sendFrame({
    t: "message:send",
    d: { channelId, content, nonce, ...(replyToId ? { replyToId } : {}) },
  });

describe("messages through the gateway", () => {
  it("delivers a send to the others as message:new and echoes it to the sender with its nonce", async () => {
    const { ana, beto, channelId } = await trio();
    const a = await connect(ana.token);
    const aOther = await connect(ana.token, "celular");
    const b = await connect(beto.token);

    send(a, channelId, `  oi <@${beto.userId}>  `, "n-1");
    const echo = await a.next("message:new");
    expect(echo.nonce).toBe("n-1");
    expect(echo.message).toMatchObject({
      channelId,
      authorId: ana.userId,
      authorName: "ana",
      content: `oi <@${beto.userId}>`,
    });
    const seen = await b.next("message:new");
    expect(seen).toEqual({ message: echo.message });
    expect((await aOther.next("message:new")).nonce).toBeUndefined();

    // The unread count and the mention wait for Beto's next connection; reading clears them.
    const again = await connect(beto.token);
    expect(readyOf(again)).toMatchObject({
      unread: { [channelId]: 1 },
      mentions: { [channelId]: 1 },
    });
    again.sendFrame({ t: "channel:read", d: { channelId } });
    await again.sync();
    expect(readyOf(await connect(beto.token))).toMatchObject({
      unread: {},
      mentions: {},
    });
  });

  it("refuses a send with an error frame carrying its nonce", async () => {
    const { ana, channelId } = await trio();
    const outsider = await service.register("dora");
    const a = await connect(ana.token);
    const d = await connect(outsider.token);

    const cases: [TestSocket, Record<string, unknown>, string, string][] = [
      [
        a,
        { channelId, content: "x".repeat(2001), nonce: "long" },
        "invalid_frame",
        "no máximo 2000 caracteres",
      ],
      [a, { channelId, content: "   ", nonce: "blank" }, "invalid_frame", "A mensagem está vazia."],
      [a, { channelId, content: 42, nonce: "number" }, "invalid_frame", "Mensagem inválida."],
      [a, { channelId: "nao-existe", content: "oi", nonce: "nowhere" }, "unknown_channel", "não existe"],
      [d, { channelId, content: "oi", nonce: "outsider" }, "unknown_channel", "não existe"],
      [
        a,
        { channelId, content: "oi", nonce: "reply", replyToId: "nao-existe" },
        "unknown_reply",
        "respondida",
      ],
    ];
    for (const [socket, d, code, text] of cases) {
      socket.sendFrame({ t: "message:send", d });
      const refusal = await socket.next("error");
      expect(refusal, String(d.nonce)).toMatchObject({ code, nonce: d.nonce });
      expect(refusal.message, String(d.nonce)).toContain(text);
    }
    await a.sync();
    expect(await a.untakenTypes(0)).toEqual([]);
    const page = MessagesPage.parse(
      (
        await service.request("GET", `/channels/${channelId}/messages`, {
          token: ana.token,
        })
      ).json,
    );
    expect(page.messages).toEqual([]);
  });

  it("answers pings and refuses frames it does not know, keeping the socket", async () => {
    const { ana } = await trio();
    const a = await connect(ana.token);
    a.sendFrame({ t: "ping", d: { t: 1234 } });
    expect(await a.next("pong")).toEqual({ t: 1234 });
    a.sendFrame("not json");
    a.sendFrame({ t: "nope", d: {} });
    expect((await a.next("error")).code).toBe("invalid_frame");
    expect((await a.next("error")).code).toBe("invalid_frame");
    a.sendFrame({ t: "ping", d: { t: 5 } });
    expect(await a.next("pong")).toEqual({ t: 5 });
  });

  it("wants a hello before anything else", async () => {
    const socket = new TestSocket(`ws://127.0.0.1:${service.running.port}/gateway`);
    sockets.push(socket);
    await socket.opened;
    socket.sendFrame({ t: "ping", d: { t: 1 } });
    expect((await socket.next("error")).code).toBe("unauthorized");
    expect((await socket.closed).code).toBe(4001);
  });

  it("replies carry the message replied to", async () => {
    const { ana, beto, channelId } = await trio();
    const a = await connect(ana.token);
    const b = await connect(beto.token);
    send(a, channelId, "primeira", "n-1");
    const first = (await a.next("message:new")).message;
    send(b, channelId, "resposta", "n-2", first.id);
    const reply = (await b.next("message:new", (d) => d.nonce === "n-2")).message;
    expect(reply.replyTo).toEqual({
      id: first.id,
      authorId: ana.userId,
      authorName: "ana",
      content: "primeira",
    });
  });
});

describe("history, edits, deletions and pins", () => {
  it("pages back through the history, oldest first within a page", async () => {
    const { ana, channelId } = await trio();
    const a = await connect(ana.token);
    for (let i = 1; i <= 5; i++) {
      send(a, channelId, `m${i}`, `n${i}`);
      await a.next("message:new");
    }
    const get = (query: string) =>
      service.request("GET", `/channels/${channelId}/messages${query}`, {
        token: ana.token,
      });
    const newest = MessagesPage.parse((await get("?limit=2")).json);
    expect(newest.messages.map((m) => m.content)).toEqual(["m4", "m5"]);
    expect(newest.hasMore).toBe(true);
    const older = MessagesPage.parse((await get(`?limit=2&before=${newest.messages[0]!.id}`)).json);
    expect(older.messages.map((m) => m.content)).toEqual(["m2", "m3"]);
    const oldest = MessagesPage.parse((await get(`?limit=2&before=${older.messages[0]!.id}`)).json);
    expect(oldest).toMatchObject({ hasMore: false });
    expect(oldest.messages.map((m) => m.content)).toEqual(["m1"]);
    expect(MessagesPage.parse((await get("")).json).messages).toHaveLength(5);

    const refusals: [string, number][] = [
      ["?limit=0", 400],
      ["?limit=101", 400],
      ["?limit=abc", 400],
      ["?before=nao-existe", 404],
    ];
    for (const [query, status] of refusals) expect((await get(query)).status, query).toBe(status);
    const outsider = await service.register("dora");
    expect(
      (
        await service.request("GET", `/channels/${channelId}/messages`, {
          token: outsider.token,
        })
      ).status,
    ).toBe(404);
  });

  it("keeps the order of messages sent within one millisecond, by time and then by id as clients sort", async () => {
    const { ana, beto, channelId } = await trio();
    const a = await connect(ana.token);
    const b = await connect(beto.token);
    const now = Date.now();
    vi.spyOn(Date, "now").mockReturnValue(now);
    try {
      for (let i = 0; i < 30; i++) {
        send(i % 2 ? b : a, channelId, `m${i}`, `n${i}`);
        await (i % 2 ? b : a).next("message:new", (d) => d.nonce === `n${i}`);
      }
    } finally {
      vi.restoreAllMocks();
    }
    const page = MessagesPage.parse(
      (await service.request("GET", `/channels/${channelId}/messages`, { token: ana.token })).json,
    );
    const sent = Array.from({ length: 30 }, (_, i) => `m${i}`);
    expect(page.messages.map((m) => m.content)).toEqual(sent);
    const byTime = [...page.messages].sort((x, y) => x.createdAt - y.createdAt || x.id.localeCompare(y.id));
    expect(byTime.map((m) => m.content)).toEqual(sent);
  });

  it("pages back from a message that was deleted meanwhile", async () => {
    const { ana, channelId } = await trio();
    const a = await connect(ana.token);
    for (let i = 1; i <= 4; i++) {
      send(a, channelId, `m${i}`, `n${i}`);
      await a.next("message:new", (d) => d.nonce === `n${i}`);
    }
    const get = (query: string) =>
      service.request("GET", `/channels/${channelId}/messages${query}`, { token: ana.token });
    const newest = MessagesPage.parse((await get("?limit=2")).json);
    const oldestHeld = newest.messages[0]!;
    expect(oldestHeld.content).toBe("m3");
    expect((await service.request("DELETE", `/messages/${oldestHeld.id}`, { token: ana.token })).status).toBe(
      204,
    );
    const older = await get(`?limit=2&before=${oldestHeld.id}`);
    expect(older.status).toBe(200);
    expect(MessagesPage.parse(older.json)).toMatchObject({ hasMore: false });
    expect(MessagesPage.parse(older.json).messages.map((m) => m.content)).toEqual(["m1", "m2"]);
  });

  it("lets authors edit, and authors and moderators delete and pin, telling everyone", async () => {
    const { ana, beto, caio, channelId } = await trio();
    const b = await connect(beto.token);
    const c = await connect(caio.token);
    send(b, channelId, "original", "n-1");
    const { message } = await b.next("message:new");
    const call = (token: string, method: string, path: string, body?: unknown) =>
      service.request(method, path, { token, body });

    expect(
      (
        await call(caio.token, "PATCH", `/messages/${message.id}`, {
          content: "hack",
        })
      ).status,
    ).toBe(403);
    const edited = await call(beto.token, "PATCH", `/messages/${message.id}`, {
      content: "  editada ",
    });
    expect(Message.parse(edited.json)).toMatchObject({ content: "editada" });
    const update = await c.next("message:update");
    expect(update.message.content).toBe("editada");
    expect(update.message.editedAt).toBeGreaterThan(0);

    // An author may pin their own message, as the chat offers.
    expect(
      (
        await call(beto.token, "PATCH", `/messages/${message.id}/pin`, {
          pinned: true,
        })
      ).status,
    ).toBe(200);
    expect((await c.next("message:update", (d) => d.message.pinnedAt != null)).message.id).toBe(message.id);
    expect(
      (
        await call(caio.token, "PATCH", `/messages/${message.id}/pin`, {
          pinned: "sim",
        })
      ).status,
    ).toBe(400);
    expect(
      (
        await call(caio.token, "PATCH", `/messages/${message.id}/pin`, {
          pinned: true,
        })
      ).status,
    ).toBe(200);
    expect((await b.next("message:update", (d) => d.message.pinnedAt != null)).message.id).toBe(message.id);
    const pins = await call(ana.token, "GET", `/channels/${channelId}/pins`);
    expect((pins.json as { messages: unknown[] }).messages.map((m) => Message.parse(m).id)).toEqual([
      message.id,
    ]);

    send(c, channelId, "do caio", "n-2");
    const caios = (await c.next("message:new", (d) => d.nonce === "n-2")).message;
    expect((await call(beto.token, "DELETE", `/messages/${caios.id}`)).status).toBe(403);
    expect((await call(beto.token, "PATCH", `/messages/${caios.id}/pin`, { pinned: true })).status).toBe(403);
    expect((await call(caio.token, "DELETE", `/messages/${message.id}`)).status).toBe(204);
    expect(await b.next("message:delete")).toEqual({
      channelId,
      messageId: message.id,
    });
    expect(
      (
        await call(beto.token, "PATCH", `/messages/${message.id}`, {
          content: "x",
        })
      ).status,
    ).toBe(404);
  });
});

describe("direct conversations", () => {
  it("gives each side its own view of the conversation as messages arrive", async () => {
    const ana = await service.register("ana");
    const beto = await service.register("beto");
    const a = await connect(ana.token);
    const b = await connect(beto.token);

    const opened = await service.request("POST", "/dms", {
      token: ana.token,
      body: { userId: beto.userId },
    });
    const dm = DmChannel.parse(opened.json);
    expect(dm).toMatchObject({
      other: { id: beto.userId, name: "beto" },
      lastMessage: null,
      unread: 0,
    });
    const reopened = await service.request("POST", "/dms", {
      token: beto.token,
      body: { userId: ana.userId },
    });
    expect(DmChannel.parse(reopened.json).id).toBe(dm.id);
    expect(
      (
        await service.request("POST", "/dms", {
          token: ana.token,
          body: { userId: ana.userId },
        })
      ).status,
    ).toBe(400);
    expect(
      (
        await service.request("POST", "/dms", {
          token: ana.token,
          body: { userId: "" },
        })
      ).status,
    ).toBe(400);

    send(a, dm.id, "oi, beto", "n-1");
    expect((await a.next("message:new")).nonce).toBe("n-1");
    expect((await b.next("message:new")).message.content).toBe("oi, beto");
    expect((await a.next("dm:channel")).channel).toMatchObject({
      other: { id: beto.userId },
      unread: 0,
    });
    const bView = (await b.next("dm:channel")).channel;
    expect(bView).toMatchObject({
      id: dm.id,
      other: { id: ana.userId },
      unread: 1,
      lastMessage: { content: "oi, beto" },
    });

    const pinned = await service.request("PATCH", `/messages/${bView.lastMessage!.id}/pin`, {
      token: beto.token,
      body: { pinned: true },
    });
    expect(pinned.status).toBe(200);
    expect((await a.next("message:update")).message.pinnedAt).toBeGreaterThan(0);

    b.sendFrame({ t: "channel:read", d: { channelId: dm.id } });
    await b.sync();
    const bootstrap = await service.request("GET", "/bootstrap", {
      token: beto.token,
    });
    expect((bootstrap.json as { dms: DmChannel[] }).dms.map((d) => [d.id, d.unread])).toEqual([[dm.id, 0]]);
  });
});

describe("presence and games", () => {
  it("shows a user online while any device is connected, and never shows an invisible user or their game", async () => {
    const { ana, beto } = await trio();
    const b = await connect(beto.token);
    const a1 = await connect(ana.token, "pc");
    expect(await b.next("presence:update")).toEqual({
      userId: ana.userId,
      status: "online",
    });
    const a2 = await connect(ana.token, "celular");
    expect(readyOf(a2).presence).toEqual({ [beto.userId]: "online" });

    a1.sendFrame({ t: "game:set", d: { name: "  Xadrez  " } });
    expect(await b.next("game:update")).toEqual({
      userId: ana.userId,
      game: "Xadrez",
    });
    a1.sendFrame({ t: "game:set", d: { name: "   " } });
    expect((await a1.next("error")).code).toBe("invalid_frame");

    // The device playing went away; the user stays online on the other one, no longer playing.
    await a1.close();
    expect(await b.next("game:update")).toEqual({
      userId: ana.userId,
      game: null,
    });
    expect(await b.untakenTypes()).toEqual([]);
    a2.sendFrame({ t: "presence:set", d: { status: "dnd" } });
    expect(await b.next("presence:update")).toEqual({
      userId: ana.userId,
      status: "dnd",
    });

    a2.sendFrame({ t: "presence:set", d: { status: "invisible" } });
    expect(await b.next("presence:update")).toEqual({
      userId: ana.userId,
      status: "offline",
    });
    a2.sendFrame({ t: "game:set", d: { name: "Damas" } });
    await a2.sync();
    await b.sync();
    expect(await b.untakenTypes(0)).toEqual([]);
    expect(readyOf(await connect(beto.token))).toMatchObject({
      presence: {},
      games: {},
    });

    a2.sendFrame({ t: "presence:set", d: { status: "online" } });
    expect(await b.next("presence:update")).toEqual({
      userId: ana.userId,
      status: "online",
    });
    expect(await b.next("game:update")).toEqual({
      userId: ana.userId,
      game: "Damas",
    });
    await a2.close();
    expect(await b.next("presence:update")).toEqual({
      userId: ana.userId,
      status: "offline",
    });
  });
});

describe("the global chat", () => {
  it("reaches only those who joined it, where only authors pin", async () => {
    const ana = await service.register("ana");
    const beto = await service.register("beto");
    const caio = await service.register("caio");
    const setJoined = (token: string, join: boolean) =>
      service.request("POST", "/me/global-chat", { token, body: { join } });
    expect((await setJoined(ana.token, true)).status).toBe(200);
    expect((await setJoined(beto.token, true)).status).toBe(200);
    expect((await setJoined(caio.token, "sim" as unknown as boolean)).status).toBe(400);
    const a = await connect(ana.token);
    const b = await connect(beto.token);
    const c = await connect(caio.token);
    expect(readyOf(a).globalChat).toBe(true);
    expect(readyOf(c).globalChat).toBe(false);

    send(a, GLOBAL_CHAT_ID, "oi, mundo", "n-1");
    const { message } = await b.next("message:new");
    expect(message).toMatchObject({ channelId: GLOBAL_CHAT_ID, content: "oi, mundo" });
    send(c, GLOBAL_CHAT_ID, "e eu?", "n-2");
    expect(await c.next("error")).toMatchObject({ code: "unknown_channel", nonce: "n-2" });
    const pin = (token: string) =>
      service.request("PATCH", `/messages/${message.id}/pin`, { token, body: { pinned: true } });
    expect((await pin(beto.token)).status).toBe(403);
    expect((await pin(ana.token)).status).toBe(200);

    expect(readyOf(await connect(beto.token)).unread).toEqual({ [GLOBAL_CHAT_ID]: 1 });
    await setJoined(beto.token, false);
    const history = (token: string) =>
      service.request("GET", `/channels/${GLOBAL_CHAT_ID}/messages`, { token });
    expect((await history(beto.token)).status).toBe(404);
    expect(MessagesPage.parse((await history(ana.token)).json).messages).toHaveLength(1);
    const later = await connect(beto.token);
    expect(readyOf(later)).toMatchObject({ globalChat: false, unread: {} });
  });
});
