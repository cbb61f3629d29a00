import { afterEach, describe, expect, it, vi } from "vitest";
import { createFakeHost, fakeHostPerTest } from "../host/fake.ts";
import { detectRunningGame, GAME_PROCESSES, gameOf } from "./game-detection.ts";
import { makeSession, readyPayload } from "./session/session-fakes.ts";

const { use } = fakeHostPerTest(afterEach);

describe("the game of the running processes", () => {
  it.each([
    [["gta5.exe", "fivem.exe"], "GTA V"],
    [["Hades2.exe"], "Hades II"],
    [["Cities2.EXE"], "Cities: Skylines II"],
    [["hades2x.exe", "notepad.exe"], null],
    [[], null],
  ])("%j gives %s", (names, game) => expect(gameOf(names)).toBe(game));

  it("holds the whole table, first and last rows in place", () => {
    expect(GAME_PROCESSES).toHaveLength(112);
    expect(GAME_PROCESSES[0]).toEqual(["cs2", "Counter-Strike 2"]);
    expect(GAME_PROCESSES[111]).toEqual(["gmod", "Garry's Mod"]);
  });

  it("asks the desktop program, and nothing outside it, off, or when the command fails", async () => {
    expect(await detectRunningGame()).toBeNull();
    const host = use(createFakeHost());
    host.network.handle("running_games", () => ["Terraria.exe"]);
    expect(await detectRunningGame()).toBe("Terraria");
    localStorage.setItem("dravo.gameActivity", "false");
    expect(await detectRunningGame()).toBeNull();
    localStorage.removeItem("dravo.gameActivity");
    host.network.fail("running_games", "sem /proc");
    expect(await detectRunningGame()).toBeNull();
  });
});

describe("the session's detection loop", () => {
  afterEach(() => vi.useRealTimers());

  it("sends a game once per change: at start, every 30 s and when the settings ask", async () => {
    vi.useFakeTimers();
    let game: string | null = "Terraria";
    let request: () => void = () => {};
    const s = makeSession(
      {},
      {
        games: {
          detect: async () => game,
          onRequest: (listener) => {
            request = listener;
            return () => {};
          },
        },
      },
    );
    s.gateway.deliver("ready", readyPayload());
    await s.store.start();
    await vi.advanceTimersByTimeAsync(30_000);
    game = null;
    request();
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(s.gateway.sentOf("game:set").map((f) => f.d.name)).toEqual(["Terraria", null]);
  });

  it("sends nothing while no game has run: none is what the service already holds", async () => {
    vi.useFakeTimers();
    const s = makeSession({}, { games: { detect: async () => null, onRequest: () => () => {} } });
    s.gateway.deliver("ready", readyPayload());
    await s.store.start();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(s.gateway.sentOf("game:set")).toEqual([]);
  });
});
