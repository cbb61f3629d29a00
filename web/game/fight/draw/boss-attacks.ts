// The boss's attacks on the floor: the tiles its coming blow hits, and its long specials (the sweeping beam and
// the rings of fire with their gap).
import { beamBackSweep, beamEnd, type BeamState, type BossBeat, type Point } from "../../core/arena.ts";
import type { BossSpecialNow, Foe } from "../../core/fight.ts";
import { stampTile, tileStamp } from "./shapes.ts";
import { angleGap, centre, TAU, type FightScene } from "./scene.ts";

/** The tiles the coming blow hits, red and brightening through the warning, pale at the blow. */
export function drawAttackMarks(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  beat: BossBeat,
  tiles: readonly Point[],
): void {
  const now = scene.now;
  const g = scene.geometry;
  const warn = beat.warn;
  ctx.globalAlpha = beat.blow ? 0.8 : markAlpha(warn, now);
  const stamp = tileStamp(beat.blow ? "#ffe7d1" : "#e5484d").canvas;
  for (const tile of tiles) stampTile(ctx, g, tile, stamp);
  ctx.globalAlpha = 1;
}

/** The attack marks' opacity: brighter, and pulsing faster, as the blow nears. */
export function markAlpha(warn: number, now: number): number {
  return 0.14 + 0.3 * warn + 0.08 * warn * (0.5 + 0.5 * Math.sin(now / (90 - 50 * warn)));
}

/** Under the actors: the beam's warning tints and line, or the rings' gap tint and the rings. */
export function drawSpecialUnder(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  special: BossSpecialNow,
): void {
  const now = scene.now;
  const g = scene.geometry;
  const { foe } = special;
  const beam = special.beam;
  if (beam) {
    const back = beamBackSweep(special.enraged);
    const ahead = beam.live ? 0.17 : 0.08 + 0.12 * beam.warn;
    const red = tileStamp("#e5484d").canvas;
    const orange = tileStamp("#ff9a3c").canvas;
    for (let y = 0; y < g.rows; y++)
      for (let x = 0; x < g.cols; x++) {
        const dx = x - foe.x;
        const dy = y - foe.y;
        if (Math.hypot(dx, dy) <= 0.9) continue;
        const tint = beamTint(beam, back, Math.atan2(dy, dx));
        if (!tint) continue;
        ctx.globalAlpha = tint === "ahead" ? ahead : 0.09;
        stampTile(ctx, g, { x, y }, tint === "ahead" ? red : orange);
      }
    if (!beam.live) {
      ctx.fillStyle = "#ffd0d0";
      ctx.globalAlpha = Math.floor(now / 160) % 2 === 0 ? 0.9 : 0.35;
      for (const angle of beam.angles) {
        const end = beamEnd(foe.x, foe.y, angle, g.cols, g.rows);
        for (let d = 0.9; d < end; d += 0.5) {
          const p = centre(scene, { x: foe.x + Math.cos(angle) * d, y: foe.y + Math.sin(angle) * d });
          ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
        }
      }
    } else {
      ctx.fillStyle = "#ff3c3c";
      ctx.globalAlpha = 0.2;
      for (const angle of beam.angles) {
        const end = beamEnd(foe.x, foe.y, angle, g.cols, g.rows);
        for (let d = 0.63; d < end; d += 0.07) {
          const p = centre(scene, { x: foe.x + Math.cos(angle) * d, y: foe.y + Math.sin(angle) * d });
          ctx.fillRect(Math.round(p.x) - 3, Math.round(p.y) - 1, 6, 3);
        }
      }
    }
    ctx.globalAlpha = 1;
  }
  const pulse = special.pulse;
  if (pulse) {
    const newest = pulse.rings.at(-1);
    if (newest) {
      ctx.fillStyle = "#8ff0c8";
      ctx.globalAlpha = 0.13;
      for (let y = 0; y < g.rows; y++)
        for (let x = 0; x < g.cols; x++) {
          const dx = x - foe.x;
          const dy = y - foe.y;
          if (Math.hypot(dx, dy) <= newest.radius) continue;
          if (angleGap(Math.atan2(dy, dx), newest.gap) <= pulse.halfWidth)
            stampTile(ctx, g, { x, y }, tileStamp("#8ff0c8").canvas);
        }
    }
    for (const ring of pulse.rings) drawRing(ctx, scene, foe, ring, pulse.halfWidth);
    ctx.globalAlpha = 1;
  }
}

