// Furniture sprites: every piece is drawn by code from isometric boxes and a few details, once per kind, rotation,
// frame and joins. A sprite canvas is 36 px wide and H + 18 high (H, the kind's head room); its anchor (18, H) lies
// on the tile's top corner, so the tile's diamond fills rows H..H + 16.
import { furnitureCatalog, keeperLooks } from "../core/catalogues.ts";
import type { FurnitureKind } from "../core/enums.ts";
import { catSprite } from "../look/cat-cache.ts";
import { CAT_FOOT } from "../look/cat-sprite.ts";
import { OUTLINE } from "../look/palette.ts";
import { PixelCanvas, shadeColor } from "../look/pixel-canvas.ts";
import { drawKind } from "./furniture-kinds.ts";
import { diamondHalf } from "./iso.ts";

export const SPRITE_WIDTH = 36;
const ANCHOR_X = 18;

const headRooms: Partial<Record<FurnitureKind, number>> = {
  tree: 62,
  cattree: 62,
  pine: 62,
  palm: 60,
  darkthrone: 58,
  banner: 50,
  portal: 48,
  lamp: 46,
  watcher: 46,
  trailhead: 46,
  fireplace: 44,
  candelabra: 44,
  signpost: 44,
  bookshelf: 42,
  gargoyle: 42,
  stonegate: 42,
  snowman: 40,
  throne: 40,
  pedestal: 40,
  cabinboard: 40,
  shopstall: 40,
  guitar: 38,
  scratcher: 36,
  stove: 36,
  brazier: 36,
  tv: 34,
  plant: 34,
  fountain: 34,
  npcbuilder: 34,
  npcseller: 34,
  npcguide: 34,
  piano: 30,
  aquarium: 30,
  crystal: 30,
  notestone: 30,
  ocarina: 24,
};

/** Head room: how far the sprite reaches above the tile's top corner. */
export const headRoom = (kind: FurnitureKind): number => headRooms[kind] ?? 24;

const topHeights: Partial<Record<FurnitureKind, number>> = {
  pot: 20,
  garden: 12,
  stove: 24,
  cushion: 6,
  bed: 8,
  table: 14,
  gift: 14,
  basket: 8,
  bowls: 6,
  beanbag: 12,
  sunbed: 14,
  pool: 4,
  bongo: 16,
  ocarina: 20,
  chest: 16,
  crystal: 24,
  boulder: 14,
  bush: 14,
  stump: 10,
  bench: 16,
};

/** Where labels, badges and note labels sit above a piece. */
export const topHeight = (kind: FurnitureKind): number => topHeights[kind] ?? headRoom(kind);

/** Kinds whose boxes overlap in depth: drawn sorted by their bottom, then by how far forward they end. */
const SORTED = new Set<FurnitureKind>([
  "sofa",
  "armchair",
  "bookshelf",
  "tv",
  "stove",
  "fireplace",
  "piano",
  "throne",
  "aquarium",
  "sunbed",
  "bench",
  "cabinboard",
  "shopstall",
  "stonegate",
  "chest",
  "darkthrone",
]);

const FLATS: Partial<Record<FurnitureKind, { body: string; border: string; detail: string }>> = {
  rug: { body: "#a8404c", border: "#8f3440", detail: "#e9c46a" },
  rugblue: { body: "#4a78c2", border: "#33589a", detail: "#e9e4d8" },
  rugdark: { body: "#4a1f30", border: "#2b1522", detail: "#c9a24a" },
  grass: { body: "#5fae55", border: "#4a9446", detail: "#7cc66b" },
  deck: { body: "#c9955b", border: "#a8733f", detail: "#b5824c" },
};

export const isFlatKind = (kind: FurnitureKind): boolean => furnitureCatalog[kind].flat === true;
export const connects = (kind: FurnitureKind): boolean => furnitureCatalog[kind].connects === true;

export interface FurnitureSpriteRecord {
  image: PixelCanvas;
  /** The parts that cover a cat sitting on the piece, when there are any. */
  front: PixelCanvas | null;
  anchorX: number;
  anchorY: number;
}

interface Box {
  uA: number;
  vA: number;
  zA: number;
  uB: number;
  vB: number;
  zB: number;
  colour: string;
}

