import { describe, expect, it } from "vitest";
import {
  ArenaMonster,
  CabinEntry,
  CatLook,
  CraftCollectResult,
  GameHome,
  Occupant,
  RoomItem,
  RoomsAnswer,
} from "./records.ts";

const look = { fur: "orange", pattern: "tabby", eyes: "green", hat: "none" } as const;
const fullLook = {
  ...look,
  outfit: "none",
  eyeShape: "round",
  ears: "pointy",
  tail: "plain",
  collar: "none",
};
const item = { id: "i1", kind: "sofa", x: 2, y: 3, rot: 0 };
const home = {
  look,
  coins: 10,
  items: [item],
  inventory: { sofa: 1 },
  layout: "cozy",
  layouts: ["cozy"],
  dailyReady: true,
  dailyCoins: 50,
  streak: 1,
  known: ["toast"],
  made: {},
  supplies: {},
  earnedToday: 0,
  lootReady: false,
  season: null,
};

describe("game records", () => {
  it("fills a home answer's missing fields with their defaults", () => {
    const parsed = GameHome.parse(home);
    expect(parsed).toMatchObject({
      look: fullLook,
      outfits: ["none"],
      story: { done: [], step: 0, marks: [] },
      theme: "cabin",
      themes: ["cabin"],
      builder: false,
      settled: true,
      kitTaken: true,
      visitsOpen: false,
      loot: [],
    });
    // Defaults are fresh per record, never one shared array.
    expect(GameHome.parse(home).outfits).not.toBe(parsed.outfits);
  });

  it.each([
    ["rot 4", { rot: 4 }],
    ["rot 1.5", { rot: 1.5 }],
    ["an id of 25 characters", { id: "x".repeat(25) }],
    ["an empty id", { id: "" }],
    ["a kind outside the catalogue", { kind: "jacuzzi" }],
  ])("refuses a piece with %s, and every record that holds it", (_, change) => {
    const bad = { ...item, ...change };
    expect(RoomItem.safeParse(bad).success).toBe(false);
    expect(GameHome.safeParse({ ...home, items: [bad] }).success).toBe(false);
    expect(
      CabinEntry.safeParse({
        userId: "u",
        name: "A",
        online: true,
        headcount: 0,
        friend: false,
        layout: "cozy",
        items: [bad],
      }).success,
    ).toBe(false);
  });

  it("counts a piece id's length in UTF-16 code units", () => {
    expect(RoomItem.safeParse({ ...item, id: "x".repeat(24) }).success).toBe(true);
    expect(RoomItem.safeParse({ ...item, id: "🐱".repeat(12) }).success).toBe(true);
    expect(RoomItem.safeParse({ ...item, id: "🐱".repeat(12) + "x" }).success).toBe(false);
  });

  it.each([
    [-1, true],
    [64, true],
    [31.25, true],
    [-1.5, false],
    [64.5, false],
  ])("an occupant at x = %s is valid: %s", (x, valid) => {
    expect(Occupant.safeParse({ userId: "u", name: "A", x, y: 0, look }).success).toBe(valid);
    expect(Occupant.safeParse({ userId: "u", name: "A", x: 0, y: x, look }).success).toBe(valid);
  });

  it.each([
    ["a free colour", { furColor: "#a1b2c3" }, true],
    ["a colour without #", { furColor: "a1b2c3" }, false],
    ["a short colour", { eyeColor: "#abc" }, false],
    ["a style of 17 characters", { style: "x".repeat(17) }, false],
    ["an unknown hat", { hat: "tophat" }, false],
  ])("a look with %s", (_, change, valid) => {
    expect(CatLook.safeParse({ ...look, ...change }).success).toBe(valid);
  });

  it("checks the home nested in a collect result with the home schema", () => {
    expect(CraftCollectResult.parse({ home, coins: 8, learned: null }).home.theme).toBe("cabin");
    expect(
      CraftCollectResult.safeParse({ home: { ...home, coins: "10" }, coins: 8, learned: null }).success,
    ).toBe(false);
  });

  it("drops unknown keys and fills the rooms answer's places", () => {
    expect(RoomsAnswer.parse({ rooms: [], extra: 1 })).toEqual({ rooms: [], places: [] });
  });

  it.each([
    ["an id of 17 characters", { id: "x".repeat(17) }],
    ["a spawn point past 63", { x: 63.5 }],
    ["a negative age", { age: -1 }],
    ["a fractional life", { life: 1.5 }],
  ])("refuses a monster with %s", (_, change) => {
    const monster = { id: "m1", kind: "slime", x: 3, y: 4, seed: 7, age: 0, life: 35 };
    expect(ArenaMonster.safeParse(monster).success).toBe(true);
    expect(ArenaMonster.safeParse({ ...monster, ...change }).success).toBe(false);
  });
});
