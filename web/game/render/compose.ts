// The painter's order of one room frame. Everything the frame shows comes in as arguments, `now` included; the
// world and the fight add their own layers through the hooks.
import type { FurnitureKind } from "../core/enums.ts";
import type { RoomItem } from "../core/records.ts";
import type { PixelCanvas } from "../look/pixel-canvas.ts";
import { OUTLINE } from "../look/palette.ts";
import { furnitureSprite, isFlatKind, topHeight, type FurnitureSpriteRecord } from "./furniture-sprite.ts";
import { outlineTile, type Point, type RoomGeometry } from "./iso.ts";
import type { BackdropLayer, Figure } from "./figure.ts";
import { drawGround, groundLayer, sceneryStamps, type Stamp } from "./ground-layer.ts";
import { hitsPiece, pieceFrame } from "./pieces.ts";

export interface CatFigure extends Figure {
  /** Tile position, fractional while moving. */
  x: number;
  y: number;
  /** Pixels up: a seat's height and the bob. */
  lift?: number;
  alpha?: number;
  /** The sprite's part of `image` when that is a sheet of sprites. */
  source?: { x: number; y: number; width: number; height: number };
}

/** Something of the world or the fight that sorts among the pieces and cats. */
export interface Actor {
  depth: number;
  draw(ctx: CanvasRenderingContext2D): void;
}

export interface Flash {
  x: number;
  y: number;
  since: number;
}

/** Where the world's and the fight's own drawing goes; room hooks draw in room coordinates. */
export interface FrameHooks {
  /** Doormat, door outline, the arena's gate, attack marks and quakes. */
  underActors?(ctx: CanvasRenderingContext2D): void;
  actors?: readonly Actor[];
  /** Sparks and strikes. */
  afterActors?(ctx: CanvasRenderingContext2D): void;
  /** The lighting layer; the world gives it only while the user's cat is inside. */
  lighting?(ctx: CanvasRenderingContext2D): void;
  /** Flying numbers, the boss's beam, meteors and the hurt flash. */
  overFlashes?(ctx: CanvasRenderingContext2D): void;
  /** Day tint, weather and the lightning flash, in canvas coordinates. */
  sky?(ctx: CanvasRenderingContext2D): void;
}

export interface RoomFrame {
  now: number;
  width: number;
  height: number;
  /** The integer canvas position of the room image's top-left corner. */
  offset: Point;
  backdrop?: BackdropLayer | null;
  /** The room's floor, or the house's exterior while the user's cat is outside. */
  floor?: PixelCanvas | null;
  geometry: RoomGeometry;
  items: readonly RoomItem[];
  joins?: ReadonlyMap<string, number>;
  /** A frame the story or a light forces on a piece. */
  frameOf?(piece: RoomItem): number | undefined;
  /** Whether a tile's contents are drawn (while the user's cat is outside, only what is outside the cabin). */
  shown?(x: number, y: number): boolean;
  /** The user's cat's tile position: pieces in front of it that cover it are faded. */
  self?: Point | null;
  cats?: readonly CatFigure[];
  hover?: Point | null;
  /** The placed piece being moved. */
  selected?: RoomItem | null;
  /** The kind being placed, drawn at the hovered tile. */
  ghost?: FurnitureKind | null;
  flashes?: readonly Flash[];
  marks?: readonly RoomItem[];
  targets?: readonly RoomItem[];
  badges?: readonly RoomItem[];
  hooks?: FrameHooks;
}

export const COVER_ALPHA = 0.35;
export const GHOST_ALPHA = 0.6;
export const FLASH_MS = 420;

/** Names of images for the ground picture's key: a piece's sprite and the floor are kept images. */
const imageIds = new WeakMap<PixelCanvas, number>();
let nextImageId = 0;
function imageId(image: PixelCanvas): number {
  let id = imageIds.get(image);
  if (id === undefined) imageIds.set(image, (id = nextImageId++));
  return id;
}

