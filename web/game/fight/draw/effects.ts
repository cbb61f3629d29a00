// The fight's passing effects: summoning circles, slams and cuts of minions, sparks, damage numbers and the red
// flash of the own cat being hurt.
import type { MinionUnit, Point } from "../../core/arena.ts";
import type { Summon } from "../../core/fight.ts";
import { digitPixels, NUMBER_MS, numberRise, SCREEN_HURT_MS, sparkAt, type Spark } from "../fight-rules.ts";
import { CUT_STYLE, NECRO, SOLDIERS } from "./palette.ts";
import { drawCircle, drawCrescent } from "./shapes.ts";
import { centre, type FightScene } from "./scene.ts";

export const CUT_MS = 220;
export const SLAM_MS = 320;
const CIRCLE_MS = 900;

export interface Cut {
  x: number;
  y: number;
  born: number;
  unit: MinionUnit;
}

export interface Slam {
  x: number;
  y: number;
  born: number;
}

/** A damage number floating up from a foe. */
export interface Flying {
  x: number;
  y: number;
  value: number;
  born: number;
  color: string;
}

/** The circle spreading under a cat that has just summoned or called its summon again. */
export function drawSummonCircle(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  summon: Summon,
  owner: Point,
): void {
  const now = scene.now;
  const since = now - summon.called;
  if (since >= CIRCLE_MS) return;
  const c = centre(scene, owner);
  const f = since / CIRCLE_MS;
  const colours = summon.kind === "soldier" ? SOLDIERS : NECRO;
  drawCircle(ctx, c.x, c.y, 6 + 12 * f, 1 - f, colours, now);
}

/** A giant's slam: two circles spreading where it struck. */
export function drawSlam(ctx: CanvasRenderingContext2D, scene: FightScene, slam: Slam): void {
  const now = scene.now;
  const f = (now - slam.born) / SLAM_MS;
  const c = centre(scene, slam);
  drawCircle(ctx, c.x, c.y, 5 + 20 * f, 1 - f, NECRO, now);
  drawCircle(ctx, c.x, c.y, 3 + 12 * f, 1 - f, NECRO, now);
}

/** A minion's cut, a small crescent over the foe it struck. */
export function drawCut(ctx: CanvasRenderingContext2D, scene: FightScene, cut: Cut): void {
  const f = (scene.now - cut.born) / CUT_MS;
  const c = centre(scene, cut);
  drawCrescent(ctx, c.x, c.y - 12, 1, 0, 6, CUT_STYLE[cut.unit], 1 - f, 0.7);
}

/** The sparks in the air, and those lying on the floor as short fading streaks. */
export function drawSparks(ctx: CanvasRenderingContext2D, scene: FightScene, sparks: readonly Spark[]): void {
  for (const spark of sparks) {
    const at = sparkAt(spark, scene.now);
    if (!at) continue;
    ctx.fillStyle = spark.color;
    if (at.flying) {
      ctx.globalAlpha = 1;
      ctx.fillRect(Math.round(at.x), Math.round(at.y), spark.size, spark.size);
    } else {
      ctx.globalAlpha = at.alpha;
      ctx.fillRect(Math.round(at.x), Math.round(at.y), spark.size + 1, 1);
    }
  }
  ctx.globalAlpha = 1;
}

/** A damage number in pixel digits over a dark shadow, rising and fading. */
export function drawNumber(ctx: CanvasRenderingContext2D, scene: FightScene, n: Flying): void {
  const { rise, alpha } = numberRise((scene.now - n.born) / NUMBER_MS);
  const pixels = digitPixels(n.value);
  const x = Math.round(n.x);
  const y = Math.round(n.y - rise);
  ctx.globalAlpha = 0.85 * alpha;
  ctx.fillStyle = "#14101c";
  for (const p of pixels) ctx.fillRect(x + p.x + 1, y + p.y + 1, 1, 1);
  ctx.globalAlpha = alpha;
  ctx.fillStyle = n.color;
  for (const p of pixels) ctx.fillRect(x + p.x, y + p.y, 1, 1);
}

/** The whole canvas flushed red for a moment after the own cat was hurt at `hurtAt`. */
export function drawHurtFlash(ctx: CanvasRenderingContext2D, scene: FightScene, hurtAt: number): void {
  const t = scene.now - hurtAt;
  if (t < 0 || t >= SCREEN_HURT_MS) return;
  // the room's hooks draw in room coordinates; the flash covers the whole canvas
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.fillStyle = `rgba(229, 72, 77, ${(0.34 * (1 - t / SCREEN_HURT_MS)).toFixed(3)})`;
  ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.restore();
}
