import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { TestService, TestSocket } from "../testing/harness.ts";
import { entranceTile, placeFor } from "./game-schemas.ts";

let service: TestService;
let sockets: TestSocket[];
beforeEach(async () => {
  service = await TestService.start();
  sockets = [];
});
afterEach(async () => {
  // Every frame must be one the client's catalogue accepts.
  for (const socket of sockets) expect(socket.invalid).toEqual([]);
  await service.close();
});

async function cat(name: string, seed: Record<string, unknown> = {}) {
  const user = service.quickUsers(name)[name];
  await service.request("POST", "/test/game/home", {
    body: { username: name, settled: true, kitTaken: true, ...seed },
  });
  const socket = await service.connect(user.token);
  sockets.push(socket);
  return { ...user, socket };
}

const enter = (socket: TestSocket, ownerId: string) =>
  socket.sendFrame({ t: "dravon:enter", d: { ownerId } });
const seen = async (socket: TestSocket) =>
  (await socket.untakenTypes()).filter((t) => t !== "pong");

describe("rooms", () => {
  it("gives the state to the one entering and the news to the others; moves and notes reach only the others", async () => {
    const ana = await cat("ana");
    const bia = await cat("bia");
    enter(ana.socket, "place:lobby");
    const first = await ana.socket.next("dravon:state");
    expect(first).toMatchObject({
      ownerId: "place:lobby",
      ownerName: "Praça do Miado",
      layout: "big",
    });
    enter(bia.socket, "place:lobby");
    const state = await bia.socket.next("dravon:state");
    expect(state.occupants.map((o) => o.userId).sort()).toEqual(
      [ana.userId, bia.userId].sort(),
    );
    expect((await ana.socket.next("dravon:joined")).occupant.userId).toBe(
      bia.userId,
    );

    ana.socket.sendFrame({ t: "dravon:move", d: { x: 5.25, y: 4 } });
    ana.socket.sendFrame({ t: "dravon:play", d: { itemId: "p1z", note: 2 } });
    const guitar = placeFor("place:lobby")!.items.find(
      (item) => item.kind === "guitar",
    )!;
    ana.socket.sendFrame({
      t: "dravon:play",
      d: { itemId: guitar.id, note: 3 },
    });
    ana.socket.sendFrame({ t: "dravon:say", d: { text: "  oi  " } });
    const lamp = placeFor("place:lobby")!.items.find(
      (item) => item.kind === "lamp",
    )!;
    ana.socket.sendFrame({ t: "dravon:light", d: { itemId: lamp.id } });
    expect(await bia.socket.next("dravon:moved")).toEqual({
      ownerId: "place:lobby",
      userId: ana.userId,
      x: 5.25,
      y: 4,
    });
    expect(await bia.socket.next("dravon:played")).toMatchObject({
      itemId: guitar.id,
      instrument: "guitar",
      note: 3,
    });
    for (const socket of [ana.socket, bia.socket]) {
      expect((await socket.next("dravon:said")).text).toBe("oi");
      expect(await socket.next("dravon:lit")).toMatchObject({
        itemId: lamp.id,
        on: false,
      });
    }
    await ana.socket.sync();
    expect(await seen(ana.socket)).toEqual([]);
    expect(await seen(bia.socket)).toEqual([]);

    ana.socket.sendFrame({ t: "dravon:leave" });
    expect((await bia.socket.next("dravon:left")).userId).toBe(ana.userId);
  });

  it("admits to a private cabin only its owner and the owner's party, and to an open one those who know the owner", async () => {
    const ana = await cat("ana");
    const bia = await cat("bia");
    await service.seedServer("ana", ["bia"]);
    enter(bia.socket, ana.userId);
    await bia.socket.sync();
    expect(await seen(bia.socket)).toEqual([]);

    // In the owner's party, the private cabin opens.
    enter(ana.socket, "place:lobby");
    enter(bia.socket, "place:lobby");
    await ana.socket.next("dravon:state");
    await bia.socket.next("dravon:state");
    ana.socket.sendFrame({ t: "party:invite", d: { userId: bia.userId } });
    const invite = await bia.socket.next("party:invited");
    bia.socket.sendFrame({
      t: "party:answer",
      d: { partyId: invite.partyId, accept: true },
    });
    await bia.socket.next("party:state", (d) => d.party?.members.length === 2);
    enter(bia.socket, ana.userId);
    expect((await bia.socket.next("dravon:state")).ownerId).toBe(ana.userId);

    const caio = await cat("caio");
    enter(caio.socket, ana.userId);
    await caio.socket.sync();
    expect(await seen(caio.socket)).toEqual([]);
    await service.request("POST", "/game/visits", {
      token: ana.token,
      body: { open: true },
    });
    // Open, but Caio shares nothing with Ana.
    enter(caio.socket, ana.userId);
    await caio.socket.sync();
    expect(await seen(caio.socket)).toEqual([]);
  });

  it("a socket that enters its own room again stays in the room the others see", async () => {
    const ana = await cat("ana");
    enter(ana.socket, "place:lobby");
    enter(ana.socket, "place:lobby");
    await ana.socket.next("dravon:state");
    await ana.socket.next("dravon:state");
    const bia = await cat("bia");
    enter(bia.socket, "place:lobby");
    const state = await bia.socket.next("dravon:state");
    expect(state.occupants.map((o) => o.userId)).toContain(ana.userId);
    ana.socket.sendFrame({ t: "dravon:say", d: { text: "oi" } });
    expect((await bia.socket.next("dravon:said")).userId).toBe(ana.userId);
    expect((await ana.socket.next("dravon:said")).text).toBe("oi");
  });

  it("a second tab of the same person shares the cat: both stay live, and the cat goes only with the last", async () => {
    const ana = await cat("ana");
    const second = await service.connect(ana.token);
    sockets.push(second);
    const bia = await cat("bia");
    enter(ana.socket, "place:lobby");
    await ana.socket.next("dravon:state");
    enter(bia.socket, "place:lobby");
    await bia.socket.next("dravon:state");
    enter(second, "place:lobby");
    const shared = await second.next("dravon:state");
    expect(
      shared.occupants.filter((o) => o.userId === ana.userId),
    ).toHaveLength(1);
    // what the old tab says and does reaches the friend and the new tab
    ana.socket.sendFrame({ t: "dravon:say", d: { text: "ainda aqui" } });
    ana.socket.sendFrame({ t: "dravon:move", d: { x: 4, y: 4 } });
    for (const socket of [bia.socket, second])
      expect((await socket.next("dravon:said")).text).toBe("ainda aqui");
    expect(await second.next("dravon:moved")).toMatchObject({
      userId: ana.userId,
      x: 4,
      y: 4,
    });
    second.sendFrame({ t: "dravon:say", d: { text: "e daqui" } });
    for (const socket of [bia.socket, ana.socket])
      await socket.next("dravon:said", (d) => d.text === "e daqui");
    // closing the new tab leaves the cat for the friend while the old tab shows it
    await second.close();
    ana.socket.sendFrame({ t: "dravon:say", d: { text: "fiquei" } });
    await bia.socket.next("dravon:said", (d) => d.text === "fiquei");
    expect(await seen(bia.socket)).not.toContain("dravon:left");
    ana.socket.sendFrame({ t: "dravon:leave" });
    expect((await bia.socket.next("dravon:left")).userId).toBe(ana.userId);
  });

  it("tells only the earner of coins earned by time in a room", async () => {
    const ana = await cat("ana");
    const bia = await cat("bia");
    enter(ana.socket, "place:lobby");
    enter(bia.socket, "place:lobby");
    await ana.socket.next("dravon:state");
    await bia.socket.next("dravon:state");
    await ana.socket.next("dravon:joined");
    await service.request("POST", "/test/game/earn");
    expect((await ana.socket.next("dravon:earned")).userId).toBe(ana.userId);
    expect((await bia.socket.next("dravon:earned")).userId).toBe(bia.userId);
    await ana.socket.sync();
    expect(await seen(ana.socket)).toEqual([]);
  });
});