type Op = { box: Box } | { draw: (p: PixelCanvas) => void };

/** The image point of (u, v, z) relative to the anchor. */
const at = (u: number, v: number, z: number) => ({ x: (u - v) * 16, y: (u + v) * 8 - z });

/** Steps of 1/40 from a to b, counted as integers so that no sum drifts. */
function steps(a: number, b: number): number[] {
  const n = Math.floor((b - a) * 40 + 1e-9);
  const out: number[] = [];
  for (let i = 0; i <= n; i++) out.push(a + i / 40);
  return out;
}

export function drawBox(p: PixelCanvas, { uA, vA, zA, uB, vB, zB, colour }: Box): void {
  const top = shadeColor(colour, 0.14);
  const left = shadeColor(colour, -0.2);
  const us = steps(uA, uB);
  const vs = steps(vA, vB);
  for (const u of us) {
    for (const v of vs) {
      const q = at(u, v, zB);
      p.px(q.x, q.y, top);
    }
    for (let z = zA; z < zB; z++) {
      const q = at(u, vB, z);
      p.px(q.x, q.y, left);
    }
  }
  for (const v of vs) {
    for (let z = zA; z < zB; z++) {
      const q = at(uB, v, z);
      p.px(q.x, q.y, colour);
    }
  }
}

/**
 * What a kind's drawing calls. Coordinates are those of the piece seen from the front; seen from behind
 * (rotations 2 and 3) every box and detail is turned half round the tile, and pixel offsets change sides.
 */
export class Drawer {
  readonly ops: Op[] = [];
  readonly front: boolean;

  constructor(
    readonly frame: number,
    back: boolean,
  ) {
    this.front = !back;
  }

  private u(u: number) {
    return this.front ? u : 1 - u;
  }

  private v(v: number) {
    return this.front ? v : 1 - v;
  }

  private point(u: number, v: number, z: number, dx: number, dy: number, w = 1) {
    const q = at(this.u(u), this.v(v), z);
    return { x: q.x + (this.front ? dx : -dx - w + 1), y: q.y + dy };
  }

  box(uA: number, vA: number, zA: number, uB: number, vB: number, zB: number, colour: string): this {
    const box = this.front
      ? { uA, vA, zA, uB, vB, zB, colour }
      : { uA: 1 - uB, vA: 1 - vB, zA, uB: 1 - uA, vB: 1 - vA, zB, colour };
    this.ops.push({ box });
    return this;
  }

  /** Anything drawn straight on the image (the joined floor pieces). */
  raw(draw: (p: PixelCanvas) => void): this {
    this.ops.push({ draw });
    return this;
  }

  rect(u: number, v: number, z: number, dx: number, dy: number, w: number, h: number, colour: string): this {
    const q = this.point(u, v, z, dx, dy, w);
    return this.raw((p) => p.rect(q.x, q.y, w, h, colour));
  }

  px(u: number, v: number, z: number, dx: number, dy: number, colour: string): this {
    return this.rect(u, v, z, dx, dy, 1, 1, colour);
  }

  ell(u: number, v: number, z: number, rx: number, ry: number, colour: string, dx = 0, dy = 0): this {
    const q = this.point(u, v, z, dx, dy);
    return this.raw((p) => p.ellipse(Math.round(q.x), Math.round(q.y), rx, ry, colour));
  }

  /** A line between two offsets from one point. */
  line(
    u: number,
    v: number,
    z: number,
    x1: number,
    y1: number,
    x2: number,
    y2: number,
    colour: string,
    w = 1,
  ): this {
    const a = this.point(u, v, z, x1, y1, w);
    const b = this.point(u, v, z, x2, y2, w);
    return this.raw((p) =>
      p.line(Math.round(a.x), Math.round(a.y), Math.round(b.x), Math.round(b.y), colour, w),
    );
  }

  /** A line between two points of the tile. */
  line3(u1: number, v1: number, z1: number, u2: number, v2: number, z2: number, colour: string, w = 1): this {
    const a = this.point(u1, v1, z1, 0, 0, w);
    const b = this.point(u2, v2, z2, 0, 0, w);
    return this.raw((p) =>
      p.line(Math.round(a.x), Math.round(a.y), Math.round(b.x), Math.round(b.y), colour, w),
    );
  }

