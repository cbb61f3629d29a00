// The pixel sprites of the fight: the three monsters, the boss and the four minion units. Each kind, frame,
// mirroring and white flash is drawn once and kept, so a fight of two dozen foes only copies images.
import type { MonsterKind } from "../core/enums.ts";
import type { MinionUnit } from "../core/arena.ts";
import { PixelCanvas } from "../look/pixel-canvas.ts";

export type FoeKind = MonsterKind | "boss";

export interface SpriteSize {
  width: number;
  height: number;
  footX: number;
  footY: number;
}

export const MONSTER_SIZE: SpriteSize = { width: 24, height: 34, footX: 12, footY: 31 };
export const BOSS_SIZE: SpriteSize = { width: 52, height: 64, footX: 26, footY: 61 };
export const MINION_SIZE: SpriteSize = { width: 22, height: 29, footX: 10, footY: 27 };
export const GIANT_SIZE: SpriteSize = { width: 32, height: 44, footX: 15, footY: 42 };

export const sizeOfFoe = (kind: FoeKind): SpriteSize => (kind === "boss" ? BOSS_SIZE : MONSTER_SIZE);
export const sizeOfUnit = (unit: MinionUnit): SpriteSize => (unit === "giant" ? GIANT_SIZE : MINION_SIZE);

function zombie(frame: number): PixelCanvas {
  const c = new PixelCanvas(24, 34);
  const bob = [0, 1, 0, -1][frame]!;
  // legs and trousers, stepping
  const step = frame % 2;
  c.rect(9, 24, 2, 7 - step, "#3d3a4a").rect(13, 24, 2, 6 + step, "#3d3a4a");
  c.rect(8, 30 - step, 3, 1 + step, "#5f7d58").rect(13, 30, 3, 1, "#5f7d58");
  // torn shirt
  c.rect(8, 15, 8, 9, "#6b5a4a").rect(8, 21, 2, 2, "#4a3d32").rect(13, 22, 3, 2, "#4a3d32");
  c.px(11, 23, "#4a3d32").px(15, 17, "#4a3d32");
  c.px(9, 18, "#a83246").px(9, 19, "#6d1a2a");
  // head
  c.rect(8, 6, 8, 9, "#86a77a").rect(15, 7, 1, 8, "#5f7d58").rect(9, 6, 5, 1, "#a9c79a");
  c.rect(8, 14, 8, 1, "#5f7d58");
  c.px(12, 7, "#d98a9a").px(13, 7, "#d98a9a");
  c.px(10, 9, "#f2e14a").px(13, 9, "#1a2418");
  c.rect(10, 12, 4, 1, "#1a2418");
  c.px(14, 12, "#a83246").px(14, 13, "#6d1a2a");
  // arms reaching out front, bobbing with the frame
  c.rect(14, 16 + bob, 6, 2, "#86a77a").rect(14, 17 + bob, 6, 1, "#5f7d58");
  c.rect(5, 17 - bob, 4, 2, "#86a77a").px(5, 18 - bob, "#5f7d58");
  if (frame % 2 === 1) c.px(11, 15, "#9df0a4").px(11, 16, "#9df0a4");
  return c.outline("#1a2418");
}

function skeleton(frame: number): PixelCanvas {
  const c = new PixelCanvas(24, 34);
  const swing = [0, 1, 0, -1][frame]!;
  const bone = "#ecebe0";
  const shade = "#b9b6a3";
  // legs
  c.rect(9, 23, 1, 7, bone).rect(14, 23, 1, 7, bone).rect(8, 30, 3, 1, shade).rect(13, 30, 3, 1, shade);
  c.rect(9, 21, 6, 2, shade).rect(10, 21, 4, 1, bone);
  // spine and ribs
  c.rect(11, 13, 2, 8, shade);
  for (const y of [14, 16, 18]) c.rect(8, y, 8, 1, bone);
  c.rect(8, 15, 1, 3, shade).rect(15, 15, 1, 3, shade);
  // skull with sockets, red eyes and teeth
  c.rect(8, 4, 8, 8, bone).rect(15, 5, 1, 7, shade).rect(9, 11, 6, 1, shade);
  c.rect(9, 7, 2, 2, "#1d1a26").rect(13, 7, 2, 2, "#1d1a26");
  c.px(10, 8, "#ff5a5a").px(13, 8, "#ff5a5a");
  c.px(9, 10, "#1d1a26").px(11, 10, "#1d1a26").px(13, 10, "#1d1a26");
  // swinging arms
  c.rect(6, 14 + swing, 1, 6, bone).px(6, 20 + swing, shade);
  c.rect(17, 14 - swing, 1, 6, bone).px(17, 20 - swing, shade);
  c.rect(7, 14, 1, 1, bone).rect(16, 14, 1, 1, bone);
  return c.outline("#231f2e");
}

