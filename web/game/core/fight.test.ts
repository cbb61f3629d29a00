import { describe, expect, it } from "vitest";
import { bossBeat, type Point } from "./arena.ts";
import type { LayoutId, OutfitId, SeatFacing } from "./enums.ts";
import { FightState, type BossEvent, type FightCat, type Hit } from "./fight.ts";
import { placeFor } from "./places.ts";
import { powerBook } from "../powers/registry.ts";
import type { ArenaBoss, ArenaMonster } from "./records.ts";
import { roomGrid } from "./rules.ts";

const START = 1_000_000;

function arena(options: { layout?: LayoutId; land?: number; items?: boolean } = {}) {
  const layout = options.layout ?? "big";
  const land = options.land ?? 0;
  const grid = roomGrid(
    options.items === false ? [] : placeFor("place:arena")!.items,
    layout,
    undefined,
    land,
  );
  const clock = { t: START };
  const cats = new Map<string, FightCat>();
  const seen = {
    hits: [] as Hit[][],
    life: [] as number[],
    falls: [] as Point[],
    gates: 0,
    boss: [] as BossEvent[],
    shakes: [] as [number, number][],
  };
  const fight = new FightState({
    selfId: "me",
    room: { layout, land, canStandOn: grid.canStandOn },
    cats: { cat: (id) => cats.get(id) ?? null, all: () => cats.values() },
    now: () => clock.t,
    random: () => 0.5,
    powers: powerBook,
    events: {
      hit: (hits) => seen.hits.push(hits),
      life: (life) => seen.life.push(life),
      fall: (x, y) => seen.falls.push({ x, y }),
      gate: () => seen.gates++,
      boss: (event) => seen.boss.push(event),
      shake: (power, ms) => seen.shakes.push([power, ms]),
    },
  });
  const cat = (
    userId: string,
    x: number,
    y: number,
    outfit: OutfitId = "none",
    facing: SeatFacing = "se",
  ) => {
    const made: FightCat = { userId, x, y, facing, look: { outfit } };
    cats.set(userId, made);
    return made;
  };
  /** Moves the clock to `at` ms after the start, updating every `step` ms on the way. */
  const runTo = (at: number, step = 16) => {
    while (clock.t < START + at) {
      clock.t = Math.min(START + at, clock.t + step);
      fight.update();
    }
  };
  return { fight, clock, cats, cat, seen, runTo, grid };
}

const monster = (id: string, x: number, y: number, age = 1000, life = 70): ArenaMonster => ({
  id,
  kind: "zombie",
  x,
  y,
  seed: 5,
  age,
  life,
});
const boss = (seed: number, x = 7, y = 7, age = 0, life = 1800): ArenaBoss => ({
  id: "boss",
  x,
  y,
  seed,
  age,
  life,
});

/** The first seed from 1 up for which `test` holds. */
function seedWhere(test: (seed: number) => boolean): number {
  for (let seed = 1; seed < 100_000; seed++) if (test(seed)) return seed;
  throw new Error("no seed");
}

const specialOf = (seed: number, round = 0) =>
  bossBeat(seed, 1600 + (4 * round + 2) * 3400, false)!.special!.kind;

