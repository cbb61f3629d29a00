// What the pointer is on: a client point in the canvas's own pixels, and the tile, piece or story target under it.
import { insideCabin, type Tile } from "../core/catalogues.ts";
import { onGround } from "../core/rules.ts";
import { hitsTarget } from "../render/compose.ts";
import type { Point } from "../render/iso.ts";
import { pieceAt } from "../render/pieces.ts";
import { pagePoint, pageRect } from "../../shell/ui/page-geometry.ts";
import type { RoomState } from "./room-state.ts";

/**
 * A pointer's client point in the canvas's own pixels. The point and the canvas's box are both taken in the page's
 * units first, as the UI scale zooms the page and engines report boxes in either unit; the box then maps onto the
 * canvas's pixel size, whatever the game's zoom.
 */
export function canvasPoint(
  canvas: HTMLCanvasElement,
  clientX: number,
  clientY: number,
  pixels: { width: number; height: number } = canvas,
): Point {
  const box = pageRect(canvas);
  const at = pagePoint({ x: clientX, y: clientY });
  // a canvas that is not laid out counts its own pixels as the page's
  const width = box.width || pixels.width;
  const height = box.height || pixels.height;
  return {
    x: ((at.x - box.left) / width) * pixels.width,
    y: ((at.y - box.top) / height) * pixels.height,
  };
}

/** The tile under a point of the room: a story target's or a piece's before the floor's, except while placing. */
export function pickTile(room: RoomState, at: Point, now: number): Tile {
  const geometry = room.geometry;
  if (!room.placing) {
    const target = room.items.find(
      (item) => room.targets.has(item.id) && hitsTarget(geometry, item, at.x, at.y, now),
    );
    if (target) return { x: target.x, y: target.y };
    const hit = pieceAt(geometry, room.items, at.x, at.y, now, room.joins, (p) => room.frameOf(p, now));
    if (hit) return { x: hit.x, y: hit.y };
  }
  return geometry.tileAt(at.x, at.y);
}

/** Whether a click on a tile does anything: out on the land the cabin's inside is not there to click. */
export function clickable(room: RoomState, tile: Tile, selfOutside: boolean): boolean {
  const layout = room.geometry.layout;
  if (selfOutside && insideCabin(layout, tile.x, tile.y)) return false;
  if (room.decorating) return onGround(layout, room.land, tile.x, tile.y);
  return room.grid.canStandOn(tile.x, tile.y) || room.grid.solidAt(tile.x, tile.y) !== null;
}