const SLIME_SIZES: readonly [number, number][] = [
  [7, 5],
  [9, 3],
  [5, 7],
  [8, 4],
];

function slime(frame: number): PixelCanvas {
  const c = new PixelCanvas(24, 34);
  const [rx, ry] = SLIME_SIZES[frame]!;
  const cy = 31 - ry;
  c.ellipse(12, cy, rx, ry, "#4fc264");
  // a darker base and its rim
  c.rect(12 - rx + 1, 31 - 1, 2 * rx - 1, 1, "#2f9550").rect(12 - rx + 2, 31, 2 * rx - 3, 1, "#237540");
  c.px(12 - Math.ceil(rx / 2), cy - ry + 1, "#8ee89a").px(12 - Math.ceil(rx / 2) + 1, cy - ry + 1, "#e2ffe4");
  c.px(12 - Math.ceil(rx / 2), cy - ry + 2, "#8ee89a");
  if (frame === 1) c.rect(9, cy, 2, 1, "#16321f").rect(13, cy, 2, 1, "#16321f");
  else c.rect(10, cy - 1, 1, 2, "#16321f").rect(14, cy - 1, 1, 2, "#16321f");
  return c.outline("#12301c");
}

function boss(frame: number): PixelCanvas {
  const c = new PixelCanvas(52, 64);
  const hot = frame >= 2;
  const bone = "#ecebe0";
  const shade = "#b9b6a3";
  // the long staff in the left hand (the viewer's right), with a bone ornament
  c.rect(41, 12, 2, 49, "#5a4230").rect(39, 8, 6, 5, bone).rect(40, 9, 4, 3, shade).px(41, 10, "#1b0f16");
  // robe with a ragged hem
  c.rect(15, 26, 22, 33, "#4d1321");
  for (let x = 15; x < 37; x++) if ((x + frame) % 3 !== 0) c.px(x, 59, "#4d1321");
  for (let x = 15; x < 37; x += 2) c.px(x, 58, "#7a1f33");
  c.rect(15, 26, 1, 33, "#7a1f33").rect(36, 26, 1, 33, "#7a1f33").rect(25, 34, 2, 24, "#7a1f33");
  // bone feet under the hem
  c.rect(20, 60, 4, 1, bone).rect(28, 60, 4, 1, bone);
  // ribs over the chest and the glowing core
  for (const y of [28, 31, 34]) c.rect(19, y, 14, 1, shade).rect(20, y, 12, 1, bone);
  c.rect(23, 30, 6, 6, hot ? "#ff7a3c" : "#e0562a").rect(25, 32, 2, 2, "#ffd27a");
  // shoulder guards with gold studs
  c.rect(10, 22, 10, 6, "#7a1f33").rect(11, 22, 8, 2, "#a3304a");
  c.rect(32, 22, 10, 6, "#7a1f33").rect(33, 22, 8, 2, "#a3304a");
  c.px(12, 25, "#e5b84a").px(16, 25, "#e5b84a").px(35, 25, "#e5b84a").px(39, 25, "#e5b84a");
  c.px(14, 26, "#a87a22").px(37, 26, "#a87a22");
  // bone arms: the right one hangs, the left holds the staff
  const sway = frame % 2;
  c.rect(11, 28, 3, 14 + sway, bone)
    .rect(13, 28, 1, 14 + sway, shade)
    .rect(10, 42 + sway, 5, 3, bone);
  c.rect(38, 28, 3, 10, bone).rect(38, 28, 1, 10, shade).rect(38, 38, 5, 3, bone);
  // the skull
  c.rect(18, 8, 16, 14, bone).rect(33, 9, 1, 13, shade).rect(19, 20, 14, 2, shade);
  c.rect(20, 12, 4, 4, "#1b0f16").rect(28, 12, 4, 4, "#1b0f16");
  const eye = hot ? "#ffd27a" : "#ff7a3c";
  c.rect(21, 13, 2, 2, eye).rect(29, 13, 2, 2, eye);
  c.px(25, 17, "#1b0f16").px(26, 17, "#1b0f16");
  for (let x = 21; x < 32; x += 2) c.px(x, 20, "#1b0f16");
  // the gold crown with its gems
  c.rect(18, 5, 16, 3, "#e5b84a").rect(18, 7, 16, 1, "#a87a22");
  for (const x of [18, 22, 26, 30, 33]) c.rect(x, 2, 1, 3, "#e5b84a");
  c.px(22, 6, "#ff7a3c").px(26, 6, "#6cc3f5").px(30, 6, "#ff7a3c");
  return c.outline("#1b0f16");
}

