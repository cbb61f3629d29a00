// What falls from the boss's blows and hunts: meteors with their shadows, the hunt's closing rings, and the quake
// rings where they land.
import type { HuntMark, Meteor } from "../../core/fight.ts";
import { clamp01 } from "../fight-rules.ts";
import { FIRE } from "./palette.ts";
import { fillDisc } from "./shapes.ts";
import { centre, TAU, type FightScene } from "./scene.ts";

/** How long a meteor is seen falling before it lands. */
export const METEOR_FALL_MS = 460;
export const QUAKE_MS = 420;
const METEOR_HEIGHT = 190;

export interface FallingMeteor {
  x: number;
  y: number;
  landAt: number;
  big: boolean;
}

export interface Quake {
  x: number;
  y: number;
  born: number;
  reach: number;
}

/** The meteors in the air now: the blows' own, and a big one over each hunt about to land. */
export function fallingMeteors(
  meteors: readonly Meteor[],
  hunts: readonly HuntMark[],
  now: number,
): FallingMeteor[] {
  const list: FallingMeteor[] = [];
  for (const m of meteors) if (now < m.landAt && m.landAt - now <= METEOR_FALL_MS) list.push(m);
  for (const h of hunts)
    if (now < h.landAt && h.landAt - now <= METEOR_FALL_MS)
      list.push({ x: h.x, y: h.y, landAt: h.landAt, big: true });
  return list;
}

/** A falling meteor's shadow on the floor, glowing as it nears. */
export function drawMeteorShadow(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  meteor: FallingMeteor,
): void {
  const now = scene.now;
  const f = clamp01(1 - (meteor.landAt - now) / METEOR_FALL_MS);
  const c = centre(scene, meteor);
  const half = Math.round((meteor.big ? 6 : 4) * f) + 1;
  ctx.globalAlpha = 0.5;
  ctx.fillStyle = "#000000";
  ctx.fillRect(Math.round(c.x) - half, Math.round(c.y), 2 * half, 1);
  if (f > 0.6) {
    ctx.globalAlpha = 0.3 + 0.5 * (f - 0.6);
    ctx.fillStyle = "#ff7a3c";
    ctx.fillRect(Math.round(c.x) - half - 1, Math.round(c.y) - 1, 2 * half + 2, 3);
  }
  ctx.globalAlpha = 1;
}

/** A falling meteor: a fiery head with its tail, coming down at a slant. */
export function drawMeteor(ctx: CanvasRenderingContext2D, scene: FightScene, meteor: FallingMeteor): void {
  const now = scene.now;
  const f = clamp01(1 - (meteor.landAt - now) / METEOR_FALL_MS);
  const c = centre(scene, meteor);
  const fall = METEOR_HEIGHT * (1 - f * f);
  const hx = Math.round(c.x + 0.42 * fall);
  const hy = Math.round(c.y - fall);
  const radius = meteor.big ? 5 : 3;
  // the tail, shrinking away from the head
  for (let i = 15; i >= 0; i--) {
    const back = (i + 1) * 3;
    const size = Math.max(1, Math.round(radius * (1 - i / 16)));
    const jitter = i > 10 ? (Math.floor(now / 50 + i) % 3) - 1 : 0;
    ctx.fillStyle = FIRE[Math.min(7, Math.floor(i / 2))]!;
    ctx.globalAlpha = 1 - i / 20;
    ctx.fillRect(Math.round(hx + 0.42 * back) + jitter, Math.round(hy - back), size, size);
  }
  ctx.globalAlpha = 0.3;
  ctx.fillStyle = "#ff7a3c";
  ctx.fillRect(hx - radius * 2, hy - radius * 2, radius * 4, radius * 4);
  ctx.globalAlpha = 1;
  fillDisc(ctx, hx, hy, radius, "#ff7a3c");
  fillDisc(ctx, hx, hy, radius - 1, "#ffd27a");
  ctx.fillStyle = "#fff3c4";
  ctx.fillRect(hx - 1, hy - 1, 2, 2);
  if (meteor.big) {
    ctx.fillStyle = "#5a2a1a";
    ctx.fillRect(hx + 2, hy + 1, 1, 1);
  }
}

/** A quake ring spreading from where something landed (its point is in image pixels). */
export function drawQuake(ctx: CanvasRenderingContext2D, scene: FightScene, quake: Quake): void {
  const now = scene.now;
  const f = clamp01((now - quake.born) / QUAKE_MS);
  const radius = (quake.reach / 2) * (1 - (1 - f) ** 2);
  const count = Math.max(16, Math.round(2.2 * radius));
  ctx.fillStyle = f < 0.3 ? "#fff3c4" : "#ffb347";
  ctx.globalAlpha = 1 - f;
  const w = f < 0.5 ? 2 : 1;
  for (let i = 0; i < count; i++) {
    const a = (i / count) * TAU;
    ctx.fillRect(
      Math.round(quake.x + Math.cos(a) * radius),
      Math.round(quake.y + Math.sin(a) * radius * 0.5),
      w,
      1,
    );
  }
  ctx.globalAlpha = 1;
}

/** A hunt's mark around the cat it hunts, with its four dots closing in until it lands. */
export function drawHunt(ctx: CanvasRenderingContext2D, scene: FightScene, hunt: HuntMark): void {
  const now = scene.now;
  if (hunt.done) return;
  const c = centre(scene, hunt);
  const rx = hunt.reach * 16;
  const ry = hunt.reach * 8;
  const turn = now / 600;
  ctx.globalAlpha = hunt.mine ? 0.95 : 0.5;
  for (let i = 0; i < 32; i++) {
    const a = turn + (i / 32) * TAU;
    ctx.fillStyle = i % 2 === 0 ? "#e5484d" : "#ff9a9a";
    ctx.fillRect(Math.round(c.x + Math.cos(a) * rx), Math.round(c.y + Math.sin(a) * ry), 1, 1);
  }
  const left = clamp01((hunt.landAt - now) / (hunt.landAt - hunt.born));
  ctx.fillStyle = "#ffd27a";
  for (let i = 0; i < 4; i++) {
    const a = -turn + (i / 4) * TAU;
    ctx.fillRect(Math.round(c.x + Math.cos(a) * rx * left), Math.round(c.y + Math.sin(a) * ry * left), 2, 1);
  }
  ctx.globalAlpha = 1;
}
