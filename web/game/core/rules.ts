// The rules the client applies before it asks the service for anything: where a cat may stand and walk, which
// arrangements a room accepts, how long crafting takes and what the daily prize pays.
import {
  cabinLayouts,
  craftRecipes,
  furnitureCatalog,
  insideCabin,
  onLand,
  type Tile,
} from "./catalogues.ts";
import type { FurnitureKind, LayoutId, SeatFacing } from "./enums.ts";
import { DAILY_CYCLE, ROOM_ITEMS_MAX, type CraftJob, type RoomItem } from "./records.ts";

const facings: readonly SeatFacing[] = ["sw", "se", "ne", "nw"];
// Tried in this order, so that of two equally short paths every client picks the same one.
const steps: readonly Tile[] = [
  { x: 1, y: 0 },
  { x: 0, y: 1 },
  { x: -1, y: 0 },
  { x: 0, y: -1 },
];

/** Inside the cabin or on its land. */
export const onGround = (layout: LayoutId, land: number, x: number, y: number): boolean =>
  insideCabin(layout, x, y) || onLand(layout, x, y, land);

/** Walking never crosses the cabin's walls: a cat changes sides only through the door. */
export const sameSide = (layout: LayoutId, land: number, a: Tile, b: Tile): boolean =>
  land === 0 || insideCabin(layout, a.x, a.y) === insideCabin(layout, b.x, b.y);

export interface Seat {
  height: number;
  facing: SeatFacing;
}

export interface RoomGrid {
  /** The piece that blocks the tile: not flat and not opened; of two on one tile the later one. */
  solidAt(x: number, y: number): RoomItem | null;
  seatAt(x: number, y: number): Seat | null;
  canStandOn(x: number, y: number): boolean;
  /** The tiles from the first step to the target, [] when already there, null when there is no way. */
  path(from: Tile, to: Tile): Tile[] | null;
  /**
   * Where a cat arriving at a tile stands: the nearest tile, by walking from it over tiles without pieces, that no
   * other cat holds; the tile itself when there is none.
   */
  arrivalNear(at: Tile, taken: (x: number, y: number) => boolean): Tile;
}

/**
 * `opened` absent and empty differ: without a set a gate counts as standable (a cat may end on it); with a set a
 * gate is walkable only when its id is in it.
 */
export function roomGrid(
  items: readonly RoomItem[],
  layout: LayoutId = "cozy",
  opened?: ReadonlySet<string> | readonly string[],
  land = 0,
): RoomGrid {
  const openSet = opened === undefined ? null : new Set(opened);
  const { cols } = cabinLayouts[layout];
  const width = Math.max(cols, land);
  const key = (x: number, y: number) => y * width + x;
  const solid = new Map<number, RoomItem>();
  for (const item of items) {
    if (furnitureCatalog[item.kind].flat || openSet?.has(item.id)) continue;
    if (!onGround(layout, land, item.x, item.y)) continue;
    solid.set(key(item.x, item.y), item);
  }
  const ground = (x: number, y: number) => onGround(layout, land, x, y);
  const solidAt = (x: number, y: number) => (ground(x, y) ? (solid.get(key(x, y)) ?? null) : null);

  const seatAt = (x: number, y: number): Seat | null => {
    const piece = solidAt(x, y);
    const height = piece ? furnitureCatalog[piece.kind].seat : undefined;
    return piece && height !== undefined ? { height, facing: facings[piece.rot] } : null;
  };

  const canStandOn = (x: number, y: number): boolean => {
    if (!ground(x, y)) return false;
    const piece = solidAt(x, y);
    if (!piece) return true;
    const spec = furnitureCatalog[piece.kind];
    return spec.seat !== undefined || spec.portal === true || (spec.gate === true && openSet === null);
  };

  const path = (from: Tile, to: Tile): Tile[] | null => {
    if (!canStandOn(to.x, to.y) || !sameSide(layout, land, from, to)) return null;
    if (from.x === to.x && from.y === to.y) return [];
    const target = key(to.x, to.y);
    const cameFrom = new Map<number, number>([[key(from.x, from.y), -1]]);
    const queue: Tile[] = [from];
    for (let head = 0; head < queue.length; head++) {
      const at = queue[head];
      for (const step of steps) {
        const next = { x: at.x + step.x, y: at.y + step.y };
        const k = key(next.x, next.y);
        if (!ground(next.x, next.y) || !sameSide(layout, land, at, next) || cameFrom.has(k)) continue;
        if (k !== target && solid.has(k)) continue;
        cameFrom.set(k, key(at.x, at.y));
        if (k === target) {
          const tiles: Tile[] = [];
          for (let c = k; c !== key(from.x, from.y); c = cameFrom.get(c)!) {
            tiles.push({ x: c % width, y: Math.floor(c / width) });
          }
          return tiles.reverse();
        }
        queue.push(next);
      }
    }
    return null;
  };

  const arrivalNear = (at: Tile, taken: (x: number, y: number) => boolean): Tile => {
    const free = (t: Tile) => ground(t.x, t.y) && !solid.has(key(t.x, t.y));
    if (!free(at)) return at;
    const seen = new Set<number>([key(at.x, at.y)]);
    const queue: Tile[] = [at];
    for (let head = 0; head < queue.length; head++) {
      const tile = queue[head];
      if (!taken(tile.x, tile.y)) return tile;
      for (const step of steps) {
        const next = { x: tile.x + step.x, y: tile.y + step.y };
        const k = key(next.x, next.y);
        if (seen.has(k) || !free(next) || !sameSide(layout, land, tile, next)) continue;
        seen.add(k);
        queue.push(next);
      }
    }
    return at;
  };

  return { solidAt, seatAt, canStandOn, path, arrivalNear };
}

