// What every drawing of the fight takes besides the canvas and the thing it draws: the room's tiles and the
// frame's time, with the small geometry they share.
import type { Point } from "../../core/arena.ts";
import type { SeatFacing } from "../../core/enums.ts";
import type { RoomGeometry } from "../../render/iso.ts";

export interface FightScene {
  readonly geometry: RoomGeometry;
  readonly now: number;
}

export const TAU = Math.PI * 2;
export const DEG = Math.PI / 180;

/** The image point at the middle of a tile position. */
export const centre = (scene: FightScene, at: Point): Point => scene.geometry.tileCenter(at.x, at.y);

/** +1 for a cat facing right on the screen, -1 for one facing left. */
export const facingSide = (facing: SeatFacing): number => (facing === "se" || facing === "ne" ? 1 : -1);
export const facingAway = (facing: SeatFacing): boolean => facing === "ne" || facing === "nw";

/** A repeatable number in [0, 1) for the i-th detail of an effect started at `seed`. */
export const seeded = (seed: number, i: number): number => {
  const x = Math.sin(seed * 0.001 + i * 12.9898) * 43758.5453;
  return x - Math.floor(x);
};

/** The smallest turn between two angles. */
export const angleGap = (a: number, b: number): number => {
  const d = Math.abs(((a - b) % TAU) + TAU) % TAU;
  return d > Math.PI ? TAU - d : d;
};
