import { describe, expect, it } from "vitest";
import { asContext, RecordingContext } from "./testing/recording-context.ts";
import {
  dailyWeather,
  dayTint,
  drawDayTint,
  drawLightning,
  drawWeather,
  hourOfDay,
  weatherDraw,
} from "./sky.ts";

// This suite runs under two machine zones; every instant below is written in UTC and read in São Paulo (UTC−3).
const at = (iso: string) => Date.parse(iso);

describe("day tint", () => {
  it("is halfway between 6:30 and 8:00 at 07:15 in São Paulo", () => {
    const now = at("2026-12-06T10:15:00Z");
    expect(hourOfDay(now)).toBe(7.25);
    const tint = dayTint(7.25);
    expect(tint.rgb).toEqual([176, 139, 129]);
    expect(tint.a).toBeCloseTo(0.13, 10);
    const ctx = new RecordingContext();
    drawDayTint(asContext(ctx), 640, 360, now);
    expect(ctx.of("fillRect").map((call) => [call.fillStyle, ...call.args])).toEqual([
      ["rgba(176, 139, 129, 0.130)", 0, 0, 640, 360],
    ]);
  });

  it.each([
    ["10:00", "2026-12-06T13:00:00Z"],
    ["13:37", "2026-12-06T16:37:00Z"],
    ["16:00", "2026-12-06T19:00:00Z"],
  ])("draws no tint at %s", (_time, iso) => {
    const ctx = new RecordingContext();
    drawDayTint(asContext(ctx), 10, 10, at(iso));
    expect(ctx.calls).toEqual([]);
  });

  it.each([
    [0, [24, 28, 60], 0.32],
    [3, [24, 28, 60], 0.32],
    [19, [148, 103, 97], 0.22],
    [23.5, [24, 28, 60], 0.32],
  ] as const)("at %s h is %j at %s", (hour, rgb, a) => {
    expect(dayTint(hour).rgb).toEqual(rgb);
    expect(dayTint(hour).a).toBeCloseTo(a, 10);
  });
});

describe("daily weather", () => {
  it.each([
    ["2026-12-03", 0.913, "fog"],
    ["2026-12-05", 0.443, "clear"],
    ["2026-12-06", 0.9994, "rain"],
    ["2026-12-25", 0.349, "clear"],
  ] as const)("on %s draws %s: %s", (date, draw, weather) => {
    expect(weatherDraw(date)).toBeCloseTo(draw, 3);
    expect(dailyWeather(at(`${date}T15:00:00Z`))).toBe(weather);
  });

  it("changes at midnight in São Paulo, whatever the machine's zone", () => {
    expect(dailyWeather(at("2026-12-06T02:59:00Z"))).toBe("clear"); // still the 5th
    expect(dailyWeather(at("2026-12-06T03:00:00Z"))).toBe("rain");
  });
});

describe("weather layer", () => {
  it("strokes 70 rain streaks in one path, each 9 px down and 2 px left", () => {
    const ctx = new RecordingContext();
    drawWeather(asContext(ctx), 640, 360, "rain", 12_345);
    expect(ctx.of("beginPath")).toHaveLength(1);
    expect(ctx.of("stroke")).toHaveLength(1);
    expect(ctx.of("stroke")[0].strokeStyle).toBe("rgba(178,204,234,0.55)");
    const moves = ctx.of("moveTo").map((call) => call.args as number[]);
    const lines = ctx.of("lineTo").map((call) => call.args as number[]);
    expect(moves).toHaveLength(70);
    lines.forEach(([x, y], i) => expect([x - moves[i][0], y - moves[i][1]]).toEqual([-2, 9]));
    // the first streak: h = 0, so column 0, speed 0.55 and phase 12.345 × 0.55 mod 1
    const phase = (12.345 * 0.55) % 1;
    expect(moves[0][0]).toBeCloseTo((phase % 0.1) * 8 - 4, 9);
    expect(moves[0][1]).toBeCloseTo(phase * 384 - 12, 9);
  });

  it("veils fog and lets two bands drift, one above the canvas when its centre is negative", () => {
    const ctx = new RecordingContext();
    const t = 26 * 210 * (Math.PI * 1.5); // sin = −1: the first band's centre is (0.28 − 1) mod 1 = −0.72
    drawWeather(asContext(ctx), 100, 200, "fog", t);
    const fills = ctx.of("fillRect");
    expect(fills[0].fillStyle).toBe("rgba(212,222,234,0.34)");
    expect(fills[0].args).toEqual([0, 0, 100, 200]);
    expect(fills[1].args[1]).toBeCloseTo(-0.72 * 200 - 30, 6);
    expect(fills).toHaveLength(3);
  });

  it("draws nothing for clear and thunder", () => {
    for (const weather of ["clear", "thunder"] as const) {
      const ctx = new RecordingContext();
      drawWeather(asContext(ctx), 10, 10, weather, 1000);
      expect(ctx.calls).toEqual([]);
    }
  });

  it("flashes on the first 55 ms of every 90 ms for 240 ms, brighter before 120 ms", () => {
    const flashes = [0, 54, 55, 89, 90, 130, 180, 234, 239, 240].map((since) => {
      const ctx = new RecordingContext();
      const running = drawLightning(asContext(ctx), 10, 10, 1000, 1000 + since);
      return [since, running, ctx.of("fillRect")[0]?.fillStyle ?? null];
    });
    expect(flashes).toEqual([
      [0, true, "rgba(240,244,255,0.55)"],
      [54, true, "rgba(240,244,255,0.55)"],
      [55, true, null],
      [89, true, null],
      [90, true, "rgba(240,244,255,0.55)"],
      [130, true, "rgba(240,244,255,0.3)"],
      [180, true, "rgba(240,244,255,0.3)"],
      [234, true, "rgba(240,244,255,0.3)"],
      [239, true, null],
      [240, false, null],
    ]);
  });
});
