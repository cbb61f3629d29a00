import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../../core/api-error.ts";
import type { GameHome, RoomItem } from "../core/records.ts";
import { gameApi, type GameApi } from "../protocol/game-api.ts";
import { GameStore, inStorage } from "./game-store.ts";
import { homeRecord } from "./testing.ts";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

/** A store over an API whose calls are all spies; each test fills in the answers it needs. */
function storeWith(change: Partial<Record<keyof GameApi, (...args: never[]) => Promise<unknown>>> = {}) {
  const api = Object.fromEntries(
    Object.keys(gameApi).map((name) => [name, vi.fn(async () => homeRecord())]),
  ) as unknown as Record<keyof GameApi, ReturnType<typeof vi.fn>>;
  Object.assign(api, Object.fromEntries(Object.entries(change).map(([name, fn]) => [name, vi.fn(fn)])));
  const store = new GameStore(api as unknown as GameApi);
  const changes = vi.fn();
  store.subscribe(changes);
  return { store, api, changes };
}

const refused = new ApiError(409, "no_coins", "Moedas insuficientes.");
const piece = (id: string, kind: RoomItem["kind"] = "rug"): RoomItem => ({ id, kind, x: 1, y: 1, rot: 0 });

describe("the game store", () => {
  it("starts at the plaza with nothing loaded", () => {
    const { store } = storeWith();
    expect(store.get()).toEqual({
      home: null,
      rooms: [],
      places: {},
      visiting: "place:lobby",
      error: null,
      party: null,
      invites: [],
    });
  });

  it("stores a home answer and clears the error; a refusal keeps the home and stores the message", async () => {
    const { store, api } = storeWith();
    await store.load();
    const loaded = store.get().home;
    expect(loaded?.coins).toBe(100);
    api.collectDaily.mockRejectedValueOnce(refused);
    expect(await store.collectDaily()).toBe(false);
    expect(store.get()).toMatchObject({ home: loaded, error: "Moedas insuficientes." });
    api.openLoot.mockRejectedValueOnce(new Error("schema"));
    expect(await store.openLoot()).toBe(false);
    expect(store.get().error).toBe("Algo deu errado.");
    expect(await store.openLoot()).toBe(true);
    expect(store.get().error).toBeNull();
  });

  it("buys at the catalogue's price, never at a price the caller names", async () => {
    const { store, api } = storeWith();
    await store.buy("sofa");
    expect(api.buy).toHaveBeenCalledWith("sofa", 360);
  });

  it("turns the rooms answer's places into a map, and a failed refresh changes nothing", async () => {
    const { store, api, changes } = storeWith({
      rooms: async () => ({ rooms: [], places: [{ id: "place:lobby", headcount: 3 }] }),
    });
    await store.refreshRooms();
    expect(store.get().places).toEqual({ "place:lobby": 3 });
    changes.mockClear();
    api.rooms.mockRejectedValueOnce(refused);
    await store.refreshRooms();
    expect(changes).not.toHaveBeenCalled();
    expect(store.get().error).toBeNull();
  });

  it("clearError calls no listener when no error is set; visit clears the error", async () => {
    const { store, api, changes } = storeWith();
    store.clearError();
    expect(changes).not.toHaveBeenCalled();
    api.home.mockRejectedValueOnce(refused);
    await store.load();
    store.visit("u2");
    expect(store.get()).toMatchObject({ visiting: "u2", error: null });
  });

  it("keeps one invitation per party, the newer at the end; a party clears them and none keeps them", () => {
    const { store } = storeWith();
    const invite = (partyId: string, name: string) => ({ partyId, from: { userId: name, name }, members: 1 });
    store.addInvite(invite("p1", "ana"));
    store.addInvite(invite("p2", "bia"));
    store.addInvite(invite("p1", "caio"));
    expect(store.get().invites.map((i) => i.from.name)).toEqual(["bia", "caio"]);
    store.dropInvite("p2");
    store.setParty(null);
    expect(store.get().invites).toHaveLength(1);
    store.setParty({ id: "p9", members: [], pending: [] });
    expect(store.get().invites).toEqual([]);
  });

  it("water reloads the home only in the own cabin, and not after a failure", async () => {
    const { store, api } = storeWith();
    expect(await store.water("u2", "i1", false)).toBe(true);
    expect(api.home).not.toHaveBeenCalled();
    expect(await store.water("me", "i1", true)).toBe(true);
    expect(api.home).toHaveBeenCalledTimes(1);
    api.water.mockRejectedValueOnce(refused);
    expect(await store.water("me", "i1", true)).toBe(false);
    expect(api.home).toHaveBeenCalledTimes(1);
    expect(store.get().error).toBe("Moedas insuficientes.");
  });

  it("story, balance and earnings change only a loaded home", async () => {
    const { store, changes } = storeWith();
    store.earned(500, 20);
    store.setStory({ done: ["wake"], step: 0, marks: [] }, 900);
    expect(changes).not.toHaveBeenCalled();
    await store.load();
    store.setStory({ done: ["wake"], step: 0, marks: [] });
    expect(store.get().home).toMatchObject({ coins: 100, story: { done: ["wake"] } });
    store.setStory({ done: ["wake"], step: 0, marks: [] }, 110);
    store.earned(130, 30);
    expect(store.get().home).toMatchObject({ coins: 130, earnedToday: 30 });
  });

  it("collectCraft stores the result's home and answers the result, or null with the error", async () => {
    const { store, api } = storeWith({
      collectCraft: async () => ({ home: homeRecord({ coins: 108 }), coins: 8, learned: "soup" }),
    });
    expect((await store.collectCraft("i1"))?.learned).toBe("soup");
    expect(store.get().home?.coins).toBe(108);
    api.collectCraft.mockRejectedValueOnce(refused);
    expect(await store.collectCraft("i1")).toBeNull();
    expect(store.get().error).toBe("Moedas insuficientes.");
  });
});