function mage(frame: number): PixelCanvas {
  const c = new PixelCanvas(22, 29);
  // robe, hood and belt
  c.rect(5, 10, 10, 16, "#2b2140").rect(5, 10, 1, 16, "#1a1329").rect(14, 10, 1, 16, "#43336a");
  c.rect(5, 17, 10, 1, "#6f4fb0");
  c.rect(6, 2, 8, 8, "#2b2140").rect(7, 2, 6, 1, "#43336a");
  // bone face in the hood
  c.rect(7, 4, 6, 5, "#ebe5d3").rect(12, 4, 1, 5, "#b3aa94");
  c.px(8, 6, "#1a1329").px(11, 6, "#1a1329").px(8, 5, "#d8ccff").px(11, 5, "#d8ccff");
  // the staff with its violet gem
  const lift = frame;
  c.rect(17, 6 - lift, 1, 20, "#5a4230")
    .rect(16, 3 - lift, 3, 3, "#8b5cf6")
    .px(17, 3 - lift, "#d8ccff");
  c.rect(14, 14, 3, 2, "#ebe5d3");
  return c.outline("#120d1c");
}

function blade(frame: number): PixelCanvas {
  const c = new PixelCanvas(22, 29);
  const bone = "#ebe5d3";
  // bone legs, violet tunic, bone arms
  c.rect(7, 19, 1, 7, bone)
    .rect(11, 19, 1, 7, bone)
    .rect(6, 26, 3, 1, "#b3aa94")
    .rect(10, 26, 3, 1, "#b3aa94");
  c.rect(5, 11, 9, 8, "#5b21b6").rect(5, 11, 9, 1, "#8b5cf6");
  c.rect(6, 3, 7, 7, bone).rect(12, 4, 1, 6, "#b3aa94");
  c.px(7, 6, "#120d1c").px(10, 6, "#120d1c");
  c.rect(3, 12, 1, 6, bone).rect(15, 10, 1, 6, bone);
  // the raised sword: its tip rises a pixel on the second frame
  const tip = frame;
  c.rect(16, 1 - tip, 1, 10, bone)
    .rect(17, 1 - tip, 1, 10, "#d8ccff")
    .rect(14, 10, 5, 1, "#b3aa94");
  return c.outline("#120d1c");
}

function giant(frame: number): PixelCanvas {
  const c = new PixelCanvas(32, 44);
  const bone = "#ebe5d3";
  const shade = "#b3aa94";
  // robe
  c.rect(7, 15, 18, 24, "#2b2140").rect(7, 15, 2, 24, "#1a1329").rect(23, 15, 2, 24, "#43336a");
  c.rect(10, 40, 4, 2, bone).rect(18, 40, 4, 2, bone);
  // ribs over the glowing core
  c.rect(12, 19, 8, 8, "#5b21b6").rect(14, 21, 4, 4, "#8b5cf6").rect(15, 22, 2, 2, "#d8ccff");
  for (const y of [19, 22, 25]) c.rect(11, y, 10, 1, shade);
  // skull
  c.rect(10, 3, 12, 11, bone).rect(21, 4, 1, 10, shade);
  c.rect(12, 7, 3, 2, "#120d1c").rect(17, 7, 3, 2, "#120d1c").px(13, 7, "#d8ccff").px(18, 7, "#d8ccff");
  for (let x = 12; x < 21; x += 2) c.px(x, 12, "#120d1c");
  // big bone fists, raised on the second frame
  const up = frame * 3;
  c.rect(3, 17 - up, 4, 12, bone)
    .rect(1, 29 - up, 7, 6, bone)
    .rect(1, 33 - up, 7, 2, shade);
  c.rect(25, 17, 4, 12, bone).rect(24, 29, 7, 6, bone).rect(24, 33, 7, 2, shade);
  return c.outline("#120d1c");
}

