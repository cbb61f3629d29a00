import { describe, expect, it } from "vitest";
import {
  angleBetween,
  attackHits,
  beamAt,
  beamEnd,
  beamHits,
  bossBeat,
  huntCount,
  meteorLandsAt,
  meteorTiles,
  minionSpot,
  monsterPosition,
  pulseRings,
  rainSpots,
  ringHits,
  seededUnit,
  summonMinions,
  swingLands,
  type BossPattern,
} from "./arena.ts";

const seeds = [...Array(400).keys()].map((i) => Math.imul(i + 1, 2654435761) >>> 1);
const deg = (value: number) => (value * Math.PI) / 180;

describe("seededUnit", () => {
  it.each([
    [0, 0, 0.5421679092105478],
    [1, 0, 0.9084989677648991],
    [12345, 1, 0.5972415427677333],
    [12345, 2, 0.6058448418043554],
    [2147483646, 700, 0.11382340406998992],
    [42, 1000, 0.557594085810706],
  ])("(%s, %s) is %s", (seed, index, value) => {
    expect(seededUnit(seed, index)).toBe(value);
  });

  it("stays in [0, 1)", () => {
    for (const seed of seeds) {
      for (const index of [0, 1, 977, 5000 + 977 * 30]) {
        const value = seededUnit(seed, index);
        expect(value).toBeGreaterThanOrEqual(0);
        expect(value).toBeLessThan(1);
      }
    }
  });
});

describe("monster motion", () => {
  const slime = { kind: "slime", x: 10, y: 10, seed: 77 } as const;
  const point = (k: number) => ({
    x: 10 + (seededUnit(77, 10 + 2 * k) * 2 - 1) * 0.7,
    y: 10 + (seededUnit(77, 11 + 2 * k) * 2 - 1) * 0.7,
  });

  it("hops a slime halfway with full lift at 275 ms and lands it on the next point at 550 ms", () => {
    const half = monsterPosition(slime, 275);
    expect(half.x).toBeCloseTo((point(0).x + point(1).x) / 2, 9);
    expect(half.y).toBeCloseTo((point(0).y + point(1).y) / 2, 9);
    expect(half.lift).toBeCloseTo(1, 9);
    const landed = monsterPosition(slime, 550);
    expect(landed).toMatchObject({ x: point(1).x, y: point(1).y });
    expect(landed.lift).toBe(0);
    expect(monsterPosition(slime, 1000)).toMatchObject({ x: point(1).x, y: point(1).y, lift: 0 });
    expect(monsterPosition(slime, 1100)).toMatchObject({ x: point(1).x, y: point(1).y });
    expect(monsterPosition(slime, 1100).heading.x).toBeCloseTo(point(2).x - point(1).x, 9);
  });

  it.each(["zombie", "skeleton"] as const)(
    "keeps a %s within its roam of the spawn point, on the floor",
    (kind) => {
      for (let age = 0; age < 60_000; age += 777) {
        const pose = monsterPosition({ kind, x: 5, y: 6, seed: 99 }, age);
        expect(Math.abs(pose.x - 5)).toBeLessThanOrEqual(0.9 * 0.75 + 1e-9);
        expect(Math.abs(pose.y - 6)).toBeLessThanOrEqual(0.9 * 0.75 + 1e-9);
        expect(pose.lift).toBe(0);
      }
    },
  );
});

