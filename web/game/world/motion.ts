// How cats move in a room, as plain functions over positions in tiles: walking along a path, gliding after a remote
// cat's reports, facing, and the body a steered cat collides with. No DOM and no clock of their own.
import type { Tile } from "../core/catalogues.ts";
import type { RoomItem } from "../core/records.ts";
import type { RoomGrid } from "../core/rules.ts";

export type Facing = "se" | "sw" | "ne" | "nw";

/** Tiles per second. */
export const WALK_SPEED = 3.4;
/** Half the side of a cat's body, for collisions. */
export const BODY_HALF = 0.3;
/** A glide target this far away, or nearer than one step, is taken at once. */
export const GLIDE_JUMP = 5;

/** Facing while walking: the larger remaining difference decides; unchanged when there is none. */
export function facingAlongPath(dx: number, dy: number, current: Facing): Facing {
  if (dx === 0 && dy === 0) return current;
  if (Math.abs(dx) >= Math.abs(dy)) return dx > 0 ? "se" : "nw";
  return dy > 0 ? "sw" : "ne";
}

/** Facing from a free direction, which keeps the current facing on near diagonals. */
export function facingFromDirection(dx: number, dy: number, current: Facing): Facing {
  if (Math.abs(Math.abs(dx) - Math.abs(dy)) < 0.15) {
    if (dx > 0 && dy < 0) return "se";
    if (dx < 0 && dy > 0) return "sw";
    if (dx > 0 && dy > 0) return current === "sw" ? "sw" : "se";
    return current === "ne" ? "ne" : "nw";
  }
  return facingAlongPath(dx, dy, current);
}

export interface Mover {
  x: number;
  y: number;
  path: Tile[];
  facing: Facing;
}

/** Spends 3.4 × dt tiles along the path, snapping onto each tile reached. Answers whether the cat moved. */
export function stepAlongPath(cat: Mover, dt: number): boolean {
  let budget = WALK_SPEED * dt;
  let moved = false;
  while (budget > 0 && cat.path.length > 0) {
    const next = cat.path[0];
    const dx = next.x - cat.x;
    const dy = next.y - cat.y;
    cat.facing = facingAlongPath(dx, dy, cat.facing);
    const distance = Math.abs(dx) + Math.abs(dy);
    if (distance <= budget) {
      cat.x = next.x;
      cat.y = next.y;
      cat.path.shift();
      budget -= distance;
      moved = true;
      continue;
    }
    // straight moves: the larger axis first, as the tiles of a path are neighbours
    const along = Math.abs(dx) >= Math.abs(dy) ? "x" : "y";
    const d = along === "x" ? dx : dy;
    const step = Math.min(Math.abs(d), budget) * Math.sign(d);
    if (along === "x") cat.x += step;
    else cat.y += step;
    budget -= Math.abs(step);
    moved = true;
  }
  return moved;
}

/** The speed of a glide toward a target at that distance: up to three times the walking speed. */
export const glideSpeed = (distance: number): number =>
  WALK_SPEED * Math.min(3, Math.max(1, distance / 0.34));

/**
 * One update of a glide. Answers "done" when the cat reached (or jumped to) the target, "moving" otherwise; the
 * direction of the step is given for the facing.
 */
export function stepGlide(
  cat: { x: number; y: number },
  target: { x: number; y: number },
  dt: number,
): { done: boolean; dx: number; dy: number; distance: number } {
  const dx = target.x - cat.x;
  const dy = target.y - cat.y;
  const distance = Math.hypot(dx, dy);
  const step = glideSpeed(distance) * dt;
  if (distance > GLIDE_JUMP || distance <= step) {
    cat.x = target.x;
    cat.y = target.y;
    return { done: true, dx, dy, distance };
  }
  cat.x += (dx / distance) * step;
  cat.y += (dy / distance) * step;
  return { done: false, dx, dy, distance };
}

/** The distinct tiles under a body at (x, y): one to four. */
export function bodyTiles(x: number, y: number): Tile[] {
  const tiles: Tile[] = [];
  for (const ty of [Math.round(y - BODY_HALF), Math.round(y + BODY_HALF)])
    for (const tx of [Math.round(x - BODY_HALF), Math.round(x + BODY_HALF)])
      if (!tiles.some((t) => t.x === tx && t.y === ty)) tiles.push({ x: tx, y: ty });
  return tiles;
}

/** A steered move from one body position to another: every new tile is under the old body or is open. */
export function moveAllowed(
  from: { x: number; y: number },
  to: { x: number; y: number },
  open: (x: number, y: number) => boolean,
): boolean {
  const before = bodyTiles(from.x, from.y);
  return bodyTiles(to.x, to.y).every(
    (tile) => before.some((b) => b.x === tile.x && b.y === tile.y) || open(tile.x, tile.y),
  );
}

/** Rounded to hundredths, as position reports travel. */
export const hundredths = (value: number): number => Math.round(value * 100) / 100;

/** The free tile beside a piece (no seat) that is the shortest walk from a tile, the first in order on a tie. */
export function besideTile(grid: RoomGrid, from: Tile, piece: Pick<RoomItem, "x" | "y">): Tile | null {
  let best: Tile | null = null;
  let bestLength = Infinity;
  for (const [dx, dy] of [
    [0, 1],
    [1, 0],
    [-1, 0],
    [0, -1],
  ]) {
    const x = piece.x + dx;
    const y = piece.y + dy;
    if (!grid.canStandOn(x, y) || grid.seatAt(x, y)) continue;
    const path = grid.path(from, { x, y });
    if (path && path.length < bestLength) {
      best = { x, y };
      bestLength = path.length;
    }
  }
  return best;
}