function soldier(frame: number): PixelCanvas {
  const c = new PixelCanvas(22, 29);
  // black shadow knight with blue trims, a glowing visor and a lance
  c.rect(6, 19, 2, 7, "#0b0c15").rect(11, 19, 2, 7, "#0b0c15");
  c.rect(5, 10, 10, 10, "#1a1d2e").rect(5, 10, 10, 1, "#3d5aa8").rect(5, 19, 10, 1, "#3d5aa8");
  c.rect(6, 2, 8, 8, "#0b0c15").rect(6, 2, 8, 1, "#3d5aa8").rect(7, 5, 6, 1, "#cfe6ff");
  c.px(8, 5, "#4f8cff").px(11, 5, "#4f8cff");
  const thrust = frame;
  c.rect(15 + thrust, 2, 1, 23, "#3d5aa8").rect(14 + thrust, 0, 3, 2, "#cfe6ff");
  c.rect(14, 13, 3, 2, "#1a1d2e");
  return c.outline("#05060c");
}

const drawFoe: Record<FoeKind, (frame: number) => PixelCanvas> = { zombie, skeleton, slime, boss };
const drawUnit: Record<MinionUnit, (frame: number) => PixelCanvas> = { mage, blade, giant, soldier };

/** The silhouette of a sprite in white. */
function whitened(image: PixelCanvas): PixelCanvas {
  const out = new PixelCanvas(image.width, image.height);
  for (let y = 0; y < image.height; y++)
    for (let x = 0; x < image.width; x++) if (image.alphaAt(x, y) > 0) out.px(x, y, "#ffffff");
  return out;
}

const cache = new Map<string, PixelCanvas>();

function cached(key: string, base: () => PixelCanvas, mirror: boolean, white: boolean): PixelCanvas {
  const full = `${key}|${mirror ? 1 : 0}|${white ? 1 : 0}`;
  let image = cache.get(full);
  if (!image) {
    if (white) image = whitened(cached(key, base, mirror, false));
    else if (mirror) image = cached(key, base, false, false).mirrored();
    else image = base();
    cache.set(full, image);
  }
  return image;
}

/** A monster's or the boss's sprite at a frame (0..3); the boss is never mirrored. */
export function foeSprite(kind: FoeKind, frame: number, mirror = false, white = false): PixelCanvas {
  const f = ((frame % 4) + 4) % 4;
  return cached(`${kind}|${f}`, () => drawFoe[kind](f), kind !== "boss" && mirror, white);
}

/** A minion's sprite at a frame (0..1). */
export function unitSprite(unit: MinionUnit, frame: number, mirror = false): PixelCanvas {
  const f = ((frame % 2) + 2) % 2;
  return cached(`${unit}|${f}`, () => drawUnit[unit](f), mirror, false);
}

/** Draws every sprite of the fight once, so that no canvas is made during a fight. */
export function warmFightSprites(): void {
  for (const kind of Object.keys(drawFoe) as FoeKind[])
    for (let f = 0; f < 4; f++)
      for (const mirror of [false, true])
        for (const white of [false, true]) void foeSprite(kind, f, mirror, white).canvas;
  for (const unit of Object.keys(drawUnit) as MinionUnit[])
    for (let f = 0; f < 2; f++) for (const mirror of [false, true]) void unitSprite(unit, f, mirror).canvas;
}

/** How many images the cache holds (tests). */
export const cachedFightSprites = (): number => cache.size;
