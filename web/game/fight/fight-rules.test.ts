import { describe, expect, it } from "vitest";
import {
  digitPixels,
  healthFill,
  monsterFrame,
  numberRise,
  Shake,
  sparkAt,
  sparkLands,
  type Spark,
} from "./fight-rules.ts";

describe("screen shake", () => {
  it.each([
    // running: power 3 over 400 ms, asked at 300 ms in: 0.75 left
    { name: "a weaker new shake leaves the running one", power: 0.5, kept: true },
    { name: "a stronger new shake replaces it", power: 1, kept: false },
  ])("$name", ({ power, kept }) => {
    const shake = new Shake();
    shake.shake(3, 400, 0);
    shake.shake(power, 1000, 300);
    expect(shake.power).toBe(kept ? 3 : power);
    expect(shake.until).toBe(kept ? 400 : 1300);
  });

  it("offsets by whole pixels within the remaining strength, and never under reduced motion", () => {
    const shake = new Shake();
    shake.shake(5, 420, 0);
    const extreme = [0, 0.999];
    let i = 0;
    const random = () => extreme[i++ % 2]!;
    expect(shake.offset(0, random, false)).toEqual({ x: -5, y: 5 });
    const later = shake.offset(210, random, false);
    expect(Math.abs(later.x)).toBeLessThanOrEqual(3);
    expect(Number.isInteger(later.x) && Number.isInteger(later.y)).toBe(true);
    expect(shake.offset(0, random, true)).toEqual({ x: 0, y: 0 });
    expect(shake.offset(420, random, false)).toEqual({ x: 0, y: 0 });
  });
});

describe("sparks", () => {
  const spark: Spark = { x: 10, y: 20, z: 0, vx: 30, vy: 0, vz: 130, born: 0, color: "#fff", size: 1 };

  it("thrown up at 130 px/s from the floor lands after 1 s and lies 420 ms", () => {
    expect(sparkLands(spark)).toBeCloseTo(1, 10);
    const mid = sparkAt(spark, 500)!;
    expect(mid.flying).toBe(true);
    // 130 × 0.5 − 130 × 0.25 = 32.5 px up
    expect(mid.y).toBeCloseTo(20 - 32.5, 6);
    const landed = sparkAt(spark, 1000)!;
    expect(landed).toMatchObject({ flying: false, x: 40, y: 20, alpha: 0.85 });
    const fading = sparkAt(spark, 1210)!;
    expect(fading.flying).toBe(false);
    expect(!fading.flying && fading.alpha).toBeCloseTo(0.425, 6);
    expect(sparkAt(spark, 1419)).not.toBeNull();
    expect(sparkAt(spark, 1420)).toBeNull();
  });

  it("falls from a height with no upward speed", () => {
    expect(sparkLands({ z: 130, vz: 0 })).toBeCloseTo(1, 10);
  });
});

describe("damage numbers", () => {
  it("draws 105 as three 3 × 5 digits, 4 px apart, centred", () => {
    const pixels = digitPixels(105);
    const xs = pixels.map((p) => p.x);
    expect(Math.min(...xs)).toBe(-5);
    expect(Math.max(...xs)).toBe(5);
    // the 1 (2, 6, 2, 2, 7), the 0 (7, 5, 5, 5, 7) and the 5 (7, 4, 7, 1, 7)
    expect(pixels.filter((p) => p.x >= -5 && p.x <= -3)).toHaveLength(1 + 2 + 1 + 1 + 3);
    expect(pixels.filter((p) => p.x >= -1 && p.x <= 1)).toHaveLength(3 + 2 + 2 + 2 + 3);
    expect(pixels.filter((p) => p.x >= 3 && p.x <= 5)).toHaveLength(3 + 1 + 3 + 1 + 3);
    expect(pixels.some((p) => p.x === -2 || p.x === 2)).toBe(false);
  });

  it("rises 14 px over its life and fades after 60 %", () => {
    expect(numberRise(0)).toEqual({ rise: 0, alpha: 1 });
    expect(numberRise(0.6).alpha).toBe(1);
    expect(numberRise(0.8).alpha).toBeCloseTo(0.5, 6);
    expect(numberRise(1).rise).toBe(14);
  });
});

describe("monster frames", () => {
  it.each([
    { name: "slime in mid-hop is stretched", age: 300, lift: 0.5, frame: 2 },
    { name: "slime just landed is squashed", age: 560, lift: 0, frame: 1 },
    { name: "slime squashed for 150 ms only", age: 1100 + 700, lift: 0, frame: 0 },
    { name: "slime resting alternates 0 and 3", age: 1100 + 430, lift: 0, frame: 3 },
    { name: "slime barely lifted is not stretched", age: 100, lift: 0.15, frame: 0 },
  ])("$name", ({ age, lift, frame }) => {
    expect(monsterFrame("slime", age, lift)).toBe(frame);
  });

  it("steps zombies every 270 ms and skeletons every 150 ms", () => {
    expect([0, 270, 540, 810, 1080].map((a) => monsterFrame("zombie", a, 0))).toEqual([0, 1, 2, 3, 0]);
    expect([0, 150, 300, 450, 600].map((a) => monsterFrame("skeleton", a, 0))).toEqual([0, 1, 2, 3, 0]);
  });
});

describe("health bars", () => {
  it.each([
    { life: 60, max: 60, width: 16, color: "#5fd08a" },
    { life: 31, max: 60, width: 8, color: "#5fd08a" },
    { life: 30, max: 60, width: 8, color: "#f2cf4a" },
    { life: 16, max: 60, width: 4, color: "#f2cf4a" },
    { life: 15, max: 60, width: 4, color: "#e5484d" },
    { life: 1, max: 1800, width: 1, color: "#e5484d" },
    { life: 0, max: 60, width: 0, color: "#e5484d" },
  ])("$life of $max fills $width px in $color", ({ life, max, width, color }) => {
    expect(healthFill(life, max)).toEqual({ width, color });
  });
});