describe("foes", () => {
  it("stands a foe from 252 ms after its spawn and removes it 460 ms after it is gone", () => {
    const { fight, clock, runTo } = arena();
    fight.setMonsters([monster("a", 5, 5, 0), monster("b", 8, 8, 300)]);
    const a = fight.foes.get("a")!;
    expect(a.born).toBe(START);
    expect(fight.foes.get("b")!.born).toBe(START - 300);
    expect(fight.standing(fight.foes.get("b")!)).toBe(true);
    clock.t = START + 251;
    expect(fight.standing(a)).toBe(false);
    clock.t = START + 252;
    expect(fight.standing(a)).toBe(true);

    fight.setMonsters([{ ...monster("b", 8, 8, 999), life: 40 }]);
    expect(fight.foes.get("b")).toMatchObject({ life: 40, born: START - 300 });
    expect(a.goneAt).toBe(START + 252);
    expect(fight.standing(a)).toBe(false);
    expect(fight.monsterCount()).toBe(1);
    runTo(252 + 459);
    expect(fight.foes.has("a")).toBe(true);
    runTo(252 + 460);
    expect(fight.foes.has("a")).toBe(false);
  });

  it("applies the service's hurt: life, kills once, and the boss bar", () => {
    const { fight, seen } = arena();
    fight.setMonsters([monster("a", 5, 5)], boss(3));
    expect(seen.shakes).toEqual([[1, 1600]]);
    expect(fight.bossLife()).toEqual({ life: 1800, max: 1800 });
    const outcome = fight.hurtMonsters([
      { id: "a", life: 0, damage: 16 },
      { id: "boss", life: 1700, damage: 100 },
      { id: "nobody", life: 0, damage: 5 },
    ]);
    expect(outcome.map((o) => [o.foe.id, o.killed])).toEqual([
      ["a", true],
      ["boss", false],
    ]);
    expect(fight.hurtMonsters([{ id: "a", life: 0, damage: 1 }])[0].killed).toBe(false);
    fight.hurtMonsters([{ id: "boss", life: 0, damage: 1700 }]);
    expect(fight.bossLife()).toBeNull();
    expect(fight.monsterCount()).toBe(0);
  });
});

describe("the player's life", () => {
  it("lets a shield take one blow, then 450 ms of grace, then hurts", () => {
    const { fight, cat } = arena();
    cat("me", 3, 3, "gerald");
    fight.setDanger(true);
    expect(fight.castOwn("shield")).toMatchObject({ power: "shield" });
    fight.hurtSelf(25);
    expect(fight.life).toBe(100);
    expect(fight.shields.has("me")).toBe(false);
    fight.hurtSelf(25, START + 449);
    expect(fight.life).toBe(100);
    fight.hurtSelf(25, START + 450);
    expect(fight.life).toBe(75);
    // The hit is followed by 900 ms in which nothing hurts.
    fight.hurtSelf(25, START + 450 + 899);
    expect(fight.life).toBe(75);
    fight.hurtSelf(25, START + 450 + 900);
    expect(fight.life).toBe(50);
  });

  it("lets a shield raised 4,000 ms ago take nothing", () => {
    const { fight, clock, cat } = arena();
    cat("me", 3, 3, "gerald");
    fight.setDanger(true);
    fight.castOwn("shield");
    clock.t = START + 4000;
    fight.hurtSelf(25);
    expect(fight.life).toBe(75);
  });

  it("drops a cat at 0 back to the entrance with full life", () => {
    const { fight, cat, seen } = arena();
    cat("me", 3, 3);
    fight.setDanger(true);
    for (let i = 0; i < 4; i++) fight.hurtSelf(20, START + i * 900);
    expect(fight.life).toBe(20);
    fight.hurtSelf(25, START + 3600);
    expect(seen.falls).toEqual([{ x: 1, y: 8 }]);
    expect(fight.life).toBe(100);
    expect(seen.life.at(-1)).toBe(100);
    fight.hurtSelf(25, START + 3600 + 2699);
    expect(fight.life).toBe(100);
    fight.hurtSelf(25, START + 3600 + 2700);
    expect(fight.life).toBe(75);
  });

  it.each([
    ["outside an arena", false, true],
    ["without an own cat", true, false],
  ])("hurts nobody %s", (_, danger, withCat) => {
    const { fight, cat } = arena();
    if (withCat) cat("me", 3, 3);
    fight.setDanger(danger);
    fight.hurtSelf(25);
    expect(fight.life).toBe(100);
  });

  it("regrows life only 2,500 ms after the last hit and while no boss is up", () => {
    const { fight, cat, runTo, seen } = arena();
    cat("me", 3, 3);
    fight.setDanger(true);
    fight.hurtSelf(25);
    runTo(2400, 100);
    expect(fight.life).toBe(75);
    runTo(4500, 100);
    expect(fight.life).toBeCloseTo(85, 6);
    // Reported once for each whole point.
    expect(seen.life).toEqual([100, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85]);
    fight.setMonsters([], boss(3, 12, 12, 0));
    const held = fight.life;
    runTo(8000, 100);
    expect(fight.life).toBe(held);
    fight.restoreLife();
    expect(fight.life).toBe(100);
  });
});