describe("parties", () => {
  it("a party command from someone the service knows no party of is answered with no party", async () => {
    const ana = await cat("ana");
    enter(ana.socket, "place:lobby");
    await ana.socket.next("dravon:state");
    for (const frame of [
      { t: "party:call" },
      { t: "party:leave" },
      { t: "party:lead", d: { userId: "x" } },
    ]) {
      ana.socket.sendFrame(frame);
      expect(await ana.socket.next("party:state")).toEqual({ party: null });
    }
  });

  it("invites, answers, leads, calls and kicks with their notices", async () => {
    const ana = await cat("ana");
    const bia = await cat("bia");
    const caio = await cat("caio");
    for (const c of [ana, bia, caio]) {
      enter(c.socket, "place:lobby");
      await c.socket.next("dravon:state");
    }
    ana.socket.sendFrame({ t: "party:invite", d: { userId: "nobody" } });
    expect(await ana.socket.next("party:notice")).toEqual({
      code: "away",
      name: "nobody",
    });
    ana.socket.sendFrame({ t: "party:invite", d: { userId: bia.userId } });
    expect(await ana.socket.next("party:notice")).toEqual({
      code: "invited",
      name: "bia",
    });
    const invite = await bia.socket.next("party:invited");
    expect(invite).toMatchObject({
      from: { userId: ana.userId, name: "ana" },
      members: 1,
    });
    bia.socket.sendFrame({
      t: "party:answer",
      d: { partyId: invite.partyId, accept: true },
    });
    const party = (
      await ana.socket.next("party:state", (d) => d.party?.members.length === 2)
    ).party!;
    expect(
      party.members.map((m) => [m.name, m.leader, m.room?.ownerId]),
    ).toEqual([
      ["ana", true, "place:lobby"],
      ["bia", false, "place:lobby"],
    ]);

    caio.socket.sendFrame({ t: "party:invite", d: { userId: ana.userId } });
    expect(await caio.socket.next("party:notice")).toEqual({
      code: "busy",
      name: "ana",
    });
    ana.socket.sendFrame({ t: "party:invite", d: { userId: caio.userId } });
    const second = await caio.socket.next("party:invited");
    caio.socket.sendFrame({
      t: "party:answer",
      d: { partyId: second.partyId, accept: false },
    });
    expect(
      await ana.socket.next("party:notice", (d) => d.code === "declined"),
    ).toEqual({
      code: "declined",
      name: "caio",
    });
    caio.socket.sendFrame({
      t: "party:answer",
      d: { partyId: second.partyId, accept: true },
    });
    expect(await caio.socket.next("party:notice")).toEqual({ code: "expired" });

    ana.socket.sendFrame({ t: "party:call" });
    expect(await bia.socket.next("party:called")).toEqual({
      by: "ana",
      ownerId: "place:lobby",
      ownerName: "Praça do Miado",
    });
    ana.socket.sendFrame({ t: "party:lead", d: { userId: bia.userId } });
    await ana.socket.next(
      "party:state",
      (d) => d.party?.members[1]?.leader === true,
    );
    // Ana no longer leads: her kick is ignored; Bia's is not.
    ana.socket.sendFrame({ t: "party:kick", d: { userId: bia.userId } });
    bia.socket.sendFrame({ t: "party:kick", d: { userId: ana.userId } });
    expect(
      await ana.socket.next("party:notice", (d) => d.code === "removed"),
    ).toEqual({ code: "removed" });
    expect(
      await ana.socket.next("party:state", (d) => d.party === null),
    ).toEqual({ party: null });
    expect(
      await bia.socket.next("party:state", (d) => d.party === null),
    ).toEqual({ party: null });
  });
});