function drawLayer(
  ctx: CanvasRenderingContext2D,
  geometry: RoomGeometry,
  x: number,
  y: number,
  sprite: FurnitureSpriteRecord,
  layer: PixelCanvas,
  alpha: number,
): void {
  const top = geometry.project(x, y);
  ctx.globalAlpha = alpha;
  ctx.drawImage(layer.canvas, top.x - sprite.anchorX, top.y - sprite.anchorY);
  ctx.globalAlpha = 1;
}

/** Draws one layer of a piece at its tile (the world's draw, thumbnails, tests). */
export function drawPiece(
  ctx: CanvasRenderingContext2D,
  geometry: RoomGeometry,
  piece: Pick<RoomItem, "kind" | "x" | "y" | "rot" | "job">,
  layer: "base" | "front",
  alpha = 1,
  now = 0,
  joins = 0,
  frame?: number,
): void {
  const sprite = furnitureSprite(piece.kind, piece.rot, frame ?? pieceFrame(piece, now), joins);
  const image = layer === "base" ? sprite.image : sprite.front;
  if (image) drawLayer(ctx, geometry, piece.x, piece.y, sprite, image, alpha);
}

export function composeRoomFrame(ctx: CanvasRenderingContext2D, frame: RoomFrame): void {
  const { now, geometry, offset, hooks = {} } = frame;
  const joins = frame.joins ?? new Map<string, number>();
  const shown = frame.shown ?? (() => true);
  const frameOf = (piece: RoomItem) => frame.frameOf?.(piece) ?? pieceFrame(piece, now);
  ctx.imageSmoothingEnabled = false;

  const items = frame.items.filter((item) => shown(item.x, item.y));
  const backdrop = frame.backdrop;
  if (backdrop) {
    // 1-4. backdrop, swaying scenery, floor and flat pieces, as one picture
    const sway = Math.floor(now / 480) % 4;
    const flat = items
      .filter((item) => isFlatKind(item.kind))
      .map((item) => ({
        item,
        sprite: furnitureSprite(item.kind, item.rot, frameOf(item), joins.get(item.id) ?? 0),
      }));
    const floor = frame.floor;
    const key = [
      sway,
      floor ? imageId(floor) : "-",
      ...flat.map(({ item, sprite }) => `${imageId(sprite.image)}@${item.x},${item.y}`),
    ].join(" ");
    const stamps = (): Stamp[] => {
      const { at } = backdrop;
      const list = sceneryStamps(backdrop, sway);
      if (floor) list.push({ image: floor, x: at.x, y: at.y });
      for (const { item, sprite } of flat) {
        const top = geometry.project(item.x, item.y);
        list.push({
          image: sprite.image,
          x: at.x + top.x - sprite.anchorX,
          y: at.y + top.y - sprite.anchorY,
        });
      }
      return list;
    };
    const at = { x: offset.x - backdrop.at.x, y: offset.y - backdrop.at.y };
    drawGround(ctx, groundLayer(backdrop, key, stamps), at, frame.width, frame.height);
    ctx.save();
    ctx.translate(offset.x, offset.y);
  } else {
    // 2. the floor; room coordinates from here on
    if (frame.floor) ctx.drawImage(frame.floor.canvas, offset.x, offset.y);
    ctx.save();
    ctx.translate(offset.x, offset.y);
    // 3, 4. what is shown; flat pieces under everything
    for (const item of items) {
      if (isFlatKind(item.kind))
        drawPiece(ctx, geometry, item, "base", 1, now, joins.get(item.id) ?? 0, frameOf(item));
    }
  }

  // 5. the world's and the arena's layers under the actors
  hooks.underActors?.(ctx);

  // 6. the moved piece's tile and the hovered tile
  if (frame.selected) {
    const top = geometry.project(frame.selected.x, frame.selected.y);
    outlineTile(ctx, top.x, top.y, "#f2cf4a");
  }
  if (frame.hover) {
    const top = geometry.project(frame.hover.x, frame.hover.y);
    outlineTile(ctx, top.x, top.y, "rgba(255,255,255,0.75)");
  }

  // 7. the actors by depth
  const actors: Actor[] = [];
  const self = frame.self;
  const selfPoint = self ? geometry.tileCenter(self.x, self.y) : null;
  for (const item of items) {
    if (isFlatKind(item.kind)) continue;
    const f = frameOf(item);
    const join = joins.get(item.id) ?? 0;
    const sprite = furnitureSprite(item.kind, item.rot, f, join);
    const covers =
      self &&
      selfPoint &&
      item.x + item.y > self.x + self.y &&
      hitsPiece(geometry, item, selfPoint.x, selfPoint.y - 12, now, join, f);
    const alpha = covers ? COVER_ALPHA : 1;
    const depth = item.x + item.y;
    actors.push({ depth, draw: (c) => drawLayer(c, geometry, item.x, item.y, sprite, sprite.image, alpha) });
    const front = sprite.front;
    if (front)
      actors.push({
        depth: depth + 0.75,
        draw: (c) => drawLayer(c, geometry, item.x, item.y, sprite, front, alpha),
      });
  }
  for (const cat of frame.cats ?? []) {
    if (!shown(Math.round(cat.x), Math.round(cat.y))) continue;
    actors.push({ depth: cat.x + cat.y + 0.5, draw: (c) => drawFigure(c, geometry, cat) });
  }
  actors.push(...(hooks.actors ?? []));
  if (frame.ghost && frame.hover) {
    const { x, y } = frame.hover;
    const sprite = furnitureSprite(frame.ghost, 0, 0);
    const front = sprite.front;
    actors.push({
      depth: x + y + 0.25,
      draw: (c) => drawLayer(c, geometry, x, y, sprite, sprite.image, GHOST_ALPHA),
    });
    if (front)
      actors.push({
        depth: x + y + 0.8,
        draw: (c) => drawLayer(c, geometry, x, y, sprite, front, GHOST_ALPHA),
      });
  }
  actors.sort((a, b) => a.depth - b.depth);
  for (const actor of actors) actor.draw(ctx);

  // 8. effects, the lighting layer, flashes and what flies over them
  hooks.afterActors?.(ctx);
  hooks.lighting?.(ctx);
  for (const flash of frame.flashes ?? [])
    drawFlash(ctx, geometry.tileCenter(flash.x, flash.y), (now - flash.since) / FLASH_MS);
  hooks.overFlashes?.(ctx);

  // 9. story marks, targets and ready badges
  for (const item of frame.marks ?? []) if (shown(item.x, item.y)) drawMark(ctx, geometry, item, now);
  for (const item of frame.targets ?? []) if (shown(item.x, item.y)) drawTarget(ctx, geometry, item, now);
  for (const item of frame.badges ?? []) if (shown(item.x, item.y)) drawBadge(ctx, geometry, item, now);

  // 10. the sky over the whole canvas
  ctx.restore();
  hooks.sky?.(ctx);
}

