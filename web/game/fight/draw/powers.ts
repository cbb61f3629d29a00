// The powers cats cast, as drawn: a sword's swing, the flying cut of a wave, the shield's dome, the shadows
// rising around a cat and a mage's bolt.
import { SHIELD_MS } from "../../core/catalogues.ts";
import { SHADOWS_MS, type Bolt, type FightCat, type Foe, type Wave } from "../../core/fight.ts";
import { clamp01, easeOutCubic } from "../fight-rules.ts";
import { styleOf, type BladeStyle } from "./palette.ts";
import { drawCrescent } from "./shapes.ts";
import { centre, DEG, facingAway, facingSide, seeded, TAU, type FightScene } from "./scene.ts";

const WAVE_RANGE = 5;
const BOLT_MS = 240;

/** A point of the swing at an angle and length, with the hand's height above the floor. */
export function bladePoint(
  scene: FightScene,
  cat: FightCat,
  angle: number,
  length: number,
): { x: number; y: number; lift: number } {
  const foot = centre(scene, cat);
  const r = facingSide(cat.facing);
  const away = facingAway(cat.facing);
  const handUp = away ? 11 : 8;
  const hx = foot.x + 5 * r;
  const hy = foot.y - handUp;
  const x = hx + Math.sin(angle * DEG) * r * length;
  const y = hy - Math.cos(angle * DEG) * length * (away ? 0.7 : 1);
  return { x, y, lift: foot.y - y };
}

/** The sword `h` of the way through its swing: the blade, its guard and grip, and the trail behind it. */
export function drawSwing(ctx: CanvasRenderingContext2D, scene: FightScene, cat: FightCat, h: number): void {
  const style = styleOf(cat);
  const s = h < 0.16 ? 0 : Math.min(1, (h - 0.16) / 0.3);
  const angle = -60 + 190 * easeOutCubic(s);
  const px = (a: number, l: number) => bladePoint(scene, cat, a, l);
  if (s > 0 && h < 0.9) {
    const fade = h <= 0.5 ? 1 : 1 - (h - 0.5) / 0.4;
    for (let behind = 0; behind <= 120 && angle - behind >= 12; behind += 2) {
      const k = 1 - behind / 120;
      const band = Math.max(1, Math.round(7 * k));
      for (let j = 0; j < band; j++) {
        const p = px(angle - behind, 14 - j);
        ctx.fillStyle = style.trail[j === 0 ? 0 : j < 3 ? 1 : 2]!;
        ctx.globalAlpha = fade * k * (j === 0 ? 1 : 0.8);
        ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
      }
    }
    ctx.globalAlpha = 1;
  }
  ctx.fillStyle = style.under;
  for (let l = 2; l <= 13; l++) {
    const p = px(angle, l);
    ctx.fillRect(Math.round(p.x) - 1, Math.round(p.y) - 1, 3, 3);
  }
  for (let l = 2; l <= 13; l++) {
    const p = px(angle, l);
    ctx.fillStyle = l === 13 ? style.tip : style.blade;
    ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
  }
  ctx.fillStyle = "#d9b24a";
  for (const off of [-44, -22, 22, 44]) {
    const p = px(angle + off, 3);
    ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
  }
  ctx.fillStyle = "#6b4630";
  for (const l of [0, 1]) {
    const p = px(angle, l);
    ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
  }
}

/** A wave's cut flying over the floor, fading at the end of its range. */
export function drawWave(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  wave: Wave,
  style: BladeStyle,
): void {
  const c = centre(scene, wave);
  ctx.globalAlpha = 0.22;
  ctx.fillStyle = "#000000";
  ctx.fillRect(Math.round(c.x) - 4, Math.round(c.y) - 1, 9, 2);
  const f = wave.flown / WAVE_RANGE;
  const fade = f <= 0.6 ? 1 : Math.max(0, 1 - (f - 0.6) / 0.4);
  const sx = (wave.dx - wave.dy) * 16;
  const sy = (wave.dx + wave.dy) * 8;
  const length = Math.hypot(sx, sy) || 1;
  drawCrescent(ctx, c.x, c.y - 9, sx / length, sy / length, 8 + (4 * wave.flown) / 5, style, fade, 1);
}