describe("boss rhythm", () => {
  it.each([
    [1599, null],
    [1600, { beat: 0, warn: 0, blow: false, attacks: 1 }],
    [3099, { beat: 0, blow: false, attacks: 1 }],
    [3100, { beat: 0, warn: 1, blow: true, attacks: 1 }],
    [3360, { beat: 0, blow: true, attacks: 1 }],
    [3361, { beat: 0, blow: false, attacks: 0 }],
    [5000, { beat: 1, blow: false, attacks: 1 }],
    [8400, { beat: 2, blow: false, attacks: 0, special: { round: 0, into: 0 } }],
    [15199, { beat: 2, attacks: 0, special: { round: 0, into: 6799 } }],
    [15200, { beat: 4, attacks: 1 }],
    [22000, { beat: 6, attacks: 0, special: { round: 1, into: 0 } }],
  ])("at %s ms", (ms, expected) => {
    const beat = bossBeat(12345, ms, false);
    if (expected === null) return expect(beat).toBeNull();
    const { attacks, ...rest } = expected;
    expect(beat).toMatchObject(rest);
    expect(beat?.attacks).toHaveLength(attacks);
  });

  it("warns up to just below 1 before the blow", () => {
    expect(bossBeat(1, 3099, false)?.warn).toBeCloseTo(1499 / 1500, 12);
    expect(bossBeat(1, 3099, false)?.warn).toBeLessThan(1);
  });

  it("draws the special's kind from the seed, turning round by round", () => {
    for (const seed of seeds.slice(0, 50)) {
      const h = Math.floor(seededUnit(seed, 700) * 3);
      const p = 1 + Math.floor(seededUnit(seed, 701) * 2);
      for (const round of [0, 1, 2, 5]) {
        const special = bossBeat(seed, 1600 + (round * 4 + 2) * 3400 + 10, false)?.special;
        expect(special?.kind).toBe(["beam", "pulse", "hunt"][(h + round * p) % 3]);
      }
    }
  });

  it("adds a second, different pattern when enraged, never ring with far", () => {
    const pairs = new Set<string>();
    for (const seed of seeds) {
      for (const beat of [0, 1, 4, 5, 8]) {
        const attacks = bossBeat(seed, 1600 + beat * 3400 + 100, true)!.attacks;
        expect(attacks).toHaveLength(2);
        expect(attacks[0]).toBe(bossBeat(seed, 1600 + beat * 3400 + 100, false)!.attacks[0]);
        expect(attacks[0]).not.toBe(attacks[1]);
        expect([...attacks].sort()).not.toEqual(["far", "ring"]);
        pairs.add(attacks.join("+"));
      }
    }
    // Every other pair does occur, so the filter removed only what it must.
    expect(pairs.size).toBe(5 * 4 - 2);
  });
});

describe("blow patterns", () => {
  // The boss at the origin keeps the edges exact.
  const hits = (pattern: BossPattern, dx: number, dy: number) => attackHits(pattern, 0, 0, 7, 0, dx, dy);

  it.each<[string, number, number, Record<Exclude<BossPattern, "rain">, boolean>]>([
    ["the boss's own tile", 0, 0, { ring: true, far: false, cross: true, saltire: true }],
    ["3.4 away", 3.4, 0, { ring: true, far: true, cross: true, saltire: false }],
    ["just past 3.4", 3.41, 0, { ring: false, far: true, cross: true, saltire: false }],
    ["2.6 away", 0, 2.6, { ring: true, far: false, cross: true, saltire: false }],
    ["1 off the cross", 1, 5, { ring: false, far: true, cross: true, saltire: false }],
    ["just off the cross", 1.01, 5, { ring: false, far: true, cross: false, saltire: false }],
    ["within 1.2 of the diagonal", 3, 1.81, { ring: false, far: true, cross: false, saltire: true }],
    ["beyond 1.2 of the diagonal", 3, 1.79, { ring: false, far: true, cross: false, saltire: false }],
  ])("at %s", (_, dx, dy, expected) => {
    for (const pattern of ["ring", "far", "cross", "saltire"] as const) {
      expect(hits(pattern, dx, dy), pattern).toBe(expected[pattern]);
    }
  });

  it("rains on seven seeded spots, within 1.6 of each", () => {
    const spots = rainSpots(10, 10, 7, 3);
    expect(spots).toHaveLength(7);
    for (const spot of spots) {
      const distance = Math.hypot(spot.x - 10, spot.y - 10);
      expect(distance).toBeGreaterThanOrEqual(1.5);
      expect(distance).toBeLessThan(7);
      expect(attackHits("rain", 10, 10, 7, 3, spot.x + 1.59, spot.y)).toBe(true);
    }
    // Beats draw different spots.
    expect(rainSpots(10, 10, 7, 4)).not.toEqual(spots);
  });

  it("previews at most 18 hit, standable tiles, lowest order first, every fourth big, landing around the blow", () => {
    const tiles = [...Array(14 * 14).keys()].map((i) => ({ x: i % 14, y: Math.floor(i / 14) }));
    const standable = tiles.filter((tile) => tile.x !== 7);
    const boss = { x: 7, y: 7, seed: 4242 };
    const marks = meteorTiles(["cross"], boss, 5, standable);
    expect(marks).toHaveLength(18);
    expect(marks.every((m) => m.x !== 7 && attackHits("cross", 7, 7, 4242, 5, m.x, m.y))).toBe(true);
    expect(marks.map((m) => m.order)).toEqual(marks.map((m) => m.order).sort((a, b) => a - b));
    expect(marks[0].order).toBe(seededUnit(4242, 5000 + 5 * 977 + marks[0].x * 31 + marks[0].y));
    expect(marks.map((m) => m.big)).toEqual(marks.map((_, i) => i % 4 === 0));
    for (const mark of marks) {
      const landsAt = meteorLandsAt(10_000, mark.order);
      expect(landsAt).toBeGreaterThanOrEqual(10_000 - 70);
      expect(landsAt).toBeLessThan(10_000 + 190);
    }
    expect(meteorTiles(["ring"], boss, 5, [{ x: 0, y: 0 }])).toEqual([]);
  });
});

