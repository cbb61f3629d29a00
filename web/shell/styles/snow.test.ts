import { describe, expect, it } from "vitest";
import { SNOW_FLAKES, mulberry32, snowFlakes } from "./snow.ts";

describe("snow layout", () => {
  it("is the same on every start", () => {
    expect(snowFlakes()).toEqual(SNOW_FLAKES);
    expect(SNOW_FLAKES).toHaveLength(30);
    // pinned so a change of generator or formula shows up
    expect(SNOW_FLAKES[0]).toEqual(snowFlakes(1225)[0]);
    const random = mulberry32(1225);
    const r = Array.from({ length: 6 }, random);
    const size = 2 + r[0] * 3.5;
    const fall = 22 - size * 2 + r[1] * 8;
    expect(SNOW_FLAKES[0]).toEqual({
      x: `${(((0 + r[2] * 0.8) / 30) * 100).toFixed(2)}%`,
      s: `${size.toFixed(1)}px`,
      fall: `${fall.toFixed(1)}s`,
      sway: `${(3 + r[3] * 4).toFixed(1)}s`,
      drift: `${(6 + r[4] * 14).toFixed(0)}px`,
      delay: `${(-r[5] * fall).toFixed(1)}s`,
      o: (0.35 + (size / 5.5) * 0.45).toFixed(2),
    });
  });

  it("follows the mulberry32 generator and spreads the flakes across the width", () => {
    // the well-known first output of mulberry32 seeded with 1
    const random = mulberry32(1);
    expect(random()).toBeCloseTo(0.6270739405881613, 15);
    const xs = SNOW_FLAKES.map((flake) => parseFloat(flake.x));
    xs.forEach((x, n) => {
      expect(x).toBeGreaterThanOrEqual((n / 30) * 100);
      expect(x).toBeLessThan(((n + 0.8) / 30) * 100 + 0.01);
    });
    for (const flake of SNOW_FLAKES) {
      expect(parseFloat(flake.delay)).toBeLessThanOrEqual(0);
      expect(parseFloat(flake.s)).toBeGreaterThanOrEqual(2);
      expect(parseFloat(flake.s)).toBeLessThanOrEqual(5.5);
    }
  });
});