function drawFigure(ctx: CanvasRenderingContext2D, geometry: RoomGeometry, cat: CatFigure): void {
  const centre = geometry.tileCenter(cat.x, cat.y);
  ctx.globalAlpha = cat.alpha ?? 1;
  const x = Math.round(centre.x) - cat.footX;
  const y = Math.round(centre.y) - cat.footY - Math.round(cat.lift ?? 0);
  const source = cat.source;
  if (source)
    ctx.drawImage(
      cat.image.canvas,
      source.x,
      source.y,
      source.width,
      source.height,
      x,
      y,
      source.width,
      source.height,
    );
  else ctx.drawImage(cat.image.canvas, x, y);
  ctx.globalAlpha = 1;
}

/** A portal, warp or story flash at a tile centre, f from 0 to 1 over its 420 ms. */
export function drawFlash(ctx: CanvasRenderingContext2D, centre: Point, f: number): void {
  if (f < 0 || f >= 1) return;
  const x = Math.round(centre.x);
  const y = Math.round(centre.y);
  ctx.globalAlpha = 0.85 * (1 - f);
  const a = Math.max(1, Math.round(9 * (1 - f)));
  ctx.fillStyle = "#e9dcff";
  ctx.fillRect(x - a, y - 40, 2 * a, 42);
  const core = Math.ceil(a / 3);
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(x - core, y - 44, 2 * core, 46);
  ctx.fillStyle = "#b48cff";
  const r = 5 + 15 * f;
  for (let k = 0; k < 40; k++) {
    const angle = (k / 40) * Math.PI * 2;
    ctx.fillRect(Math.round(x + Math.cos(angle) * r), Math.round(y + (Math.sin(angle) * r) / 2), 1, 1);
  }
  ctx.globalAlpha = 1;
}