describe("specials", () => {
  const seed = 31337;
  const a0 = seededUnit(seed, 800) * 2 * Math.PI;
  const turn = seededUnit(seed, 900) < 0.5 ? 1 : -1;

  it.each<[number, { live: boolean; leg: number; warn?: number; swept?: number; remaining?: number }]>([
    [0, { live: false, leg: 0, warn: 0, swept: 0, remaining: deg(150) }],
    [600, { live: false, leg: 0, warn: 0.5 }],
    [1200, { live: true, leg: 1, warn: 1, swept: 0 }],
    [2400, { live: true, leg: 1, swept: deg(75) }],
    [3600, { live: true, leg: 1, swept: deg(150), remaining: -deg(250) }],
    [3900, { live: true, leg: 2, swept: deg(150), remaining: -deg(250) }],
    [5300, { live: true, leg: 2, swept: deg(150 - 125), remaining: -deg(125) }],
  ])("sweeps the beam at %s ms", (into, expected) => {
    const beam = beamAt(seed, 0, into, false)!;
    const { swept, remaining, ...rest } = expected;
    expect(beam).toMatchObject(rest);
    if (swept !== undefined) expect(beam.swept).toBeCloseTo(swept, 9);
    if (remaining !== undefined) expect(beam.remaining).toBeCloseTo(remaining, 9);
    expect(beam.angles).toHaveLength(1);
    expect(beam.angles[0]).toBeCloseTo(a0 + turn * beam.swept, 9);
  });

  it("ends the beam at 6,700 ms and doubles it when enraged", () => {
    expect(beamAt(seed, 0, 6700, false)).toBeNull();
    expect(beamAt(seed, 0, 6699, false)).not.toBeNull();
    const enraged = beamAt(seed, 0, 2400, true)!;
    expect(enraged.swept).toBeCloseTo(deg(50), 9);
    expect(enraged.angles[1] - enraged.angles[0]).toBeCloseTo(Math.PI, 9);
  });

  it("hits along the beam from 0.9 out and within 0.5 across", () => {
    expect(beamHits(5, 5, 0, 5.9, 5)).toBe(true);
    expect(beamHits(5, 5, 0, 5.89, 5)).toBe(false);
    expect(beamHits(5, 5, 0, 12, 5.5)).toBe(true);
    expect(beamHits(5, 5, 0, 12, 5.51)).toBe(false);
    expect(beamHits(5, 5, 0, 3, 5)).toBe(false);
    expect(beamHits(5, 5, Math.PI / 2, 5, 8)).toBe(true);
    expect(beamEnd(5, 5, 0, 14, 14)).toBeCloseTo(8.65, 9);
  });

  it("turns each ring's gap from the one before by its seeded step", () => {
    for (const [enraged, count, base, spread] of [
      [false, 3, 40, 50],
      [true, 4, 30, 35],
    ] as const) {
      const { gaps, halfWidth } = pulseRings(seed, 2, 0, enraged);
      expect(gaps).toHaveLength(count);
      expect(halfWidth).toBeCloseTo(deg(enraged ? 30 : 38), 12);
      expect(gaps[0]).toBe(seededUnit(seed, 1102) * 2 * Math.PI);
      for (let k = 1; k < count; k++) {
        const sign = seededUnit(seed, 1200 + 16 + k) < 0.5 ? 1 : -1;
        expect(gaps[k] - gaps[k - 1]).toBeCloseTo(
          sign * deg(base + seededUnit(seed, 1300 + 16 + k) * spread),
          12,
        );
      }
    }
  });

  it("charges a ring for 600 ms, grows it by 5 tiles a second and drops it beyond 13", () => {
    const at = (into: number) => pulseRings(seed, 0, into, false).rings;
    expect(at(0)).toMatchObject([{ index: 0, live: false, charge: 0, radius: 1.2 }]);
    expect(at(600)).toMatchObject([{ index: 0, live: true, radius: 1.2 }]);
    expect(at(1800)[0].radius).toBeCloseTo(7.2, 9);
    expect(at(1800)).toHaveLength(2);
    expect(at(2960)[0]).toMatchObject({ index: 0 });
    expect(at(2961)[0].index).toBe(1);
    expect(pulseRings(seed, 0, 1849, true).rings.map((ring) => ring.index)).toEqual([0, 1]);
    expect(pulseRings(seed, 0, 2500, true).rings.map((ring) => ring.index)).toEqual([0, 1, 2]);
  });

  it("leaves a ring's gap safe across the 0/2π wrap", () => {
    const halfWidth = deg(38);
    const ring = { gap: deg(350), radius: 4, live: true };
    const onRing = (angle: number) => [10 + Math.cos(deg(angle)) * 4, 10 + Math.sin(deg(angle)) * 4] as const;
    expect(ringHits(ring, halfWidth, 10, 10, ...onRing(20))).toBe(false);
    expect(ringHits(ring, halfWidth, 10, 10, ...onRing(-40))).toBe(false);
    expect(ringHits(ring, halfWidth, 10, 10, ...onRing(30))).toBe(true);
    expect(ringHits(ring, halfWidth, 10, 10, ...onRing(180))).toBe(true);
    expect(ringHits({ ...ring, live: false }, halfWidth, 10, 10, ...onRing(180))).toBe(false);
    expect(ringHits(ring, halfWidth, 10, 10, 10 + 4.46, 10 + 0)).toBe(false);
    expect(angleBetween(deg(359), deg(1))).toBeCloseTo(deg(2), 12);
  });

  it.each([
    [499, false, 0],
    [500, false, 1],
    [1400, false, 2],
    [6799, false, 6],
    [6799, true, 8],
    [1150, true, 2],
  ])("calls %s ms into a hunt (enraged %s) %s hunts", (into, enraged, count) => {
    expect(huntCount(into, enraged)).toBe(count);
  });
});