describe("the boss", () => {
  // A boss whose first blow hits the tile beside it without rage.
  const nearBlow = seedWhere((seed) =>
    ["ring", "cross", "saltire"].includes(bossBeat(seed, 1700, false)!.attacks[0]),
  );

  it("previews and deals a blow once per beat however many updates fall in it", () => {
    const { fight, cat, runTo, seen } = arena();
    cat("me", 7, 8);
    fight.setDanger(true);
    fight.setMonsters([], boss(nearBlow));
    runTo(3000, 7);
    expect(seen.boss).toEqual(["meteors"]);
    expect(fight.meteors.length).toBeGreaterThan(0);
    expect(fight.meteors.length).toBeLessThanOrEqual(18);
    runTo(3400, 7);
    expect(seen.boss).toEqual(["meteors", "blow"]);
    expect(fight.life).toBe(75);
    expect(seen.shakes.filter(([power, ms]) => power === 3 && ms === 340)).toHaveLength(1);
    // The next beat blows again.
    runTo(1600 + 3400 + 1500 + 100, 7);
    expect(seen.boss.filter((event) => event === "blow")).toHaveLength(2);
  });

  it("misses a player far from a blow that does not reach", () => {
    const ringOnly = seedWhere((seed) => bossBeat(seed, 1700, false)!.attacks[0] === "ring");
    const { fight, cat, runTo } = arena();
    cat("me", 13, 13);
    fight.setDanger(true);
    fight.setMonsters([], boss(ringOnly));
    runTo(3400);
    expect(fight.life).toBe(100);
  });

  it("starts the beat bookkeeping afresh for a new boss", () => {
    const { fight, cat, runTo, seen } = arena();
    cat("me", 7, 8);
    fight.setDanger(true);
    fight.setMonsters([], boss(nearBlow));
    runTo(3400);
    fight.setMonsters([], { ...boss(nearBlow), id: "boss2" });
    runTo(3400 + 460);
    runTo(3400 + 3400, 50);
    expect(seen.boss.filter((event) => event === "blow")).toHaveLength(2);
  });

  it("warns of a special once and calls a pulse for every ring", () => {
    const seed = seedWhere((s) => specialOf(s) === "pulse");
    const { fight, cat, runTo, seen } = arena();
    cat("me", 0, 13);
    fight.setMonsters([], boss(seed));
    runTo(1600 + 2 * 3400 + 6800 - 1, 20);
    expect(seen.boss.filter((e) => e !== "meteors" && e !== "blow")).toEqual([
      "pulse-warn",
      "pulse",
      "pulse",
      "pulse",
    ]);
  });

  it("hunts every cat inside the room, six times, and hurts the one whose mark lands on it", () => {
    const seed = seedWhere((s) => specialOf(s) === "hunt");
    const { fight, cat, runTo, seen } = arena({ layout: "cozy", land: 20, items: false });
    cat("me", 2, 2);
    cat("friend", 8, 2);
    cat("outside", 15, 15);
    fight.setDanger(true);
    fight.setMonsters([], boss(seed, 5, 5));
    const special = 1600 + 2 * 3400;
    runTo(special + 500);
    expect(seen.boss.filter((e) => e === "hunt")).toHaveLength(1);
    expect(fight.hunts.map((h) => [h.x, h.y, h.mine])).toEqual([
      [2, 2, true],
      [8, 2, false],
    ]);
    const before = fight.life;
    runTo(special + 500 + 849);
    expect(fight.life).toBe(before);
    runTo(special + 500 + 850);
    expect(fight.life).toBe(before - 25);
    runTo(special + 6799, 20);
    expect(seen.boss.filter((e) => e === "hunt")).toHaveLength(6);
    expect(seen.boss.filter((e) => e === "hunt-warn")).toHaveLength(1);
  });

  it("spares a cat that walked off its mark", () => {
    const seed = seedWhere((s) => specialOf(s) === "hunt");
    const { fight, cat, cats, runTo } = arena();
    cat("me", 2, 2);
    fight.setDanger(true);
    fight.setMonsters([], boss(seed, 9, 9));
    const special = 1600 + 2 * 3400;
    runTo(special + 500);
    cats.get("me")!.x = 3.31;
    const before = fight.life;
    runTo(special + 500 + 900);
    expect(fight.life).toBe(before);
  });
});

