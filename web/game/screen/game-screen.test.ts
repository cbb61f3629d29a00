import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { OutgoingFrame } from "../../core/gateway-messages.ts";
import { LOBBY_ID } from "../core/places.ts";
import { setCanvasMaker } from "../look/pixel-canvas.ts";
import { recordCanvases } from "../render/testing/recording-context.ts";
import { GameSounds } from "../sounds/game-sounds.ts";
import { GameStore } from "../store/game-store.ts";
import { homeRecord } from "../store/testing.ts";
import type { GameApi } from "../protocol/game-api.ts";
import type { GameRoomFrame } from "../protocol/frames.ts";
import { GameWorld } from "../world/game-world.ts";
import { GameScreen } from "./game-screen.ts";

beforeAll(() => recordCanvases());
afterAll(() => setCanvasMaker(null));

function harness(change: Partial<ReturnType<typeof homeRecord>> = {}, extra: Partial<GameApi> = {}) {
  const sent: OutgoingFrame[] = [];
  const roomListeners = new Set<(frame: GameRoomFrame) => void>();
  const worlds: GameWorld[] = [];
  const timers: { callback: () => void; ms: number; live: boolean }[] = [];
  const intervals = new Set<() => void>();
  let now = 10_000;
  const home = homeRecord({ settled: true, kitTaken: true, ...change });
  const api = {
    home: async () => home,
    rooms: async () => ({ rooms: [], places: [] }),
    ...extra,
  } as unknown as GameApi;
  const store = new GameStore(api);
  const screen = new GameScreen({
    send: (frame) => (sent.push(frame), true),
    subscribeRoom: (listener) => {
      roomListeners.add(listener);
      return () => roomListeners.delete(listener);
    },
    subscribeParty: () => () => undefined,
    store,
    sounds: new GameSounds(
      { createContext: () => null, setTimer: () => 0, clearTimer: () => 0, setTimeout: () => 0 },
      true,
    ),
    story: false,
    partyWidget: { enabled: false, emit: () => undefined },
    now: () => now,
    makeWorld: (options) => {
      const world = new GameWorld({
        ...options,
        context: null,
        frames: { request: () => 0, cancel: () => undefined },
      });
      worlds.push(world);
      return world;
    },
    setTimeout: (callback, ms) => {
      const timer = { callback, ms, live: true };
      timers.push(timer);
      return timer;
    },
    clearTimeout: (timer) => timer && void ((timer as { live: boolean }).live = false),
    setInterval: (callback) => (intervals.add(callback), callback),
    clearInterval: (timer) => void intervals.delete(timer as () => void),
  });
  const stage = () => ({
    canvas: document.createElement("canvas"),
    overlay: document.createElement("div"),
    size: () => ({ width: 800, height: 600 }),
  });
  const deliver = (frame: unknown) => roomListeners.forEach((l) => l(frame as never));
  const advance = (ms: number) => {
    now += ms;
    for (const timer of [...timers]) {
      if (!timer.live || timer.ms > ms) continue;
      timer.live = false;
      timer.callback();
    }
  };
  /** Runs the world and the screen's checks for `ms`, in steps of 50 ms. */
  const play = (ms: number) => {
    for (let left = ms; left > 0; left -= 50) {
      now += 50;
      worlds.at(-1)?.update(0.05, now);
      intervals.forEach((check) => check());
    }
  };
  return { screen, store, sent, roomListeners, worlds, stage, deliver, advance, play };
}

const state = (ownerId: string) => ({
  t: "dravon:state",
  d: {
    ownerId,
    ownerName: "Praça",
    layout: "big",
    theme: "plaza",
    items: [],
    occupants: [],
    litOff: [],
    land: 0,
  },
});