describe("swings and summons", () => {
  const foe = (id: string, x: number, y: number, reach = 0) => ({ id, at: { x, y }, reach });

  it("lands a swing on foes in reach and not behind the cat", () => {
    const foes = [
      foe("own point", 0, 0),
      foe("front", 1.7, 0),
      foe("too far", 1.71, 0),
      foe("beside", 0, 1.5),
      foe("just behind", -0.29, 0),
      foe("behind", -0.31, 0),
      foe("big boss", 2.7, 0, 1.1),
    ];
    expect(swingLands({ x: 0, y: 0 }, "se", foes).map((f) => f.id)).toEqual([
      "own point",
      "front",
      "beside",
      "just behind",
      "big boss",
    ]);
    expect(swingLands({ x: 0, y: 0 }, "nw", foes).map((f) => f.id)).toEqual([
      "own point",
      "beside",
      "just behind",
      "behind",
    ]);
  });

  it("draws the same minions from the same seed", () => {
    const units = summonMinions("necromancer", 123456).map((m) => m.unit);
    expect(units).toEqual(
      [0, 1, 2, 3, 4].map((m) => {
        const u = seededUnit(123456, 10 + m);
        return u < 0.4 ? "mage" : u < 0.78 ? "blade" : "giant";
      }),
    );
    expect(summonMinions("necromancer", 123456)).toEqual(summonMinions("necromancer", 123456));
  });

  it("keeps at most two giants, further out, and puts soldiers on their circle", () => {
    let sawThird = false;
    for (const seed of seeds) {
      const minions = summonMinions("necromancer", seed);
      const raw = [0, 1, 2, 3, 4].filter((m) => seededUnit(seed, 10 + m) >= 0.78).length;
      sawThird ||= raw > 2;
      expect(minions.filter((m) => m.unit === "giant").length).toBe(Math.min(raw, 2));
      for (const m of minions) expect(Math.hypot(m.ox, m.oy)).toBeCloseTo(m.unit === "giant" ? 1.8 : 1.45, 9);
    }
    expect(sawThird).toBe(true);
    const soldiers = summonMinions("soldier", 9);
    expect(soldiers.map((m) => m.unit)).toEqual(["soldier", "soldier", "soldier", "soldier"]);
    expect(Math.atan2(soldiers[0].oy, soldiers[0].ox)).toBeCloseTo(
      angleWrap(seededUnit(9, 0) * 2 * Math.PI),
      9,
    );
    for (const m of soldiers) expect(Math.hypot(m.ox, m.oy)).toBeCloseTo(1.3, 9);
  });

  it("shortens a minion's offset where the full one does not fit", () => {
    const owner = { x: 5, y: 5 };
    const plan = { ox: 2, oy: 0 };
    expect(minionSpot(owner, plan, () => true)).toEqual({ x: 7, y: 5 });
    expect(minionSpot(owner, plan, (at) => at.x < 6.5)).toEqual({ x: 6.2, y: 5 });
    expect(minionSpot(owner, plan, (at) => at.x < 6)).toEqual({ x: 5.6, y: 5 });
    expect(minionSpot(owner, plan, () => false)).toEqual(owner);
  });
});

const angleWrap = (angle: number) => (angle > Math.PI ? angle - 2 * Math.PI : angle);
