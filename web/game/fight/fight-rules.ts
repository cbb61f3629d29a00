// The arithmetic of the fight's drawing, apart from any canvas: screen shake, sparks falling, the pixel digits of
// damage numbers, monster animation frames and health bars.
import type { MonsterKind } from "../core/enums.ts";

export const SPARK_GRAVITY = 260;
export const SPARK_LINGER_MS = 420;
export const NUMBER_MS = 750;
export const NUMBER_RISE = 14;
export const FOE_HURT_MS = 110;
export const FOE_RISE_MS = 420;
export const FOE_DEATH_MS = 460;
export const BOSS_RISE_MS = 1600;
export const SCREEN_HURT_MS = 320;
export const SWING_MS = 440;

/** A screen shake: a new one replaces the running one only when it is at least as strong as what is left. */
export class Shake {
  until = -Infinity;
  power = 0;
  span = 1;

  strength(now: number): number {
    if (now >= this.until) return 0;
    return (this.power * (this.until - now)) / this.span;
  }

  shake(power: number, ms: number, now: number): void {
    if (this.strength(now) > power) return;
    this.until = now + ms;
    this.power = power;
    this.span = ms;
  }

  running(now: number): boolean {
    return now < this.until;
  }

  /** The scene's offset this frame: whole pixels within ± the current strength; none under reduced motion. */
  offset(now: number, random: () => number, reducedMotion: boolean): { x: number; y: number } {
    const s = this.strength(now);
    if (reducedMotion || s <= 0) return { x: 0, y: 0 };
    const axis = () => Math.round((random() * 2 - 1) * s);
    return { x: axis(), y: axis() };
  }
}

export interface Spark {
  x: number;
  y: number;
  z: number;
  vx: number;
  vy: number;
  vz: number;
  born: number;
  color: string;
  size: number;
}

/** Seconds until a spark reaches the floor. */
export const sparkLands = (spark: Pick<Spark, "z" | "vz">): number =>
  (spark.vz + Math.sqrt(spark.vz * spark.vz + 2 * SPARK_GRAVITY * spark.z)) / SPARK_GRAVITY;

export type SparkState =
  { flying: true; x: number; y: number } | { flying: false; x: number; y: number; alpha: number } | null;

/** Where a spark is drawn at a time: flying, lying where it fell while it fades, or gone. */
export function sparkAt(spark: Spark, now: number): SparkState {
  const t = (now - spark.born) / 1000;
  const land = sparkLands(spark);
  if (t < land) {
    const height = Math.max(0, spark.z + spark.vz * t - (SPARK_GRAVITY / 2) * t * t);
    return { flying: true, x: spark.x + spark.vx * t, y: spark.y + spark.vy * t - height };
  }
  const lying = now - spark.born - land * 1000;
  if (lying >= SPARK_LINGER_MS) return null;
  return {
    flying: false,
    x: spark.x + spark.vx * land,
    y: spark.y + spark.vy * land,
    alpha: 0.85 * (1 - lying / SPARK_LINGER_MS),
  };
}

/** The 3 × 5 digit glyphs, rows top to bottom, bit 4 the left pixel. */
export const DIGITS: readonly (readonly number[])[] = [
  [7, 5, 5, 5, 7],
  [2, 6, 2, 2, 7],
  [7, 1, 7, 4, 7],
  [7, 1, 7, 1, 7],
  [5, 5, 7, 1, 1],
  [7, 4, 7, 1, 7],
  [7, 4, 7, 5, 7],
  [7, 1, 2, 2, 2],
  [7, 5, 7, 5, 7],
  [7, 5, 7, 1, 7],
];

/** The lit pixels of a number centred on x = 0, top at y = 0: 4 px per digit. */
export function digitPixels(value: number): { x: number; y: number }[] {
  const text = String(Math.max(0, Math.round(value)));
  const left = -Math.floor((text.length * 4 - 1) / 2);
  const pixels: { x: number; y: number }[] = [];
  for (let i = 0; i < text.length; i++) {
    const glyph = DIGITS[text.charCodeAt(i) - 48]!;
    for (let row = 0; row < 5; row++)
      for (let col = 0; col < 3; col++)
        if (glyph[row]! & (4 >> col)) pixels.push({ x: left + i * 4 + col, y: row });
  }
  return pixels;
}

/** A damage number's rise (px) and opacity at f = age / life. */
export function numberRise(f: number): { rise: number; alpha: number } {
  const k = Math.min(1, Math.max(0, f));
  return { rise: (1 - (1 - k) * (1 - k)) * NUMBER_RISE, alpha: k <= 0.6 ? 1 : 1 - (k - 0.6) / 0.4 };
}

/** The animation frame of a monster at an age, with its lift for the slime's hops. */
export function monsterFrame(kind: MonsterKind, age: number, lift: number): number {
  if (kind === "zombie") return Math.floor(age / 270) % 4;
  if (kind === "skeleton") return Math.floor(age / 150) % 4;
  if (lift > 0.15) return 2;
  const hop = ((age % 1100) + 1100) % 1100;
  if (hop >= 550 && hop < 700) return 1;
  return Math.floor(age / 420) % 2 === 0 ? 0 : 3;
}

/** A foe's health bar fill: at least a pixel while alive, green above half, yellow above a quarter, else red. */
export function healthFill(life: number, max: number): { width: number; color: string } {
  const share = max > 0 ? life / max : 0;
  const width = Math.max(life > 0 ? 1 : 0, Math.round(16 * share));
  const color = share > 0.5 ? "#5fd08a" : share > 0.25 ? "#f2cf4a" : "#e5484d";
  return { width, color };
}

/** The boss's frame: every 420 ms, every 110 ms during a special or late in a blow's warning. */
export const bossFrame = (age: number, fast: boolean): number => Math.floor(age / (fast ? 110 : 420)) % 4;

export const easeOutCubic = (f: number): number => 1 - (1 - f) ** 3;
export const clamp01 = (f: number): number => Math.min(1, Math.max(0, f));