/** The golden dome of a raised shield, flickering before it ends. */
export function drawShield(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  cat: FightCat,
  raised: number,
): void {
  const now = scene.now;
  const n = (now - raised) / SHIELD_MS;
  if (n < 0 || n >= 1) return;
  const grow = easeOutCubic(Math.min(1, n / 0.08));
  const foot = centre(scene, cat);
  const cx = Math.round(foot.x);
  const cy = Math.round(foot.y) - 15;
  const rx = 15 * grow;
  const ry = 20 * grow;
  const flicker = n > 0.82 ? (Math.floor(now / 70) % 2 === 0 ? 0.35 : 0.9) : 1;
  ctx.globalAlpha = 0.11 * flicker;
  ctx.fillStyle = "#ffd66b";
  for (let row = -Math.round(ry); row <= Math.round(ry); row++) {
    const half = Math.round(rx * Math.sqrt(Math.max(0, 1 - (row * row) / (ry * ry || 1))));
    ctx.fillRect(cx - half, cy + row, 2 * half + 1, 1);
  }
  const turn = Math.floor(now / 55);
  for (let i = 0; i < 72; i++) {
    const a = (i / 72) * TAU;
    const bright = (i + turn) % 12 < 2;
    ctx.fillStyle = bright ? "#fff6d6" : i % 2 === 0 ? "#ffd66b" : "#c98a1e";
    ctx.globalAlpha = (bright ? 1 : 0.6) * flicker;
    ctx.fillRect(Math.round(cx + Math.cos(a) * rx), Math.round(cy + Math.sin(a) * ry), 1, 1);
  }
  const sweep = Math.sin((now / 900) * TAU);
  ctx.globalAlpha = 0.5 * flicker;
  ctx.fillStyle = "#fff6d6";
  ctx.fillRect(Math.round(cx - rx * 0.55), Math.round(cy + sweep * ry * 0.6), 1, 7);
  ctx.globalAlpha = 1;
}

