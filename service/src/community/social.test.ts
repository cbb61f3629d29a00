import { describe, expect, it } from "vitest";
import { Bootstrap, FriendLists, QuestList, ReadyPayload } from "../schemas.ts";
import { TestService } from "../testing/harness.ts";
import { serviceForEachTest } from "../testing/per-test.ts";

const env = serviceForEachTest();

const names = (lists: FriendLists) => ({
  friends: lists.friends.map((l) => l.user.name),
  incoming: lists.incoming.map((l) => l.user.name),
  outgoing: lists.outgoing.map((l) => l.user.name),
});

describe("friends", () => {
  it("gives each side its own lists on every change, in the answer and on all their devices", async () => {
    const { ana, beto } = env.service.quickUsers("ana", "beto");
    const a = await env.connect(ana.token);
    const b = await env.connect(beto.token);
    const friends = (token: string, method: string, path: string, body?: unknown) =>
      env.service.expectRecord(FriendLists, method, path, { token, body });

    // The add form sends the name as typed, with its "@".
    const sent = await friends(ana.token, "POST", "/friends/request", { name: " @beto " });
    expect(names(sent)).toEqual({ friends: [], incoming: [], outgoing: ["beto"] });
    expect(names(await a.next("friends:update"))).toEqual(names(sent));
    const received = await b.next("friends:update");
    expect(names(received)).toEqual({ friends: [], incoming: ["ana"], outgoing: [] });

    const again = await env.service.request("POST", "/friends/request", {
      token: ana.token,
      body: { userId: beto.userId },
    });
    expect(TestService.codeOf(again)).toBe("already_requested");
    // Only the one asked may accept.
    const linkId = received.incoming[0]!.id;
    expect(
      (await env.service.request("POST", `/friends/${linkId}/accept`, { token: ana.token, body: {} })).status,
    ).toBe(404);
    const accepted = await friends(beto.token, "POST", `/friends/${linkId}/accept`, {});
    expect(names(accepted)).toEqual({ friends: ["ana"], incoming: [], outgoing: [] });
    expect(names(await a.next("friends:update"))).toEqual({ friends: ["beto"], incoming: [], outgoing: [] });

    const bootstrap = await env.service.expectRecord(Bootstrap, "GET", "/bootstrap", { token: ana.token });
    expect(names(bootstrap.friends).friends).toEqual(["beto"]);
    const ready = ReadyPayload.parse((await env.connect(beto.token)).frames[0]!.d);
    expect(names(ready.friends).friends).toEqual(["ana"]);

    const removed = await friends(ana.token, "DELETE", `/friends/${linkId}`);
    expect(names(removed)).toEqual({ friends: [], incoming: [], outgoing: [] });
    expect(names(await b.next("friends:update", (d) => d.friends.length === 0))).toEqual(names(removed));
  });

  it("refuses requests to nobody, to oneself and between friends; a request back is a yes", async () => {
    const { ana, beto } = env.service.quickUsers("ana", "beto");
    const ask = (token: string, body: unknown) =>
      env.service.request("POST", "/friends/request", { token, body }).then((r) => TestService.codeOf(r));
    expect(await ask(ana.token, { name: "ninguem" })).toBe("not_found");
    expect(await ask(ana.token, { name: "ana" })).toBe("self_request");
    expect(await ask(ana.token, {})).toBe("invalid_request");
    expect(await ask(ana.token, { name: "beto" })).toBe("ok");
    const back = await env.service.expectRecord(FriendLists, "POST", "/friends/request", {
      token: beto.token,
      body: { userId: ana.userId },
    });
    expect(names(back).friends).toEqual(["ana"]);
    expect(await ask(ana.token, { name: "beto" })).toBe("already_friends");
  });
});

describe("blocks", () => {
  it("keeps whom the user blocked for their next ready", async () => {
    const { ana, beto } = env.service.quickUsers("ana", "beto");
    const block = (blocked: boolean) =>
      env.service.request("POST", `/users/${beto.userId}/block`, { token: ana.token, body: { blocked } });
    expect((await block(true)).status).toBe(204);
    expect(ReadyPayload.parse((await env.connect(ana.token)).frames[0]!.d).blocks).toEqual([beto.userId]);
    expect((await block(false)).status).toBe(204);
    expect(ReadyPayload.parse((await env.connect(ana.token)).frames[0]!.d).blocks).toEqual([]);
    const self = await env.service.request("POST", `/users/${ana.userId}/block`, {
      token: ana.token,
      body: { blocked: true },
    });
    expect(self.status).toBe(400);
  });
});

describe("quests", () => {
  it("shares the list with every member: each change answers the list and reaches everyone as quests:update", async () => {
    const { ana, beto, dora } = env.service.quickUsers("ana", "beto", "dora");
    const server = await env.service.seedServerRecord({ owner: "ana", members: ["beto"] });
    const b = await env.connect(beto.token);
    const d = await env.connect(dora.token);
    const quests = (token: string, method: string, path: string, body?: unknown) =>
      env.service.expectRecord(QuestList, method, path, { token, body });
    const broadcast = async (list: QuestList) =>
      expect(await b.next("quests:update")).toEqual({ serverId: server.id, ...list });

    const first = await quests(ana.token, "POST", `/servers/${server.id}/quests`, {
      title: "  achar o relógio  ",
    });
    await broadcast(first);
    const second = await quests(beto.token, "POST", `/servers/${server.id}/quests`, { title: "cozinhar" });
    await broadcast(second);
    expect(second.quests.map((q) => [q.title, q.createdBy])).toEqual([
      ["achar o relógio", ana.userId],
      ["cozinhar", beto.userId],
    ]);
    const [relogio, cozinhar] = second.quests;
    const done = await quests(beto.token, "PATCH", `/quests/${relogio!.id}`, {
      done: true,
      title: "relógio",
    });
    await broadcast(done);
    expect(done.quests[0]).toMatchObject({ title: "relógio", done: true, doneBy: "beto" });
    const cleared = await quests(ana.token, "DELETE", `/servers/${server.id}/quests/done`);
    await broadcast(cleared);
    expect(cleared.quests.map((q) => q.id)).toEqual([cozinhar!.id]);
    // Removing the last one answers an empty list, which the client reads as "gone everywhere".
    const empty = await quests(ana.token, "DELETE", `/quests/${cozinhar!.id}`);
    expect(empty).toEqual({ quests: [] });
    await broadcast(empty);

    expect(
      (await env.service.request("GET", `/servers/${server.id}/quests`, { token: dora.token })).status,
    ).toBe(404);
    expect(
      (await env.service.request("PATCH", "/quests/nada", { token: ana.token, body: { done: true } })).status,
    ).toBe(404);
    const blank = await env.service.request("POST", `/servers/${server.id}/quests`, {
      token: ana.token,
      body: { title: "  " },
    });
    expect(blank.status).toBe(400);
    expect(await d.untakenTypes()).toEqual([]);
  });
});