describe("the game screen", () => {
  it("counts the curtain's 400 ms from when it was drawn, not from the room change before", () => {
    const h = harness();
    h.screen.start();
    h.screen.setSession({ ownId: "me", status: "connected", festive: false });
    h.screen.attach(h.stage());
    // setting the world up took a while before the first frame
    h.advance(150);
    h.screen.curtainDrawn();
    h.deliver(state(LOBBY_ID));
    expect(h.screen.get().entered).toBe(true);
    h.advance(399);
    expect(h.screen.get().curtain.shown).toBe(true);
    h.advance(400);
    expect(h.screen.get().curtain.shown).toBe(false);
    // once down, a late note changes nothing
    h.screen.curtainDrawn();
    expect(h.screen.get().curtain.shown).toBe(false);
  });

  it("the first visit shows the welcome, the cat and the guide one at a time, and once only per user", async () => {
    localStorage.clear();
    const open = async (ownId: string) => {
      const h = harness({ settled: false });
      h.screen.start();
      h.screen.setSession({ ownId, status: "connected", festive: false });
      await h.store.load();
      h.screen.attach(h.stage());
      h.screen.curtainDrawn();
      h.deliver(state(LOBBY_ID));
      h.advance(400);
      return h;
    };
    const first = await open("me");
    // the welcome card is up: nothing else covers it
    expect(first.screen.get().visit).toBeNull();
    localStorage.setItem("dravo.game.beta-welcome.me", "1");
    first.screen.welcomeClosed();
    expect(first.screen.get().visit).toBe("create-cat");
    first.screen.createCat();
    expect(first.screen.get().visit).toBe("guide");
    first.screen.stop();

    // the game started again (alone or from the chat's rail, another page load): neither comes back
    const again = await open("me");
    expect(again.screen.get().visit).toBe("guide");
    // another user on the same machine still gets the welcome first
    const other = await open("you");
    expect(other.screen.get().visit).toBeNull();
  });

  it("mounting twice leaves one world and one subscription; leaving the room sends dravon:leave", async () => {
    const h = harness();
    h.screen.start();
    h.screen.setSession({ ownId: "me", status: "connected", festive: false });
    h.screen.attach(h.stage());
    // what a strict render does: everything torn down once and set up again
    h.screen.attach(null);
    h.screen.stop();
    h.screen.start();
    h.screen.attach(h.stage());
    expect(h.worlds.filter((w) => w.world.isConnected || w.running)).toHaveLength(1);
    expect(h.roomListeners.size).toBe(1);
    expect(h.sent.map((f) => f.t)).toEqual(["dravon:enter", "dravon:leave", "dravon:enter"]);

    h.deliver(state(LOBBY_ID));
    expect(h.screen.get().entered).toBe(true);
    // the curtain goes down once 400 ms passed since it went up
    expect(h.screen.get().curtain.shown).toBe(true);
    h.advance(400);
    expect(h.screen.get().curtain.shown).toBe(false);

    h.screen.goTo("place:forest");
    expect(h.screen.get().curtain.shown).toBe(true);
    h.advance(250);
    expect(h.store.get().visiting).toBe("place:forest");
    expect(h.sent.slice(-2)).toEqual([
      { t: "dravon:leave", d: {} },
      { t: "dravon:enter", d: { ownerId: "place:forest" } },
    ]);
    expect(h.roomListeners.size).toBe(1);
    // a state of the room left is ignored
    h.deliver(state(LOBBY_ID));
    expect(h.screen.get().entered).toBe(false);

    h.screen.stop();
    expect(h.sent.at(-1)).toEqual({ t: "dravon:leave", d: {} });
    expect(h.roomListeners.size).toBe(0);
  });
});

describe("the room, the party and the panels", () => {
  const connected = { ownId: "me", status: "connected", festive: false } as const;
  const open = (h: ReturnType<typeof harness>) => {
    h.screen.start();
    h.screen.setSession(connected);
    h.screen.attach(h.stage());
  };

  it("going to the chat sends one leave and nothing after it, so the room is not entered again behind it", () => {
    const h = harness();
    open(h);
    h.deliver(state(LOBBY_ID));
    // the view's teardown: the screen stops, then the stage goes
    h.screen.stop();
    h.screen.attach(null);
    h.screen.setSession(connected);
    expect(h.sent.map((f) => f.t)).toEqual(["dravon:enter", "dravon:leave"]);
  });

  it("after a reconnection the party is the service's: the one remembered is dropped until the service tells", () => {
    const h = harness();
    open(h);
    const party = {
      id: "party-1",
      members: [
        { userId: "me", name: "Eu", look: homeRecord().look, leader: true, room: null },
        { userId: "bia", name: "Bia", look: homeRecord().look, leader: false, room: null },
      ],
      pending: [],
    };
    h.store.setParty(party);
    h.screen.setSession({ ...connected, status: "connecting" });
    expect(h.store.get().party).toBe(party);
    h.screen.setSession(connected);
    expect(h.store.get().party).toBeNull();
    expect(h.sent.at(-1)).toEqual({ t: "dravon:enter", d: { ownerId: LOBBY_ID } });
  });

  it("a keeper clicked from afar opens its dialogue on arrival, even with a lamp and a bench nearer", () => {
    const h = harness();
    open(h);
    const lamp = { id: "p1", kind: "lamp", x: 6, y: 2, rot: 0 } as const;
    const bench = { id: "p2", kind: "bench", x: 4, y: 2, rot: 0 } as const;
    const keeper = { id: "npc-board", kind: "npcbuilder", x: 5, y: 1, rot: 0 } as const;
    const me = { userId: "me", name: "Eu", x: 10, y: 10, look: homeRecord().look };
    h.deliver({
      ...state(LOBBY_ID),
      d: { ...state(LOBBY_ID).d, items: [lamp, bench, keeper], occupants: [me] },
    });
    h.screen.inspect(keeper);
    expect(h.screen.get().panel).toBeNull();
    h.play(4000);
    expect(h.screen.get().panel).toBe("stand");
    expect(h.screen.get().keeper).toBe("npc-board");
  });

  it("the daily panel closes on Escape and when a panel opens, and opening it closes a panel that fills the stage", () => {
    const h = harness();
    open(h);
    h.screen.toggleDaily();
    expect(h.screen.get().daily).toBe(true);
    h.screen.escape();
    expect(h.screen.get().daily).toBe(false);
    h.screen.toggleDaily();
    h.screen.togglePanel("explore");
    expect(h.screen.get()).toMatchObject({ daily: false, panel: "explore" });
    h.screen.toggleDaily();
    expect(h.screen.get()).toMatchObject({ daily: true, panel: null });
  });

  it.each(["party", "cat", "bag", "quests"] as const)("the side panel %s closes on Escape", (panel) => {
    const h = harness();
    open(h);
    h.screen.togglePanel(panel);
    expect(h.screen.get().panel).toBe(panel);
    h.screen.escape();
    expect(h.screen.get().panel).toBeNull();
  });
});