function drawRing(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  foe: Foe,
  ring: { radius: number; gap: number; charge: number; live: boolean; index: number },
  halfWidth: number,
): void {
  const now = scene.now;
  const count = Math.max(28, Math.round(26 * ring.radius));
  for (let i = 0; i < count; i++) {
    const a = (i / count) * TAU;
    const p = centre(scene, { x: foe.x + Math.cos(a) * ring.radius, y: foe.y + Math.sin(a) * ring.radius });
    const x = Math.round(p.x);
    const y = Math.round(p.y);
    if (!ring.live) {
      if (i % 2 === 1) continue;
      ctx.globalAlpha = 0.25 + 0.7 * ring.charge;
      ctx.fillStyle = i % 4 === 0 ? "#ffb347" : "#e5484d";
      ctx.fillRect(x, y, 1, 1);
      continue;
    }
    if (angleGap(a, ring.gap) <= halfWidth) continue;
    const flick = 0.5 + 0.5 * Math.sin(now / 60 + i * 1.7 + ring.index);
    const tall = 6 + Math.round(5 * flick);
    ctx.globalAlpha = 0.3;
    ctx.fillStyle = "#ff7a3c";
    ctx.fillRect(x - 2, y - 3, 4, 4);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#b3261e";
    ctx.fillRect(x, y, 2, 1);
    ctx.fillStyle = "#ff7a3c";
    ctx.fillRect(x, y - tall, 1, tall);
    ctx.fillStyle = "#ffd27a";
    ctx.fillRect(x, y - Math.round(tall / 2), 1, Math.round(tall / 3));
    if (flick > 0.92) {
      ctx.fillStyle = "#fff3c4";
      ctx.fillRect(x, y - tall - 2, 1, 1);
    }
  }
  ctx.globalAlpha = 1;
}

/** Over everything: the live beam's glowing segments, rippling. */
export function drawBeam(ctx: CanvasRenderingContext2D, scene: FightScene, special: BossSpecialNow): void {
  const now = scene.now;
  const beam = special.beam;
  if (!beam?.live) return;
  const g = scene.geometry;
  const foe = special.foe;
  const ripple = Math.floor(now / 40);
  for (const angle of beam.angles) {
    const end = beamEnd(foe.x, foe.y, angle, g.cols, g.rows);
    let k = 0;
    for (let d = 0.63; d < end; d += 0.07, k++) {
      const p = centre(scene, { x: foe.x + Math.cos(angle) * d, y: foe.y + Math.sin(angle) * d });
      const wobble = (k + ripple) % 3 === 0 ? 1 : 0;
      const x = Math.round(p.x) - 2;
      const y = Math.round(p.y) - 10 - 2 - wobble;
      ctx.globalAlpha = 0.85;
      ctx.fillStyle = "#e5484d";
      ctx.fillRect(x, y, 5, 5);
      ctx.globalAlpha = 1;
      ctx.fillStyle = "#ffb347";
      ctx.fillRect(x + 1, y + 1, 3, 3);
      ctx.fillStyle = "#fff3c4";
      ctx.fillRect(x + 2, y + 2, 1, 1);
    }
  }
  ctx.globalAlpha = 1;
}

/**
 * The tint of a direction under the boss's beam: "ahead" in the arc it is still to sweep, "back" in the arc of its
 * way back (until that leg begins, when the way back is what lies ahead).
 */
export function beamTint(
  beam: Pick<BeamState, "angles" | "turn" | "remaining" | "leg">,
  back: number,
  a: number,
): "ahead" | "back" | null {
  if (beam.angles.some((b) => inArc(a, b, beam.turn * beam.remaining))) return "ahead";
  if (beam.leg === 2) return null;
  return beam.angles.some((b) => inArc(a, b + beam.turn * beam.remaining, -beam.turn * back)) ? "back" : null;
}

/** Whether angle a lies between b and b + sweep (sweep signed). */
function inArc(a: number, b: number, sweep: number): boolean {
  const d = ((((a - b) * Math.sign(sweep || 1)) % TAU) + TAU) % TAU;
  return d <= Math.abs(sweep) + 0.05;
}