  /** A pointed tier (trees): rows narrowing from a half width at z up to an apex `height` rows higher. */
  tier(u: number, v: number, z: number, dx: number, half: number, height: number, colour: string): this {
    const q = this.point(u, v, z, dx, 0);
    return this.raw((p) => {
      for (let k = 0; k < height; k++) {
        const h = Math.round((half * (height - k)) / height);
        p.rect(Math.round(q.x) - h, Math.round(q.y) - k, 2 * h + 1, 1, colour);
      }
    });
  }

  /** An upright round body: ellipses stacked from z0 to z1, the top one in its own colour. */
  cyl(u: number, v: number, z0: number, z1: number, rx: number, ry: number, side: string, top: string): this {
    for (let z = z0; z < z1; z++) this.ell(u, v, z, rx, ry, side);
    return this.ell(u, v, z1, rx, ry, top);
  }
}

/** The sides that have a neighbour of the same kind, from the join bits. */
const openSides = (joins: number) => ({
  u0: (joins & 1) !== 0,
  u1: (joins & 2) !== 0,
  v0: (joins & 4) !== 0,
  v1: (joins & 8) !== 0,
});

/** Draws a flat floor piece (rugs, grass, deck) on its diamond, open on the joined sides. */
function drawFlat(p: PixelCanvas, kind: FurnitureKind, joins: number): void {
  const { body, border, detail } = FLATS[kind]!;
  const open = openSides(joins);
  const band = 0.16;
  const rug = kind.startsWith("rug");
  paintDiamond(p, (i, j) => {
    const u = i / 40;
    const v = j / 40;
    const inBand =
      (!open.u0 && u < band) ||
      (!open.u1 && u >= 1 - band) ||
      (!open.v0 && v < band) ||
      (!open.v1 && v >= 1 - band);
    let colour = inBand ? border : body;
    if (kind === "deck" && (v * 4) % 1 < 0.08) colour = detail;
    if (kind === "grass" && !inBand && (i * 7 + j * 13) % 29 === 0) colour = detail;
    if (rug && inBand) {
      // a fringe of dots halfway into the band, every third step along the edge
      const dot =
        (!open.u0 && i === 3 && j % 3 === 0) ||
        (!open.u1 && i === 36 && j % 3 === 0) ||
        (!open.v0 && j === 3 && i % 3 === 0) ||
        (!open.v1 && j === 36 && i % 3 === 0);
      if (dot) colour = detail;
    }
    return colour;
  });
  edgeOutline(p, open);
}

/** Paints every pixel of the tile's diamond with the colour of the cell of the 40 × 40 (u, v) grid under it. */
function paintDiamond(p: PixelCanvas, colourOf: (i: number, j: number) => string): void {
  const cell = (n: number) => Math.min(39, Math.max(0, Math.floor(n * 40)));
  for (let r = 0; r < 16; r++) {
    const h = diamondHalf(r);
    const b = (r + 0.5) / 8;
    for (let x = -h; x < h; x++) {
      const a = (x + 0.5) / 16;
      p.px(x, r, colourOf(cell((a + b) / 2), cell((b - a) / 2)));
    }
  }
}

/** The outline pixels of the diamond's edges that have no neighbour. */
function edgeOutline(p: PixelCanvas, open: { u0: boolean; u1: boolean; v0: boolean; v1: boolean }): void {
  for (let r = 0; r < 16; r++) {
    const h = diamondHalf(r);
    // rows 0..7 end on the back edges (u = 0 on the left, v = 0 on the right), rows 8..15 on the front ones
    const leftOpen = r < 8 ? open.u0 : open.v1;
    const rightOpen = r < 8 ? open.v0 : open.u1;
    if (!leftOpen) p.rect(-h, r, 2, 1, OUTLINE);
    if (!rightOpen) p.rect(h - 2, r, 2, 1, OUTLINE);
  }
}

