// What lies over every room, in canvas coordinates: the tint of the hour and the weather of the day in São
// Paulo, and the lightning flash. The weather of a day comes from its date alone, so every client agrees.
import { saoPauloClock } from "../core/clock.ts";
import type { Weather } from "../core/enums.ts";
import { mulberry32 } from "../../shell/styles/snow.ts";
import { fnv1a } from "./seeded.ts";

/** Hours since midnight in São Paulo, minutes as a fraction. */
export const hourOfDay = (now: number): number => saoPauloClock(now).hour;

const tintKeys: readonly [number, [number, number, number], number][] = [
  [0, [24, 28, 60], 0.32],
  [5, [24, 28, 60], 0.32],
  [6.5, [96, 58, 88], 0.16],
  [8, [255, 220, 170], 0.1],
  [10, [255, 255, 255], 0],
  [16, [255, 255, 255], 0],
  [18, [255, 170, 110], 0.16],
  [20, [40, 36, 84], 0.28],
  [22, [24, 28, 60], 0.32],
  [24, [24, 28, 60], 0.32],
];

export interface Tint {
  rgb: [number, number, number];
  a: number;
}

export function dayTint(hour: number): Tint {
  const lower = [...tintKeys].reverse().find(([h]) => h <= hour) ?? tintKeys[0];
  const upper = tintKeys.find(([h]) => h >= hour) ?? lower;
  const span = upper[0] - lower[0];
  const f = span === 0 ? 0 : (hour - lower[0]) / span;
  const rgb = lower[1].map((c, i) => Math.round(c + (upper[1][i] - c) * f)) as [number, number, number];
  return { rgb, a: lower[2] + (upper[2] - lower[2]) * f };
}

/** The first value of the day's generator, which decides its weather. */
export const weatherDraw = (date: string): number => mulberry32(fnv1a(`weather-${date}`))();

export function dailyWeather(now: number): Exclude<Weather, "thunder"> {
  const value = weatherDraw(saoPauloClock(now).date);
  return value < 0.78 ? "clear" : value < 0.92 ? "fog" : "rain";
}

const FOG_BANDS: readonly [number, number, number][] = [
  [210, 0.28, 0.12],
  [340, 0.62, 0.1],
];

export const RAIN_STREAKS = 70;
export const LIGHTNING_MS = 240;

export function drawDayTint(ctx: CanvasRenderingContext2D, width: number, height: number, now: number): void {
  const { rgb, a } = dayTint(hourOfDay(now));
  if (a <= 0.005) return;
  ctx.fillStyle = `rgba(${rgb[0]}, ${rgb[1]}, ${rgb[2]}, ${a.toFixed(3)})`;
  ctx.fillRect(0, 0, width, height);
}

export function drawWeather(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  weather: Weather,
  t: number,
): void {
  if (weather === "fog") {
    ctx.fillStyle = "rgba(212,222,234,0.34)";
    ctx.fillRect(0, 0, width, height);
    for (const [p, w, k] of FOG_BANDS) {
      // the remainder keeps the dividend's sign: a negative centre puts the band above the canvas
      const centre = ((w + Math.sin(t / (26 * p))) % 1) * height;
      const band = ctx.createLinearGradient(0, centre - 30, 0, centre + 30);
      band.addColorStop(0, "rgba(224,232,242,0)");
      band.addColorStop(0.5, `rgba(224,232,242,${k})`);
      band.addColorStop(1, "rgba(224,232,242,0)");
      ctx.fillStyle = band;
      ctx.fillRect(0, centre - 30, width, 60);
    }
  } else if (weather === "rain") {
    ctx.strokeStyle = "rgba(178,204,234,0.55)";
    ctx.lineWidth = 1;
    ctx.beginPath();
    for (let i = 0; i < RAIN_STREAKS; i++) {
      const h = Math.imul(i, 2654435761) >>> 0;
      const column = (h % 1000) / 1000;
      const speed = 0.55 + (((h >>> 8) % 100) / 100) * 0.5;
      const phase = (((h >>> 16) % 1000) / 1000 + (t / 1000) * speed) % 1;
      const x = column * width + (phase % 0.1) * 8 - 4;
      const y = phase * (height + 24) - 12;
      ctx.moveTo(x, y);
      ctx.lineTo(x - 2, y + 9);
    }
    ctx.stroke();
  }
}

/**
 * The flash of a thunder that struck at boltAt: on the first 55 ms of every 90 ms for 240 ms, brighter in the first
 * 120. Answers whether the flash still runs (the world drops the note when it does not).
 */
export function drawLightning(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  boltAt: number,
  now: number,
): boolean {
  const since = now - boltAt;
  if (since < 0 || since >= LIGHTNING_MS) return false;
  if (since % 90 < 55) {
    ctx.fillStyle = since < 120 ? "rgba(240,244,255,0.55)" : "rgba(240,244,255,0.3)";
    ctx.fillRect(0, 0, width, height);
  }
  return true;
}

/** Tint, weather and lightning in their order, for a room frame's sky hook. */
export function drawSky(
  ctx: CanvasRenderingContext2D,
  sky: { width: number; height: number; now: number; weather: Weather; boltAt?: number | null },
): void {
  drawDayTint(ctx, sky.width, sky.height, sky.now);
  drawWeather(ctx, sky.width, sky.height, sky.weather, sky.now);
  if (sky.boltAt != null) drawLightning(ctx, sky.width, sky.height, sky.boltAt, sky.now);
}