export type RoomRefusal =
  | "too many items"
  | "duplicate item id"
  | "item outside the room"
  | "scenery is not furniture"
  | "two items on the same tile"
  | "item blocks the door"
  | "item not owned";

/** Null when the arrangement is acceptable, else the first refusal. The texts are codes, never shown. */
export function validateRoomItems(
  items: readonly RoomItem[],
  owned: Partial<Record<FurnitureKind, number>>,
  layout: LayoutId = "cozy",
  allowScenery = false,
  land = 0,
): RoomRefusal | null {
  if (items.length > ROOM_ITEMS_MAX) return "too many items";
  const { cols, rows, door } = cabinLayouts[layout];
  const ids = new Set<string>();
  const flatTiles = new Set<string>();
  const solidTiles = new Set<string>();
  const kinds = new Map<FurnitureKind, number>();
  for (const item of items) {
    if (ids.has(item.id)) return "duplicate item id";
    ids.add(item.id);
    if (!onGround(layout, land, item.x, item.y)) return "item outside the room";
    const spec = furnitureCatalog[item.kind];
    if (!allowScenery && spec.scenery) return "scenery is not furniture";
    const tiles = spec.flat ? flatTiles : solidTiles;
    const tile = `${item.x},${item.y}`;
    if (tiles.has(tile)) return "two items on the same tile";
    tiles.add(tile);
    if (!spec.flat) {
      const onDoorRow = item.y === door && item.x <= 1;
      const atLandGate =
        land > 0 && item.x === Math.floor(cols / 2) && (item.y === rows || item.y === rows + 1);
      if (onDoorRow || atLandGate) return "item blocks the door";
    }
    const seen = (kinds.get(item.kind) ?? 0) + 1;
    kinds.set(item.kind, seen);
    if (seen > (owned[item.kind] ?? 0)) return "item not owned";
  }
  return null;
}

/** The counts of a list's own kinds: what a staff-built place is validated with, so ownership always passes. */
export function kindCounts(items: readonly RoomItem[]): Partial<Record<FurnitureKind, number>> {
  const counts: Partial<Record<FurnitureKind, number>> = {};
  for (const item of items) counts[item.kind] = (counts[item.kind] ?? 0) + 1;
  return counts;
}

/** A new id for a piece the user places: "i", the time in base 36 and 4 random base-36 characters. */
export function userPieceId(now: number, random: () => number = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return "i" + now.toString(36) + tail;
}

const MINUTE = 60_000;

export const craftEndsAt = (job: CraftJob): number =>
  job.start + craftRecipes[job.craft].minutes * MINUTE - job.boost;

/** 0..1; the job is ready at 1. */
export function craftProgress(job: CraftJob, now: number): number {
  const total = craftRecipes[job.craft].minutes * MINUTE;
  return Math.min(1, Math.max(0, 1 - (craftEndsAt(job) - now) / total));
}

const oneDecimal = (value: number): string => String(Math.round(value * 10) / 10).replace(".", ",");

/** "5 min", "1,5 h", "1 dia", "2,5 dias". */
export function formatCraftTime(ms: number): string {
  const minutes = Math.max(1, Math.ceil(ms / MINUTE));
  if (minutes < 60) return `${minutes} min`;
  const hours = minutes / 60;
  if (hours < 24) return `${oneDecimal(hours)} h`;
  const days = Math.round((hours / 24) * 10) / 10;
  return `${oneDecimal(days)} ${days === 1 ? "dia" : "dias"}`;
}

/** The prize grows by 10 a day in a row up to the 7th day. */
export const dailyCoinsFor = (base: number, streak: number): number =>
  base + (Math.min(Math.max(streak, 1), 7) - 1) * 10;

/** The day of the prize cycle, 1..10; 0 without a streak. */
export const streakDay = (streak: number): number => (streak < 1 ? 0 : ((streak - 1) % DAILY_CYCLE) + 1);