/** Marks, targets and badges bob by this many pixels. */
export const bob = (now: number): number => Math.round(1.5 * Math.sin(now / 260));

function baseOf(geometry: RoomGeometry, item: RoomItem): { x: number; y: number } {
  const centre = geometry.tileCenter(item.x, item.y);
  return { x: Math.round(centre.x), y: Math.round(centre.y) - topHeight(item.kind) };
}

function fill(
  ctx: CanvasRenderingContext2D,
  colour: string,
  x: number,
  y: number,
  w: number,
  h: number,
): void {
  ctx.fillStyle = colour;
  ctx.fillRect(x, y, w, h);
}

/** A dark "!" whose top is at (x, y): four pixels, a gap and a dot. */
function bang(ctx: CanvasRenderingContext2D, x: number, y: number): void {
  fill(ctx, OUTLINE, x, y, 1, 4);
  fill(ctx, OUTLINE, x, y + 5, 1, 1);
}

/** A notice balloon over a piece the user should talk to. */
export function drawMark(
  ctx: CanvasRenderingContext2D,
  geometry: RoomGeometry,
  item: RoomItem,
  now: number,
): void {
  const { x, y } = baseOf(geometry, item);
  const bottom = y + bob(now) - 6;
  const left = x - 6;
  const top = bottom - 11;
  fill(ctx, OUTLINE, left, top, 13, 11);
  fill(ctx, OUTLINE, x - 1, bottom, 3, 1);
  fill(ctx, OUTLINE, x, bottom + 1, 1, 1);
  const paper = Math.floor(now / 420) % 3 === 0 ? "#f2cf4a" : "#ffffff";
  fill(ctx, paper, left + 1, top + 1, 11, 9);
  fill(ctx, paper, x, bottom - 1, 1, 1);
  bang(ctx, x, top + 2);
}

/** The downward arrow over a story target. */
export function drawTarget(
  ctx: CanvasRenderingContext2D,
  geometry: RoomGeometry,
  item: RoomItem,
  now: number,
): void {
  const rows = targetArrowRows(geometry, item, now);
  for (const { x, row, half } of rows) fill(ctx, OUTLINE, x - half - 1, row - 1, 2 * half + 3, 3);
  rows.forEach(({ x, row, half }, k) =>
    fill(ctx, k === 0 ? "#fff4d0" : "#f2cf4a", x - half, row, 2 * half + 1, 1),
  );
}

/** The arrow's five rows, widest on top: each `half` pixels either side of `x`, outlined one pixel round. */
function targetArrowRows(geometry: RoomGeometry, item: RoomItem, now: number) {
  const { x, y } = baseOf(geometry, item);
  const bottom = y + 2 * bob(now) - 7;
  return Array.from({ length: 5 }, (_, k) => ({ x, row: bottom - 5 + k, half: 4 - k }));
}

/** Whether the arrow over a story target covers the room point: it is drawn over everything, so it takes the pointer. */
export function hitsTarget(
  geometry: RoomGeometry,
  item: RoomItem,
  px: number,
  py: number,
  now: number,
): boolean {
  const [ix, iy] = [Math.floor(px), Math.floor(py)];
  return targetArrowRows(geometry, item, now).some(
    ({ x, row, half }) => iy >= row - 1 && iy <= row + 1 && ix >= x - half - 1 && ix <= x + half + 1,
  );
}

/** The plate over a crafting job that is ready. */
export function drawBadge(
  ctx: CanvasRenderingContext2D,
  geometry: RoomGeometry,
  item: RoomItem,
  now: number,
): void {
  const { x, y } = baseOf(geometry, item);
  const bottom = y + bob(now) - 8;
  const top = bottom - 10;
  fill(ctx, OUTLINE, x - 4, top - 1, 9, 12);
  fill(ctx, "#f2cf4a", x - 3, top, 7, 10);
  bang(ctx, x, top + 2);
}