describe("powers and hits", () => {
  const thirty = [...Array(30).keys()].map((i) => monster(`m${i}`, 7.8, 7));

  it("sends 30 hits of one update as reports of 24 and 6, in order", () => {
    const { fight, cat, runTo, seen } = arena();
    cat("me", 7, 7, "gerald", "se");
    fight.setMonsters(thirty);
    expect(fight.castOwn("slash")).toEqual({ power: "slash", seed: Math.floor(0.5 * 2147483647) });
    runTo(202);
    expect(seen.hits).toEqual([]);
    runTo(203);
    expect(seen.hits.map((report) => report.length)).toEqual([24, 6]);
    expect(seen.hits.flat()).toEqual(thirty.map((m) => ({ id: m.id, damage: 16 })));
    runTo(1000);
    expect(seen.hits).toHaveLength(2);
  });

  it("counts no hits of other cats' swings", () => {
    const { fight, cat, runTo, seen } = arena();
    cat("me", 2, 2, "gerald");
    cat("other", 7, 7, "gerald");
    fight.setMonsters(thirty);
    expect(fight.cast("other", "slash", 1)).toBe("slash");
    runTo(500);
    expect(seen.hits).toEqual([]);
    expect(fight.strikes.size).toBe(0);
  });

  it("casts only the outfit's powers, each after its cooldown", () => {
    const { fight, clock, cat } = arena();
    cat("me", 2, 2, "gerald");
    expect(fight.castOwn("wave")).toBeNull();
    expect(fight.castOwn()).toMatchObject({ power: "slash" });
    clock.t = START + 319;
    expect(fight.castOwn("slash")).toBeNull();
    expect(fight.cooldownLeft("slash")).toBe(1);
    expect(fight.castOwn("shield")).toMatchObject({ power: "shield" });
    clock.t = START + 320;
    expect(fight.castOwn("slash")).toMatchObject({ power: "slash" });
    expect(fight.cast("nobody", "slash")).toBeNull();
    cat("plain", 4, 4, "bat");
    expect(fight.cast("plain")).toBeNull();
  });

  it("throws the wave's cut ahead, hitting each foe on its way once, until a blocked tile", () => {
    const { fight, cat, runTo, seen } = arena({ items: false });
    cat("me", 2, 5, "shadow", "se");
    // Foes out of the swing's reach, on the cut's line.
    fight.setMonsters([
      { ...monster("near", 5, 5), kind: "slime" },
      { ...monster("far", 6, 5), kind: "slime" },
    ]);
    fight.castOwn("wave");
    runTo(2000);
    const flying = seen.hits.flat().filter((hit) => hit.damage === 9);
    expect(flying.map((hit) => hit.id).sort()).toEqual(["far", "near"]);
    expect(fight.waves).toEqual([]);
  });

  it("bursts the shadows at 204 ms on foes within 2.2 and brings soldiers", () => {
    const { fight, cat, runTo, seen } = arena();
    cat("me", 7, 7, "monarch");
    fight.setMonsters([monster("close", 8.8, 7), monster("away", 12, 12)]);
    expect(fight.castOwn("shadows")).toMatchObject({ power: "shadows" });
    expect(fight.summons.get("me:soldier")?.minions).toHaveLength(4);
    runTo(203);
    expect(seen.hits.flat().filter((hit) => hit.damage === 12)).toEqual([]);
    runTo(204);
    expect(seen.hits.flat().filter((hit) => hit.damage === 12)).toEqual([{ id: "close", damage: 12 }]);
  });

  it("extends a summon cast again in time, and replaces it otherwise", () => {
    const { fight, cat } = arena();
    const me = cat("me", 7, 7, "monarch");
    const first = fight.summon(me, START, "necromancer", 11);
    expect(first.minions).toHaveLength(5);
    expect(fight.summon(me, START + 2000, "necromancer", 12)).toBe(first);
    expect(first.until).toBe(START + 2000 + 9000);
    const second = fight.summon(me, START + 2500, "necromancer", 13);
    expect(second).not.toBe(first);
    const soldiers = fight.summon(me, START, "soldier", 1);
    expect(fight.summon(me, START + 8000, "soldier", 2)).toBe(soldiers);
    expect(fight.summon(me, START + 8000 + 9000 - 420, "soldier", 3)).not.toBe(soldiers);
  });

  it("ends a summon 420 ms after its owner's outfit loses the power", () => {
    const { fight, cat, runTo } = arena();
    const me = cat("me", 7, 7, "monarch");
    fight.castOwn("summon");
    runTo(100);
    me.look = { outfit: "none" };
    runTo(116);
    expect(fight.summons.get("me:necromancer")?.until).toBe(START + 116 + 420);
    runTo(116 + 420);
    expect(fight.summons.size).toBe(0);
  });

  it("counts the hits of the own minions only", () => {
    for (const [owner, expectHits] of [
      ["me", true],
      ["other", false],
    ] as const) {
      const { fight, cat, runTo, seen } = arena();
      cat(owner, 7, 7, "monarch");
      cat(owner === "me" ? "other" : "me", 3, 3, "monarch");
      fight.setMonsters([{ ...monster("target", 8, 7), life: 1000 }]);
      fight.cast(owner, "summon", 4242);
      runTo(4000, 20);
      const damages = new Set(seen.hits.flat().map((hit) => hit.damage));
      expect(damages.size > 0).toBe(expectHits);
      for (const damage of damages) expect([7, 8, 16]).toContain(damage);
    }
  });

  it("keeps minions on the ground, shortening their offsets at the walls", () => {
    const { fight, cat } = arena({ layout: "cozy", land: 20, items: false });
    // On the land just outside the cabin's right wall.
    const me = cat("me", 10, 3, "monarch");
    const summon = fight.summon(me, START, "necromancer", 99);
    for (const minion of summon.minions) {
      expect(minion.x >= 9.5 || minion.y >= 9.5).toBe(true);
      expect(Math.round(minion.x)).toBeGreaterThanOrEqual(0);
    }
  });
});

describe("the dungeon gate", () => {
  it.each([
    ["open", false, 1],
    ["open", true, 0],
    ["shut", false, 0],
  ] as const)(
    "a cat on the gate tile of a gate %s (decorating %s) calls it %s times",
    (state, decorating, calls) => {
      const { fight, cat, clock, seen } = arena({ layout: "hall" });
      cat("me", 9.2, 0.3);
      fight.setGate(state);
      expect(fight.gateTile()).toEqual({ x: 9, y: 0 });
      fight.update({ decorating });
      clock.t += 2499;
      fight.update({ decorating });
      expect(seen.gates).toBe(calls);
      clock.t += 1;
      fight.update({ decorating });
      expect(seen.gates).toBe(calls * 2);
    },
  );
});
