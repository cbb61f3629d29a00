import { describe, expect, it } from "vitest";
import { LOBBY_ID } from "../core/places.ts";
import { storyChapters, type StoryStep } from "../core/story.ts";
import { powers } from "../powers/registry.ts";
import { homeRecord } from "../store/testing.ts";
import {
  bottomControl,
  BubbleThrottle,
  firstVisit,
  keeperToMark,
  NoteBucket,
  pieceStoryAction,
  placeCode,
  powerReady,
  strikeSeed,
  SEED_MAX,
  stageGround,
  stageState,
} from "./screen-rules.ts";

describe("first visit", () => {
  const base = {
    room: LOBBY_ID,
    entered: true,
    curtain: false,
    welcomed: true,
    catCreated: false,
    signpostTalked: false,
  };
  it.each([
    ["a new player first makes a cat", {}, homeRecord({ settled: false }), "create-cat"],
    ["then the guide opens by itself", { catCreated: true }, homeRecord({ settled: false }), "guide"],
    [
      "not once the signpost was talked to",
      { catCreated: true, signpostTalked: true },
      homeRecord({ settled: false }),
      null,
    ],
    ["not while the beta welcome is up", { welcomed: false }, homeRecord({ settled: false }), null],
    ["not behind the curtain", { curtain: true }, homeRecord({ settled: false }), null],
    ["not outside the plaza", { room: "place:forest" }, homeRecord({ settled: false }), null],
    ["not for a settled player", {}, homeRecord({ settled: true }), null],
  ] as const)("%s", (_, over, home, expected) => {
    expect(firstVisit({ ...base, ...over, home })).toBe(expected);
  });

  it.each([
    ["no home", null, false, null],
    ["a player with a cabin", homeRecord({ settled: true, kitTaken: true }), false, null],
    ["settled, the gift still to take", homeRecord({ settled: true, kitTaken: false }), false, "npc-stall"],
    ["after the signpost", homeRecord({ settled: false }), true, "npc-board"],
    ["a new player", homeRecord({ settled: false }), false, "npc-guide"],
  ] as const)("the keeper marked for %s", (_, home, talked, mark) => {
    expect(keeperToMark(LOBBY_ID, home, talked)).toBe(mark);
    expect(keeperToMark("place:forest", home, talked)).toBeNull();
  });
});

describe("throttles", () => {
  it("chat messages of one user 0 and 3 s apart make one bubble; 5 s after the first another", () => {
    const throttle = new BubbleThrottle();
    expect([0, 3_000, 5_000].map((t) => throttle.allow("bia", t))).toEqual([true, false, true]);
    expect(throttle.allow("cid", 3_000)).toBe(true);
  });

  it("a full bucket lets 16 of 30 instant notes through; a steady 20 a second thins to about 10", () => {
    const bucket = new NoteBucket();
    bucket.refilledAt = 1000;
    const burst = Array.from({ length: 30 }, (_, i) => bucket.take(1000 + i * 0.1)).filter(Boolean).length;
    expect(burst).toBe(16);
    let passed = 0;
    for (let t = 2000; t < 12_000; t += 50) if (bucket.take(t)) passed++;
    // the bucket refilled for a second first; then ten a second
    expect(passed / 10).toBeGreaterThan(9.5);
    expect(passed / 10).toBeLessThan(11.7);
  });

  it("a power waits for its cooldown, and the strike seed stays in range", () => {
    const cooldown = powers.wave.cooldownMs;
    expect(powerReady("wave", undefined, 0)).toBe(true);
    expect(powerReady("wave", 1000, 1000 + cooldown - 1)).toBe(false);
    expect(powerReady("wave", 1000, 1000 + cooldown)).toBe(true);
    expect([0, 0.5, 0.9999999999].map((r) => strikeSeed(() => r))).toEqual([0, 1073741823, SEED_MAX - 1]);
  });
});

describe("copying a place", () => {
  it("writes builder calls with ids and kinds quoted, named pieces named, and a rotation only when set", () => {
    const code = placeCode([
      { id: "npc-guide", kind: "npcguide", x: 2, y: 8, rot: 0 },
      { id: "p0", kind: "bench", x: 5, y: 3, rot: 2 },
    ]);
    expect(code).toBe('named("npc-guide", "npcguide", 2, 8);\nput("bench", 5, 3, 2);');
  });
});

describe("the dungeon pill", () => {
  it.each([
    [{ cleared: false, count: 3, bossUp: false }, "3 bichos"],
    [{ cleared: false, count: 1, bossUp: false }, "1 bicho"],
    [{ cleared: false, count: 0, bossUp: true }, "chefe"],
    [{ cleared: true, count: 0, bossUp: false }, "portão aberto"],
  ])("%o reads %s", (arena, text) => expect(stageState(arena)).toBe(text));
});

describe("the story's button on a piece's card", () => {
  const stepOf = (chapter: string): StoryStep => storyChapters.find((c) => c.id === chapter)!.steps[0]!;
  it.each([
    ["a use step on its piece", stepOf("ocarina"), "watcher", "place:forest", "Pegar a ocarina"],
    ["a leave step on its piece", stepOf("leave"), "trail", "place:forest", "Seguir pela trilha"],
    ["another piece", stepOf("leave"), "gate", "place:forest", null],
    ["another room", stepOf("ocarina"), "watcher", LOBBY_ID, null],
    ["a reach step", stepOf("wake"), "watcher", "place:forest", null],
    ["no step", null, "watcher", "place:forest", null],
  ])("%s", (_, step, pieceId, room, label) => {
    expect(pieceStoryAction(step, pieceId, room)).toBe(label);
  });
});

describe("the bottom of the stage", () => {
  const base = { panel: null, playing: false, decorating: false, builderMode: false, mine: true };
  it.each([
    ["nothing open", {}, "speech"],
    ["a side panel", { panel: "bag" }, "speech"],
    ["the explorer", { panel: "explore" }, "explore"],
    ["the news", { panel: "news" }, "news"],
    ["the explorer while decorating", { panel: "explore", decorating: true }, "explore"],
    ["an instrument played", { panel: "music", playing: true }, "instrument"],
    ["the instrument panel with nothing to play", { panel: "music" }, null],
    ["decorating the own cabin", { decorating: true }, "decorate"],
    ["building a place", { decorating: true, builderMode: true, mine: false }, "builder"],
  ] as const)("%s", (_, over, expected) => {
    expect(bottomControl({ ...base, ...over })).toBe(expected);
  });
});

describe("the stage's ground", () => {
  it.each([
    ["cabin", false, undefined],
    ["cabin", true, undefined],
    ["forest", false, "#1d3a2b"],
    ["cave", true, "#121018"],
    ["beach", false, "#e3d3a0"],
    ["night", false, "#1b2a36"],
    ["plaza", false, "#5f9450"],
    ["plaza", true, "#dfe8f1"],
  ] as const)("%s, festive %s: %s", (theme, festive, colour) => {
    expect(stageGround(theme, festive)).toBe(colour);
  });
});