/** The shadows cast at `at` around a cat: the pool and glow behind it, or the tendrils and motes in front. */
export function drawShadows(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  cat: FightCat,
  at: number,
  front: boolean,
): void {
  const now = scene.now;
  const n = (now - at) / SHADOWS_MS;
  if (n < 0 || n >= 1) return;
  const o = 1 - clamp01((n - 0.72) / 0.28);
  const foot = centre(scene, cat);
  const cx = Math.round(foot.x);
  const cy = Math.round(foot.y);
  if (!front) {
    const grow = Math.min(1, n / 0.18);
    const rx = 17 * grow;
    const ry = 8 * grow;
    const ripple = 1.5 * Math.sin(now / 90);
    ctx.globalAlpha = 0.62 * o;
    ctx.fillStyle = "#07080f";
    for (let row = -Math.round(ry); row <= Math.round(ry); row++) {
      const half = Math.round((rx + ripple) * Math.sqrt(Math.max(0, 1 - (row * row) / (ry * ry || 1))));
      ctx.fillRect(cx - half, cy + row, 2 * half + 1, 1);
      ctx.fillStyle = "#4f8cff";
      ctx.fillRect(cx - half, cy + row, 1, 1);
      ctx.fillRect(cx + half, cy + row, 1, 1);
      ctx.fillStyle = "#07080f";
    }
    if (n < 0.22) {
      const r = 4 + 22 * (n / 0.22);
      ctx.fillStyle = "#cfe6ff";
      ctx.globalAlpha = o;
      for (let i = 0; i < 56; i++) {
        const a = (i / 56) * TAU;
        ctx.fillRect(Math.round(cx + Math.cos(a) * r), Math.round(cy + Math.sin(a) * r * 0.5), 1, 1);
      }
    }
    const pulse = 0.5 + 0.5 * Math.sin(now / 160);
    ctx.fillStyle = "#4f8cff";
    for (const [rx2, ry2, alpha] of [
      [13, 21, 0.13],
      [9, 16, 0.14],
    ] as const) {
      ctx.globalAlpha = alpha * o * (0.7 + 0.3 * pulse);
      for (let row = -ry2; row <= ry2; row++) {
        const half = Math.round(rx2 * Math.sqrt(1 - (row * row) / (ry2 * ry2)));
        ctx.fillRect(cx - half, cy - 15 + row, 2 * half + 1, 1);
      }
    }
  }
  // tendrils: those on the near half of the ellipse are drawn in front
  for (let i = 0; i < 10; i++) {
    const a = (i / 10) * TAU + (seeded(at, i) - 0.5) * 0.5;
    const near = Math.sin(a) > 0;
    if (near !== front) continue;
    const grow = clamp01((n - i * 0.015) / 0.2);
    const tall = (near ? 8 + 8 * seeded(at, i + 20) : 20 + 18 * seeded(at, i + 20)) * grow;
    const bx = cx + Math.cos(a) * 13;
    const by = cy + Math.sin(a) * 6;
    ctx.globalAlpha = o;
    for (let k = 0; k < tall; k++) {
      const bend = Math.sin(now / 200 + i + k / 6) * (k / tall) * 3;
      const x = Math.round(bx + bend);
      const y = Math.round(by - k);
      ctx.fillStyle = "#07080f";
      ctx.fillRect(x, y, 2, 1);
      ctx.fillStyle = k > tall - 2 ? "#cfe6ff" : k > tall * 0.6 ? "#4f8cff" : "#16224f";
      ctx.fillRect(x - 1, y, 1, 1);
      ctx.fillRect(x + 2, y, 1, 1);
    }
  }
  const motes = front ? 9 : 18;
  for (let i = 0; i < motes; i++) {
    const start = seeded(at, 100 + i + (front ? 50 : 0)) * 0.62;
    const life = (n - start) / 0.34;
    if (life < 0 || life >= 1) continue;
    const a = seeded(at, 200 + i) * TAU;
    ctx.globalAlpha = (1 - life) * o;
    ctx.fillStyle = i % 5 === 0 ? "#ffb65c" : life < 0.5 ? "#cfe6ff" : "#4f8cff";
    ctx.fillRect(Math.round(cx + Math.cos(a) * 12), Math.round(cy + Math.sin(a) * 5 - life * 30), 1, 1);
  }
  ctx.globalAlpha = 1;
}

/** A mage's bolt arcing to the foe it was cast at. */
export function drawBolt(ctx: CanvasRenderingContext2D, scene: FightScene, bolt: Bolt, foe: Foe): void {
  const now = scene.now;
  const f = clamp01((now - bolt.born) / BOLT_MS);
  const from = centre(scene, bolt);
  const to = centre(scene, foe.at);
  const point = (k: number) => ({
    x: from.x + 7 + (to.x - from.x - 7) * k,
    y: from.y - 26 + (to.y - 12 - from.y + 26) * k - Math.sin(Math.PI * k) * 5,
  });
  for (let i = 5; i >= 1; i--) {
    const p = point(Math.max(0, f - i * 0.04));
    ctx.globalAlpha = 1 - i / 6;
    ctx.fillStyle = i > 2 ? "#5b21b6" : "#8b5cf6";
    ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
  }
  const head = point(f);
  const hx = Math.round(head.x);
  const hy = Math.round(head.y);
  ctx.globalAlpha = 1;
  ctx.fillStyle = "#5b21b6";
  ctx.fillRect(hx - 1, hy - 1, 3, 3);
  ctx.fillStyle = "#8b5cf6";
  ctx.fillRect(hx - 1, hy, 3, 1);
  ctx.fillRect(hx, hy - 1, 1, 3);
  ctx.fillStyle = "#d8ccff";
  ctx.fillRect(hx, hy, 1, 1);
}