describe("saving the own cabin", () => {
  const withRoom = async (saves: Deferred<GameHome>[]) => {
    const { store } = storeWith({ saveRoom: () => saves.shift()!.promise });
    await store.load();
    return store;
  };

  it("with no home loaded sends the save and shows nothing; its failure restores nothing", async () => {
    const save = deferred<GameHome>();
    const { store, api } = storeWith({ saveRoom: () => save.promise });
    const done = store.saveRoom([piece("i1")]);
    expect(api.saveRoom).toHaveBeenCalled();
    expect(store.get().home).toBeNull();
    save.reject(refused);
    expect(await done).toBe(false);
    expect(store.get()).toMatchObject({ home: null, error: "Moedas insuficientes." });
  });

  it("shows the new pieces until a failure arrives, then the old ones with the error", async () => {
    const save = deferred<GameHome>();
    const store = await withRoom([save]);
    const before = store.get().home;
    const done = store.saveRoom([piece("i1")]);
    expect(store.get().home?.items.map((i) => i.id)).toEqual(["i1"]);
    save.reject(refused);
    expect(await done).toBe(false);
    expect(store.get().home).toBe(before);
    expect(store.get().error).toBe("Moedas insuficientes.");
  });

  it("keeps only the newest save's answer when an older one answers last", async () => {
    const first = deferred<GameHome>();
    const second = deferred<GameHome>();
    const store = await withRoom([first, second]);
    void store.saveRoom([piece("a")]);
    const newest = store.saveRoom([piece("b")]);
    second.resolve(homeRecord({ items: [piece("b")] }));
    await newest;
    first.resolve(homeRecord({ items: [piece("a")] }));
    await first.promise;
    await Promise.resolve();
    expect(store.get().home?.items.map((i) => i.id)).toEqual(["b"]);
  });

  it("a failing newest save goes back to the last home answered, never to the older save's copy", async () => {
    const first = deferred<GameHome>();
    const second = deferred<GameHome>();
    const store = await withRoom([first, second]);
    const loaded = store.get().home;
    void store.saveRoom([piece("a")]);
    const newest = store.saveRoom([piece("b")]);
    second.reject(refused);
    await newest;
    expect(store.get().home).toBe(loaded);
    // The older save's answer still tells what the service holds, so a later failure goes back to it.
    first.resolve(homeRecord({ items: [piece("a")] }));
    await first.promise;
  });

  it("a failing newest save after the older one was answered goes back to that answer", async () => {
    const first = deferred<GameHome>();
    const second = deferred<GameHome>();
    const store = await withRoom([first, second]);
    const older = store.saveRoom([piece("a")]);
    const newest = store.saveRoom([piece("b")]);
    first.resolve(homeRecord({ items: [piece("a")] }));
    await older;
    expect(store.get().home?.items.map((i) => i.id)).toEqual(["b"]);
    second.reject(refused);
    await newest;
    expect(store.get().home?.items.map((i) => i.id)).toEqual(["a"]);
  });
});

describe("inStorage", () => {
  it.each([
    ["owned 3 times with 2 placed", { rug: 3 }, [piece("a"), piece("b")], 1],
    ["never owned", {}, [], 0],
  ])("%s", (_name, inventory, items, expected) => {
    expect(inStorage(homeRecord({ inventory, items }), "rug")).toBe(expected);
  });
});