describe("building a place", () => {
  it("a refused save puts back the pieces the service last sent, and only for the newest save", async () => {
    const answers: ((ok: boolean) => void)[] = [];
    const h = harness(
      { builder: true },
      {
        savePlace: () =>
          new Promise<void>((done, fail) =>
            answers.push((ok) => (ok ? done() : fail(new Error("recusado")))),
          ),
      },
    );
    h.screen.start();
    h.screen.setSession({ ownId: "me", status: "connected", festive: false });
    h.screen.attach(h.stage());
    await h.store.load();
    const bench = { id: "p0", kind: "bench", x: 5, y: 3, rot: 0 } as const;
    h.deliver({ ...state(LOBBY_ID), d: { ...state(LOBBY_ID).d, items: [bench] } });
    expect(h.screen.builderMode).toBe(true);
    const world = h.worlds.at(-1)!;
    const sofa = { id: "s1", kind: "sofa", x: 4, y: 12, rot: 0 } as const;
    const lamp = { id: "l1", kind: "lamp", x: 6, y: 12, rot: 0 } as const;
    const first = h.screen.saveItems([bench, sofa]);
    const second = h.screen.saveItems([bench, lamp]);
    answers[0](false);
    await first;
    // an older save's refusal leaves the newer pieces alone
    expect(world.items).toEqual([bench, lamp]);
    answers[1](false);
    await second;
    expect(world.items).toEqual([bench]);
  });
});

describe("the dungeon's fight on the screen", () => {
  it("opens the gate on a clear, restores life on a new stage, and tells the boss's fall", async () => {
    const h = harness();
    h.screen.start();
    h.screen.setSession({ ownId: "me", status: "connected", festive: false });
    await h.store.load();
    h.store.visit("place:dungeon");
    h.screen.setSession({ ownId: "me", status: "connected", festive: false });
    h.screen.attach(h.stage());
    const hall = state("place:dungeon");
    h.deliver({ ...hall, d: { ...hall.d, layout: "hall", theme: "night" } });
    const arena = (d: object) => h.deliver({ t: "arena:state", d: { ownerId: "place:dungeon", ...d } });
    const zombie = { id: "m1", kind: "zombie", x: 4, y: 4, seed: 1, age: 2000, life: 60 };
    arena({ monsters: [zombie], boss: null, stage: 1, cleared: false });
    expect(h.screen.get().arena).toEqual({ stage: 1, cleared: false, count: 1, bossUp: false });
    arena({ monsters: [], boss: null, stage: 1, cleared: true });
    expect(h.screen.get().status).toBe("Fase limpa! O portão do fundo abriu.");
    const boss = { id: "boss", x: 9, y: 9, seed: 3, age: 2000, life: 10 };
    arena({ monsters: [], boss, stage: 3, cleared: false });
    expect(h.screen.get().boss).toEqual({ life: 10, max: 1800 });
    expect(h.screen.get().arena.bossUp).toBe(true);
    h.deliver({
      t: "arena:hurt",
      d: { ownerId: "place:dungeon", by: "me", hits: [{ id: "boss", damage: 10, life: 0 }] },
    });
    expect(h.screen.get().boss).toBeNull();
    expect(h.screen.get().status).toBe("Rei dos Ossos caiu!");
  });
});