function drawPool(d: Drawer, joins: number, frame: number): void {
  const open = openSides(joins);
  const water = "#4fb3d9";
  const deep = shadeColor(water, -0.18);
  d.raw((p) => {
    paintDiamond(p, (i, j) => {
      if ((i + 3 * j + 4 * frame) % 17 === 0 || (5 * i + j + 7 * frame) % 23 === 0) return "#bfe9f7";
      return (!open.u0 && i / 40 < 0.22) || (!open.v0 && j / 40 < 0.22) ? deep : water;
    });
    // a line just outside the far edges
    for (let r = 0; r < 8; r++) {
      const h = diamondHalf(r);
      if (!open.u0) p.rect(-h, r - 1, 2, 1, OUTLINE);
      if (!open.v0) p.rect(h - 2, r - 1, 2, 1, OUTLINE);
    }
  });
  const coping = "#e6dccb";
  const w = 0.14;
  if (!open.u0) d.box(0, 0, 0, w, 1, 3, coping);
  if (!open.v0) d.box(0, 0, 0, 1, w, 3, coping);
  if (!open.u1) d.box(1 - w, 0, 0, 1, 1, 3, coping);
  if (!open.v1) d.box(0, 1 - w, 0, 1, 1, 3, coping);
}

const NPC_LOOKS: Partial<Record<FurnitureKind, (typeof keeperLooks)[keyof typeof keeperLooks]>> = keeperLooks;

function buildSprite(kind: FurnitureKind, rot: number, frame: number, joins: number): FurnitureSpriteRecord {
  const h = headRoom(kind);
  const height = h + 18;
  const npc = NPC_LOOKS[kind];
  if (npc) {
    const image = new PixelCanvas(SPRITE_WIDTH, height);
    const cat = catSprite(npc, "stand", false, false, frame === 8);
    image.stamp(cat, ANCHOR_X - CAT_FOOT.x, h + 8 - CAT_FOOT.y);
    return { image, front: null, anchorX: ANCHOR_X, anchorY: h };
  }
  if (rot === 1 || rot === 3) {
    const drawn = furnitureSprite(kind, rot - 1, frame, joins);
    return { ...drawn, image: drawn.image.mirrored(), front: drawn.front?.mirrored() ?? null };
  }
  const image = new PixelCanvas(SPRITE_WIDTH, height).origin(ANCHOR_X, h);
  if (FLATS[kind]) {
    drawFlat(image, kind, joins);
    return { image, front: null, anchorX: ANCHOR_X, anchorY: h };
  }
  const d = new Drawer(frame, rot === 2);
  if (kind === "pool") drawPool(d, joins, frame);
  else drawKind(kind, d);
  const boxes = d.ops.filter((op): op is { box: Box } => "box" in op);
  const ops = SORTED.has(kind)
    ? [
        ...boxes.slice().sort((a, b) => a.box.zA - b.box.zA || a.box.uB + a.box.vB - (b.box.uB + b.box.vB)),
        ...d.ops.filter((op) => !("box" in op)),
      ]
    : d.ops;
  const seat = furnitureCatalog[kind].seat;
  let front: PixelCanvas | null = null;
  for (const op of ops) {
    if ("draw" in op) {
      op.draw(image);
      continue;
    }
    const { box } = op;
    const covers = seat !== undefined && box.zB > seat && (box.uA >= 0.6 || box.vA >= 0.6);
    if (covers) front ??= new PixelCanvas(SPRITE_WIDTH, height).origin(ANCHOR_X, h);
    drawBox(covers ? front! : image, box);
  }
  if (kind !== "pool") {
    image.outline(OUTLINE);
    front?.outline(OUTLINE);
  }
  return { image, front, anchorX: ANCHOR_X, anchorY: h };
}

const sprites = new Map<string, FurnitureSpriteRecord>();

export function furnitureSprite(kind: FurnitureKind, rot = 0, frame = 0, joins = 0): FurnitureSpriteRecord {
  // joined pieces look the same from every side, so their sides stay those of the room
  const turn = connects(kind) ? 0 : ((rot % 4) + 4) % 4;
  const key = `${kind}|${turn}|${frame}|${joins}`;
  let sprite = sprites.get(key);
  if (!sprite) {
    sprite = buildSprite(kind, turn, frame, joins);
    sprites.set(key, sprite);
  }
  return sprite;
}

/** How many furniture sprites are built (the benchmark). */
export const furnitureSpriteCount = () => sprites.size;
