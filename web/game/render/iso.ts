// The 2:1 isometric projection of a room layout and the tile painting on it. Tiles are 32 × 16 pixels; tile (i, j)
// has its top corner at project(i, j); walls are 46 pixels high.
import { cabinLayouts } from "../core/catalogues.ts";
import type { LayoutId } from "../core/enums.ts";
import type { PixelCanvas } from "../look/pixel-canvas.ts";

export const TILE_HALF_W = 16;
export const TILE_HALF_H = 8;
export const WALL_HEIGHT = 46;

export interface Point {
  x: number;
  y: number;
}

export interface RoomGeometry {
  layout: LayoutId;
  cols: number;
  rows: number;
  door: number;
  originX: number;
  originY: number;
  width: number;
  height: number;
  /** The size the zoom fit works with. */
  fitWidth: number;
  fitHeight: number;
  /** The image point of tile coordinates (x, y) lifted by z pixels. */
  project(x: number, y: number, z?: number): Point;
  tileCenter(x: number, y: number): Point;
  tileAt(px: number, py: number): Point;
}

const geometries = new Map<string, RoomGeometry>();

/** The geometry of a cols × rows floor with the door on the given row (layouts, and the tests' odd sizes). */
export function floorGeometry(layout: LayoutId, cols: number, rows: number, door: number): RoomGeometry {
  const key = `${layout}|${cols}|${rows}|${door}`;
  let geometry = geometries.get(key);
  if (geometry) return geometry;
  const originX = rows * TILE_HALF_W + 8;
  const originY = WALL_HEIGHT + 22;
  const project = (x: number, y: number, z = 0): Point => ({
    x: originX + (x - y) * TILE_HALF_W,
    y: originY + (x + y) * TILE_HALF_H - z,
  });
  geometry = {
    layout,
    cols,
    rows,
    door,
    originX,
    originY,
    width: (cols + rows) * TILE_HALF_W + 16,
    height: WALL_HEIGHT + (cols + rows) * TILE_HALF_H + 34,
    fitWidth: (cols + rows) * TILE_HALF_W + 4,
    fitHeight: WALL_HEIGHT + (cols + rows) * TILE_HALF_H + 10,
    project,
    tileCenter: (x, y) => project(x + 0.5, y + 0.5),
    tileAt(px, py) {
      const u = (px - originX) / TILE_HALF_W;
      const v = (py - originY) / TILE_HALF_H;
      return { x: Math.floor((v + u) / 2), y: Math.floor((v - u) / 2) };
    },
  };
  geometries.set(key, geometry);
  return geometry;
}

export function roomGeometry(layout: LayoutId): RoomGeometry {
  const { cols, rows, door } = cabinLayouts[layout];
  return floorGeometry(layout, cols, rows, door);
}

/** Half width of row r (0..15) of a tile's diamond. */
export const diamondHalf = (r: number): number => (r < 8 ? r + 1 : 16 - r) * 2;

/** Something tiles are painted on: a pixel canvas, or a 2D context. */
type Surface = PixelCanvas | CanvasRenderingContext2D;

function fillRun(surface: Surface, x: number, y: number, w: number, colour: string): void {
  if ("px" in surface) {
    surface.rect(x, y, w, 1, colour);
  } else {
    surface.fillStyle = colour;
    surface.fillRect(x, y, w, 1);
  }
}

/** Fills the diamond of a tile whose top corner is at (x, y). */
export function fillTile(surface: Surface, x: number, y: number, colour: string): void {
  for (let r = 0; r < 16; r++) {
    const h = diamondHalf(r);
    fillRun(surface, x - h, y + r, 2 * h, colour);
  }
}

/** Outlines a tile: the two end pixel pairs of each row. */
export function outlineTile(surface: Surface, x: number, y: number, colour: string): void {
  for (let r = 0; r < 16; r++) {
    const h = diamondHalf(r);
    fillRun(surface, x - h, y + r, 2, colour);
    fillRun(surface, x + h - 2, y + r, 2, colour);
  }
}

/** Fills tile (i, j) of a room (the arena's attack marks). */
export function fillRoomTile(
  surface: Surface,
  geometry: RoomGeometry,
  i: number,
  j: number,
  colour: string,
): void {
  const top = geometry.project(i, j);
  fillTile(surface, top.x, top.y, colour);
}
