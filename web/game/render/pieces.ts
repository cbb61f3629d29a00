// Which sprite a placed piece shows at an instant, how pieces of a connecting kind join, and the pixel-exact
// hit test of pieces under a room point.
import { lightKinds } from "../core/catalogues.ts";
import type { FurnitureKind } from "../core/enums.ts";
import type { RoomItem } from "../core/records.ts";
import { craftProgress } from "../core/rules.ts";
import { connects, furnitureSprite, isFlatKind, type FurnitureSpriteRecord } from "./furniture-sprite.ts";
import type { RoomGeometry } from "./iso.ts";

export const pieceAnimations: Partial<Record<FurnitureKind, { frames: number; ms: number }>> = {
  brazier: { frames: 3, ms: 150 },
  candelabra: { frames: 3, ms: 210 },
  pedestal: { frames: 4, ms: 380 },
  portal: { frames: 4, ms: 130 },
  fountain: { frames: 4, ms: 150 },
  npcbuilder: { frames: 9, ms: 380 },
  npcseller: { frames: 9, ms: 430 },
  npcguide: { frames: 9, ms: 350 },
  tree: { frames: 4, ms: 480 },
  pine: { frames: 4, ms: 540 },
  bush: { frames: 4, ms: 600 },
  palm: { frames: 4, ms: 460 },
  pool: { frames: 4, ms: 430 },
};

const lights = new Set<FurnitureKind>(lightKinds);

export type PieceLike = Pick<RoomItem, "kind" | "x" | "y" | "rot" | "job">;

export interface PieceState {
  /** The sprite frame the story forces on the piece. */
  stage?: number;
  /** For a light piece: false while switched off. */
  lit?: boolean;
}

/** The frame a piece shows at `now`: forced by the story or its light, else its animation or crafting job. */
export function pieceFrame(piece: PieceLike, now: number, state: PieceState = {}): number {
  if (state.stage !== undefined) return state.stage;
  if (lights.has(piece.kind)) {
    if (state.lit === false) return 0;
    if (piece.kind === "lamp" || piece.kind === "fireplace") return 1;
    return 1 + (Math.floor(now / pieceAnimations[piece.kind]!.ms) % 3);
  }
  const animation = pieceAnimations[piece.kind];
  if (animation) return Math.floor(now / animation.ms) % animation.frames;
  if (!piece.job) return 0;
  const progress = craftProgress(piece.job, now);
  if (piece.kind === "stove") return progress < 1 ? 1 : 2;
  return progress < 0.5 ? 1 : progress < 1 ? 2 : 3;
}

/** The frames a kind's sprite can show: its animation, its light's states, or its crafting stages. */
export function spriteFrames(kind: FurnitureKind): number {
  const frames: Partial<Record<FurnitureKind, number>> = {
    brazier: 4,
    candelabra: 4,
    lamp: 2,
    fireplace: 2,
    stove: 3,
    pot: 4,
    garden: 4,
    stonegate: 2,
    watcher: 2,
  };
  return frames[kind] ?? pieceAnimations[kind]?.frames ?? 1;
}

/**
 * One step per sprite the pieces can show, every frame of each, both layers' canvas elements made, so that no frame
 * has to build one.
 */
export function pieceSpriteSteps(
  items: readonly Pick<RoomItem, "id" | "kind" | "rot">[],
  joins: ReadonlyMap<string, number>,
): (() => void)[] {
  const seen = new Set<string>();
  const steps: (() => void)[] = [];
  for (const item of items) {
    const join = joins.get(item.id) ?? 0;
    for (let frame = 0; frame < spriteFrames(item.kind); frame++) {
      const key = `${item.kind}|${item.rot % 4}|${frame}|${join}`;
      if (seen.has(key)) continue;
      seen.add(key);
      steps.push(() => {
        const sprite = furnitureSprite(item.kind, item.rot, frame, join);
        void sprite.image.canvas;
        void sprite.front?.canvas;
      });
    }
  }
  return steps;
}

/** The join bits of every connecting piece, by piece: 1 left (x − 1), 2 right (x + 1), 4 up (y − 1), 8 down (y + 1). */
export function pieceJoins(items: readonly Pick<RoomItem, "id" | "kind" | "x" | "y">[]): Map<string, number> {
  const at = new Set<string>();
  for (const item of items) if (connects(item.kind)) at.add(`${item.kind}|${item.x}|${item.y}`);
  const joins = new Map<string, number>();
  for (const item of items) {
    if (!connects(item.kind)) continue;
    const has = (x: number, y: number) => at.has(`${item.kind}|${x}|${y}`);
    joins.set(
      item.id,
      (has(item.x - 1, item.y) ? 1 : 0) |
        (has(item.x + 1, item.y) ? 2 : 0) |
        (has(item.x, item.y - 1) ? 4 : 0) |
        (has(item.x, item.y + 1) ? 8 : 0),
    );
  }
  return joins;
}

export function spriteOf(piece: PieceLike, frame: number, joins = 0): FurnitureSpriteRecord {
  return furnitureSprite(piece.kind, piece.rot, frame, joins);
}

/** Whether the sprite of a piece (either layer) has an opaque pixel under the room point. */
export function hitsPiece(
  geometry: RoomGeometry,
  piece: PieceLike,
  px: number,
  py: number,
  now: number,
  joins = 0,
  frame?: number,
): boolean {
  const sprite = spriteOf(piece, frame ?? pieceFrame(piece, now), joins);
  const top = geometry.project(piece.x, piece.y);
  const x = Math.floor(px - (top.x - sprite.anchorX));
  const y = Math.floor(py - (top.y - sprite.anchorY));
  return sprite.image.alphaAt(x, y) > 0 || (sprite.front?.alphaAt(x, y) ?? 0) > 0;
}

/**
 * The piece under a room point, the frontmost drawn one: flat pieces never count; among several the one with the
 * greatest x + y wins, on a tie the later in the list, which the frame draws over the earlier.
 */
export function pieceAt<T extends RoomItem>(
  geometry: RoomGeometry,
  items: readonly T[],
  px: number,
  py: number,
  now: number,
  joins: ReadonlyMap<string, number> = new Map(),
  frameOf: (piece: T) => number | undefined = () => undefined,
): T | null {
  let best: T | null = null;
  for (const item of items) {
    if (isFlatKind(item.kind)) continue;
    if (best && item.x + item.y < best.x + best.y) continue;
    if (hitsPiece(geometry, item, px, py, now, joins.get(item.id) ?? 0, frameOf(item))) best = item;
  }
  return best;
}
