// Furniture sprites: every piece is drawn by code from isometric boxes and a few details, once per kind, rotation,
// frame and joins. A sprite canvas is 36 px wide and H + 18 high (H, the kind's head room); its anchor (18, H) lies
// on the tile's top corner, so the tile's diamond fills rows H..H + 16.
import { furnitureCatalog, keeperLooks } from "../core/catalogues.ts";
import type { FurnitureKind } from "../core/enums.ts";
import { catSprite } from "../look/cat-cache.ts";
import { CAT_FOOT } from "../look/cat-sprite.ts";
import { OUTLINE } from "../look/palette.ts";
import { PixelCanvas, shadeColor } from "../look/pixel-canvas.ts";
import { drawBox, Drawer, type Box } from "./drawer.ts";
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