describe("arenas and the dungeon", () => {
  it("stops a horde at 24 monsters and answers hits as arena:hurt", async () => {
    const ana = await cat("ana");
    enter(ana.socket, "place:arena");
    await ana.socket.next("dravon:state");
    expect((await ana.socket.next("arena:state")).monsters).toEqual([]);
    for (let i = 0; i < 20; i++)
      ana.socket.sendFrame({ t: "arena:spawn", d: { kind: "slime" } });
    await ana.socket.next("arena:state", (d) => d.monsters.length === 20);
    ana.socket.sendFrame({ t: "arena:spawn", d: { kind: "horde" } });
    const full = await ana.socket.next(
      "arena:state",
      (d) => d.monsters.length > 20,
    );
    expect(full.monsters).toHaveLength(24);
    ana.socket.sendFrame({ t: "arena:spawn", d: { kind: "horde" } });
    const [a, b] = full.monsters;
    ana.socket.sendFrame({
      t: "arena:hit",
      d: {
        hits: [
          { id: a!.id, damage: 20 },
          { id: b!.id, damage: 5 },
          { id: "zz", damage: 3 },
        ],
      },
    });
    const hurt = await ana.socket.next("arena:hurt");
    expect(hurt).toEqual({
      ownerId: "place:arena",
      by: ana.userId,
      hits: [
        { id: a!.id, damage: 20, life: a!.life - 20 },
        { id: b!.id, damage: 5, life: b!.life - 5 },
      ],
    });
    await ana.socket.sync();
    // The second horde found no room: no state beyond 24 was ever sent.
    const states = ana.socket.frames.flatMap((f) =>
      f.t === "arena:state" ? [f.d.monsters.length] : [],
    );
    expect(Math.max(...states)).toBe(24);
    expect(states.filter((n) => n === 24)).toHaveLength(1);
  });

  it("opens the dungeon's gate once a stage is cleared and moves every cat to the next stage", async () => {
    const ana = await cat("ana");
    enter(ana.socket, "place:dungeon");
    await ana.socket.next("dravon:state");
    const stage = await ana.socket.next("arena:state");
    // stage 0 is the training arena's, without a gate on the clients
    expect([stage.stage, stage.cleared, stage.monsters.length]).toEqual([
      1,
      false,
      3,
    ]);
    ana.socket.sendFrame({ t: "arena:advance" });
    for (const monster of stage.monsters) {
      const hits = Array.from({ length: Math.ceil(monster.life / 20) }, () => ({
        id: monster.id,
        damage: 20,
      }));
      ana.socket.sendFrame({ t: "arena:hit", d: { hits } });
    }
    await ana.socket.next("arena:state", (d) => d.cleared);
    ana.socket.sendFrame({ t: "arena:advance" });
    const next = await ana.socket.next("dravon:state");
    const start = entranceTile("hall");
    expect(next.occupants[0]).toMatchObject({ x: start.x, y: start.y });
    expect(
      await ana.socket.next("arena:state", (d) => d.stage === 2),
    ).toMatchObject({
      stage: 2,
      cleared: false,
    });
  });
});

describe("arrivals", () => {
  it("puts a cat coming in beside the cats at the entrance, never on one, and around the pieces there", async () => {
    // the plaza's entrance is (1, 8), with the guide keeper on (2, 8)
    const ana = await cat("ana");
    const bia = await cat("bia");
    const caio = await cat("caio");
    const arrival = async (who: typeof ana) => {
      enter(who.socket, "place:lobby");
      const state = await who.socket.next("dravon:state");
      const me = state.occupants.find((o) => o.userId === who.userId)!;
      return [me.x, me.y];
    };
    expect(await arrival(ana)).toEqual([1, 8]);
    expect(await arrival(bia)).toEqual([1, 9]);
    expect(await arrival(caio)).toEqual([0, 8]);

    // coming back after a drop while another cat stands at the entrance
    bia.socket.sendFrame({ t: "dravon:move", d: { x: 5, y: 10 } });
    ana.socket.sendFrame({ t: "dravon:leave" });
    await caio.socket.next("dravon:left");
    caio.socket.sendFrame({ t: "dravon:move", d: { x: 1, y: 8 } });
    await bia.socket.next("dravon:moved", (d) => d.userId === caio.userId);
    expect(await arrival(ana)).toEqual([1, 9]);
  });
});

describe("the story", () => {
  it("goes from waking up in the forest to the resort, paying each chapter", async () => {
    const ana = await cat("ana", { coins: 0 });
    const forest = placeFor("place:forest")!;
    const piece = (id: string) => forest.items.find((item) => item.id === id)!;
    const goTo = async (id: string) => {
      const { x, y } = piece(id);
      ana.socket.sendFrame({ t: "dravon:move", d: { x: x + 1, y } });
    };
    enter(ana.socket, "place:forest");
    await ana.socket.next("dravon:state");

    // Too far from the watcher: nothing.
    ana.socket.sendFrame({ t: "story:at", d: { itemId: "watcher" } });
    await goTo("watcher");
    ana.socket.sendFrame({ t: "story:at", d: { itemId: "watcher" } });
    expect(await ana.socket.next("story:state")).toMatchObject({
      finished: "wake",
      coins: 10,
      balance: 10,
    });
    ana.socket.sendFrame({ t: "story:at", d: { itemId: "watcher" } });
    expect(await ana.socket.next("story:state")).toMatchObject({
      finished: "ocarina",
      balance: 25,
    });

    for (const stone of ["stone1", "stone2", "stone3"]) {
      await goTo(stone);
      ana.socket.sendFrame({ t: "story:at", d: { itemId: stone } });
    }
    await ana.socket.next("story:state", (d) => d.story.marks.length === 1);
    await ana.socket.next("story:state", (d) => d.story.marks.length === 2);
    expect(
      await ana.socket.next("story:state", (d) => d.finished !== undefined),
    ).toMatchObject({
      finished: "stones",
    });

    // The melody counts only near the gate, on the ocarina the story gave.
    for (const note of [14, 17, 21])
      ana.socket.sendFrame({
        t: "dravon:play",
        d: { itemId: "carried:ocarina", note },
      });
    await goTo("gate");
    for (const note of [14, 17, 21])
      ana.socket.sendFrame({
        t: "dravon:play",
        d: { itemId: "carried:ocarina", note },
      });
    expect(await ana.socket.next("story:state")).toMatchObject({
      finished: "call",
      coins: 30,
    });

    await goTo("trail");
    ana.socket.sendFrame({ t: "story:at", d: { itemId: "trail" } });
    const last = await ana.socket.next("story:state");
    expect(last).toMatchObject({ finished: "leave", balance: 100 });
    expect(last.story.done).toEqual([
      "wake",
      "ocarina",
      "stones",
      "call",
      "leave",
    ]);
    enter(ana.socket, "place:resort");
    expect((await ana.socket.next("dravon:state")).ownerName).toBe(
      "Resort Ronrom",
    );
  });
});
