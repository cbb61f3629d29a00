// Draws one cat sprite (24 × 34) from its look: legs, body or outfit, tail, head, ears, pattern, face, collar, hat
// and the outfit's extras, in that order, then the outline. Coordinates are the sprite's pixels; a "mirrored" row
// is repeated at x' = 24 − x.
import type { OutfitId } from "../core/enums.ts";
import type { CatLook } from "../core/records.ts";
import { catPalette, collarColors, EYE_DARK, OUTLINE, PINK, WHITE, type CatPalette } from "./palette.ts";
import { PixelCanvas, shadeColor } from "./pixel-canvas.ts";

export type CatPose = "stand" | "sit" | "walk-a" | "walk-b";

export const CAT_WIDTH = 24;
export const CAT_HEIGHT = 34;

/** The image point that stands on the tile centre. */
export const CAT_FOOT = { x: 12, y: 31 } as const;
/**
 * The foot point of a mirrored sprite. The body is centred on pixel 12 and a mirror sends pixel x to 23 − x, so
 * the same body sits on pixel 11 in the mirror image: drawn from here, a cat that turns round stays where it was.
 */
export const CAT_FOOT_MIRRORED = { x: 11, y: 31 } as const;

export const catFoot = (flip: boolean) => (flip ? CAT_FOOT_MIRRORED : CAT_FOOT);

/** Outfits whose sprites move with the animation frame. */
export const ANIMATED_OUTFITS: ReadonlySet<OutfitId> = new Set(["shadow", "bat", "monarch", "umbra"]);

/** Base, dark and light of the outfits that replace the body with a tunic. */
const TUNICS: Partial<Record<OutfitId, { base: string; dark: string; light: string }>> = {
  fireTunic: { base: "#c93f3f", dark: "#9a2b2b", light: "#e8705a" },
  forestTunic: { base: "#3f8f4f", dark: "#2c6a3a", light: "#6fbf6a" },
  waterTunic: { base: "#3f6fc9", dark: "#2a4f96", light: "#6aa3e8" },
  gerald: { base: "#3a2f2a", dark: "#241d19", light: "#55423a" },
  monarch: { base: "#15161f", dark: "#1b1d2a", light: "#2a3049" },
  umbra: { base: "#16131d", dark: "#0c0a12", light: "#2a2536" },
};

const GOLD = "#d9b24a";
const SILVER = "#c9ccd8";

const SHADOW = {
  cloak: "#2e2640",
  cloakDark: "#1e182b",
  cloakLight: "#463b63",
  hem: "#5f4796",
  lining: "#8e2238",
  liningDark: "#6c1a2c",
  body: "#3a3050",
  bodyLight: "#4b4068",
  opening: "#7a5bb5",
};

const BAT = { wing: "#3b2a52", edge: "#5a3f7d", shade: "#241a35" };

const MONARCH = {
  plate: "#e6ebf4",
  plateShade: "#a9b5cc",
  gem: "#3d5aa8",
  gemLit: "#7fa2ff",
  crown: "#17151f",
  crownLight: "#3a4670",
  eyeGlow: "#cfe6ff",
  eyeRim: "#4f8cff",
  flameBase: "#1f3fa0",
  flameMid: "#4f8cff",
  flameTop: "#cfe6ff",
  gauntlet: "#cdd5e3",
};

const UMBRA = { gem: "#8b5cf6", gemLight: "#c4b5fd", deep: "#5b21b6" };

const GERALD = {
  hair: "#e8e4ee",
  hairShade: "#b8b2cc",
  hairLight: "#fbf9ff",
  scar: "#c23b3b",
  scarDark: "#8f2a2a",
};

/** Sway of capes, cloaks and wing tips by animation frame. */
const SWAY = [0, 1, 0, -1];

export interface CatDrawing {
  pose: CatPose;
  back: boolean;
  blink: boolean;
  /** 0..3; only the animated outfits use it. */
  frame: number;
  weaponDrawn: boolean;
}

interface Pen {
  p: PixelCanvas;
  look: CatLook;
  pal: CatPalette;
  outfit: OutfitId;
  front: boolean;
  frame: number;
  pose: CatPose;
  weaponDrawn: boolean;
}

/** Draws the sprite; callers go through the caches of cat-cache.ts. */
export function drawCat(look: CatLook, drawing: CatDrawing): PixelCanvas {
  const outfit = look.outfit ?? "none";
  const pen: Pen = {
    p: new PixelCanvas(CAT_WIDTH, CAT_HEIGHT),
    look,
    pal: catPalette(look),
    outfit,
    front: !drawing.back,
    frame: ANIMATED_OUTFITS.has(outfit) ? ((drawing.frame % 4) + 4) % 4 : 0,
    pose: drawing.pose,
    weaponDrawn: drawing.weaponDrawn,
  };
  const tunic = TUNICS[outfit];
  // outfits with a palette of their own, and the shadow's hood, leave out the collar, the hat and the marks
  const plainHead = outfit !== "shadow" && !tunic;

  if (pen.front) behindBody(pen);
  legs(pen);
  if (outfit === "shadow") shadowBody(pen);
  else if (tunic) tunicBody(pen, tunic);
  else plainBody(pen);
  if (!pen.front) overBody(pen);
  if (plainHead) collar(pen);
  pen.p.ellipse(12, 14, 7, 6, pen.pal.fur);
  ears(pen);
  headPiece(pen);
  if (plainHead) headMarks(pen);
  if (pen.front) face(pen, drawing.blink);
  if (outfit === "monarch") monarchFlames(pen);
  if (outfit === "gerald" && pen.front) geraldScar(pen);
  if (plainHead) hat(pen);
  if (outfit === "shadow" || outfit === "gerald") sword(pen);
  pen.p.outline(OUTLINE);
  return pen.p;
}

function behindBody(pen: Pen): void {
  switch (pen.outfit) {
    case "shadow":
      if (!pen.weaponDrawn) hilt(pen);
      shadowCloakBack(pen);
      return;
    case "bat":
      batSmallWings(pen);
      return;
    case "monarch":
      monarchCape(pen);
      return;
    default:
      tail(pen);
  }
}

function overBody(pen: Pen): void {
  switch (pen.outfit) {
    case "shadow":
      shadowCloak(pen);
      return;
    case "bat":
      batBigWings(pen);
      return;
    case "umbra":
      umbraFlames(pen);
      return;
    case "monarch":
      monarchCape(pen);
      return;
    default:
      tail(pen);
  }
}

function legs(pen: Pen): void {
  const { p, pal, outfit, pose } = pen;
  const tunic = TUNICS[outfit];
  const leg = outfit === "shadow" ? SHADOW.bodyLight : (tunic?.dark ?? pal.fur);
  const paw =
    outfit === "shadow"
      ? SHADOW.cloakDark
      : outfit === "monarch"
        ? MONARCH.gauntlet
        : tunic
          ? tunic.dark
          : pal.paws;
  if (pose === "sit") {
    p.rect(8, 28, 3, 2, paw).rect(13, 28, 3, 2, paw);
    return;
  }
  const ya = pose === "walk-a" ? 27 : 28;
  const yb = pose === "walk-b" ? 27 : 28;
  p.rect(9, ya, 2, 2, leg).rect(9, ya + 2, 2, 1, paw);
  p.rect(13, yb, 2, 2, leg).rect(13, yb + 2, 2, 1, paw);
}

const swing = (pose: CatPose) => (pose === "walk-a" ? 1 : pose === "walk-b" ? -1 : 0);

function arms(p: PixelCanvas, pose: CatPose, sleeve: string, hand: string): void {
  const w = swing(pose);
  p.rect(7, 22 + w, 2, 3, sleeve).rect(7, 25 + w, 2, 1, hand);
  p.rect(15, 22 - w, 2, 3, sleeve).rect(15, 25 - w, 2, 1, hand);
}

function plainBody(pen: Pen): void {
  const { p, pal, look } = pen;
  p.ellipse(12, 24, 4, 4, pal.fur);
  if (pen.front) p.ellipse(12, 25, 2, 2, pal.light);
  arms(p, pen.pose, pal.fur, pal.paws);
  if (look.pattern === "tabby") {
    p.rect(8, 23, 2, 1, pal.stripes)
      .rect(14, 23, 2, 1, pal.stripes)
      .px(8, 25, pal.stripes)
      .px(15, 25, pal.stripes);
  } else if (look.pattern === "patches") {
    p.ellipse(14, 24, 2, 2, pal.patch);
  }
}

function tunicBody(pen: Pen, colours: { base: string; dark: string; light: string }): void {
  const { p, pal, outfit, frame } = pen;
  const { base, dark, light } = colours;
  p.ellipse(12, 24, 4, 4, base);
  p.rect(8, 26, 9, 3, dark);
  if (outfit === "monarch") arms(p, pen.pose, dark, dark);
  else arms(p, pen.pose, base, pal.paws);
  if (!pen.front) {
    p.rect(12, 21, 1, 4, dark);
    if (outfit === "monarch") p.rect(9, 26, 7, 1, light);
    return;
  }
  switch (outfit) {
    case "gerald":
      p.rect(6, 21, 3, 1, "#9aa2b2").rect(6, 22, 3, 1, "#6d7484");
      p.rect(16, 21, 3, 1, "#9aa2b2").rect(16, 22, 3, 1, "#6d7484");
      p.rect(9, 25, 7, 1, "#6b4528").px(12, 25, SILVER);
      p.px(10, 23, light).px(14, 23, light);
      return;
    case "monarch": {
      p.ellipse(12, 23, 2, 2, MONARCH.plate);
      p.px(14, 23, MONARCH.plateShade).px(13, 25, MONARCH.plateShade).px(14, 24, MONARCH.plateShade);
      p.px(12, 23, MONARCH.gem);
      const w = swing(pen.pose);
      // the gauntlets' gems light up in turn
      p.px(7, 24 + w, frame % 2 === 0 ? MONARCH.gemLit : MONARCH.gem);
      p.px(16, 24 - w, frame % 2 === 0 ? MONARCH.gem : MONARCH.gemLit);
      p.rect(9, 26, 7, 1, light);
      return;
    }
    case "umbra":
      p.rect(11, 22, 3, 2, UMBRA.gem).px(12, 22, UMBRA.gemLight);
      p.rect(9, 25, 7, 1, dark).px(12, 25, SILVER);
      p.px(8, 21, SILVER).px(16, 21, SILVER);
      return;
    default:
      p.rect(9, 25, 7, 1, dark).px(12, 25, GOLD);
      p.ellipse(12, 22, 2, 1, light);
  }
}

function shadowBody(pen: Pen): void {
  const { p } = pen;
  p.ellipse(12, 24, 4, 4, SHADOW.body);
  p.rect(8, 27, 9, 2, SHADOW.body);
  arms(p, pen.pose, SHADOW.bodyLight, SHADOW.cloakDark);
  p.rect(12, 21, 1, 6, SHADOW.bodyLight);
  if (pen.front) {
    p.rect(9, 25, 7, 1, SHADOW.cloakDark).px(12, 25, GOLD);
    p.px(10, 21, GOLD).px(14, 21, GOLD);
  }
}

/** A cloak or cape hanging from the shoulders, widening downwards; its lower rows sway with the frame. */
function drape(
  pen: Pen,
  top: number,
  bottom: number,
  width: (y: number) => number,
  paint: (x: number, y: number, edge: number) => string,
): void {
  const s = SWAY[pen.frame];
  for (let y = top; y <= bottom; y++) {
    const hw = width(y);
    const shift = y > top + (bottom - top) / 2 ? s : 0;
    for (let x = 12 - hw; x <= 12 + hw; x++) {
      const edge = Math.min(x - (12 - hw), 12 + hw - x);
      pen.p.px(x + shift, y, paint(x, y, edge));
    }
  }
}

function shadowCloakBack(pen: Pen): void {
  drape(
    pen,
    20,
    29,
    (y) => Math.min(8, 5 + ((y - 20) >> 1)),
    (_x, y, edge) =>
      y === 29 ? SHADOW.hem : edge === 0 ? SHADOW.cloak : edge === 1 ? SHADOW.liningDark : SHADOW.lining,
  );
}

function shadowCloak(pen: Pen): void {
  drape(
    pen,
    17,
    30,
    (y) => Math.min(8, 4 + ((y - 17) >> 1)),
    (x, y, edge) =>
      y === 30
        ? SHADOW.hem
        : edge === 0
          ? SHADOW.cloakDark
          : y > 21 && (x === 9 || x === 15)
            ? SHADOW.cloakDark
            : edge === 1 && y > 19
              ? SHADOW.cloakLight
              : SHADOW.cloak,
  );
}

function monarchCape(pen: Pen): void {
  const { base, dark, light } = TUNICS.monarch!;
  if (pen.front) {
    drape(
      pen,
      19,
      30,
      (y) => Math.min(9, 6 + Math.floor((y - 19) / 3)),
      (_x, y, edge) => (y === 30 ? base : edge === 0 ? light : dark),
    );
    return;
  }
  drape(
    pen,
    18,
    30,
    (y) => Math.min(9, 5 + Math.floor((y - 18) / 3)),
    (x, y, edge) =>
      y === 30
        ? dark
        : edge === 0
          ? dark
          : (x === 9 || x === 15) && y > 20
            ? light
            : (x + y) % 7 === 0
              ? dark
              : base,
  );
}

function batSmallWings(pen: Pen): void {
  const rows: [number, number, number][] = [
    [22, 5, 7],
    [23, 4, 7],
    [24, 3, 7],
    [25, 3, 6],
  ];
  for (const [y, from, to] of rows) {
    for (let x = from; x <= to; x++) {
      const colour = x === from ? BAT.edge : x === to ? BAT.shade : BAT.wing;
      pen.p.px(x, y, colour).px(24 - x, y, colour);
    }
  }
}

function batBigWings(pen: Pen): void {
  const flap = SWAY[pen.frame];
  for (let d = 0; d <= 12; d++) {
    const tip = d >= 8 ? flap : 0;
    const top = 21 - Math.floor(d * 0.55) + tip;
    const bottom = 26 - Math.floor(d / 3) + (d % 4 === 1 ? 1 : 0) + tip;
    for (let y = top; y <= bottom; y++) {
      const colour =
        y === top ? BAT.edge : y === bottom ? BAT.shade : d % 4 === 0 && y > top + 1 ? BAT.shade : BAT.wing;
      pen.p.px(12 - d, y, colour).px(12 + d, y, colour);
    }
  }
}

function umbraFlames(pen: Pen): void {
  const heights = [
    [6, 9, 7],
    [8, 6, 9],
    [5, 8, 6],
  ][pen.frame % 3];
  [7, 12, 17].forEach((x, i) => {
    const h = heights[i];
    for (let k = 0; k < h; k++) {
      const y = 28 - k;
      const colour = k === h - 1 ? UMBRA.gemLight : k >= h - 3 ? UMBRA.deep : UMBRA.gem;
      pen.p.px(x, y, colour);
      if (k < h / 2) pen.p.px(x + 1, y, k >= h - 3 ? UMBRA.deep : UMBRA.gem);
    }
  });
}

function collar(pen: Pen): void {
  const kind = pen.look.collar ?? "none";
  if (kind === "none") return;
  pen.p.rect(9, 20, 7, 1, collarColors[kind]);
  if (kind === "bell" && pen.front) pen.p.rect(12, 21, 2, 2, "#f2cf4a").px(12, 22, "#b98a2a");
}

function tail(pen: Pen): void {
  const { p, pal, look, front } = pen;
  const kind = look.tail ?? "plain";
  const siamese = look.pattern === "siamese";
  const fur = siamese ? pal.points : pal.fur;
  const tip = look.pattern === "tuxedo" ? WHITE : siamese ? pal.points : pal.accent;
  const middle = look.pattern === "tabby" ? pal.stripes : fur;
  const x0 = front ? 5 : 15;
  const d = front ? -1 : 1;
  if (kind === "short") {
    p.rect(x0, 24, 2, 2, fur).rect(x0 + d, 23, 2, 2, tip);
    return;
  }
  p.rect(x0, 24, 2, 2, fur)
    .rect(x0 + d, 22, 2, 2, middle)
    .rect(x0 + d, 20, 2, 2, fur);
  if (kind === "fluffy") {
    const e = front ? -1 : 2;
    p.rect(x0 + e, 23, 1, 3, fur).rect(x0 + d + e, 19, 1, 5, fur);
    p.ellipse(x0 + 2 * d + (front ? 0 : 1), 17, 2, 2, tip);
    return;
  }
  p.rect(x0 + 2 * d, 18, 2, 2, tip);
}

function ears(pen: Pen): void {
  const { p, pal, look, front } = pen;
  const fur = look.pattern === "siamese" ? pal.points : pal.fur;
  const row = (y: number, from: number, to: number) => {
    p.rect(from, y, to - from + 1, 1, fur).rect(24 - to, y, to - from + 1, 1, fur);
  };
  if (look.ears === "folded") {
    row(8, 5, 8);
    row(9, 5, 9);
    p.rect(5, 7, 3, 1, pal.accent).rect(17, 7, 3, 1, pal.accent);
    return;
  }
  row(6, 6, 6);
  row(7, 5, 7);
  row(8, 5, 8);
  row(9, 5, 9);
  if (front) p.rect(6, 8, 2, 1, PINK).rect(16, 8, 2, 1, PINK);
  if (look.ears === "tufted") {
    for (const [x, y] of [
      [6, 5],
      [5, 5],
      [6, 4],
      [18, 5],
      [19, 5],
      [18, 4],
    ]) {
      p.px(x, y, pal.light);
    }
  }
}

function headPiece(pen: Pen): void {
  const tunic = TUNICS[pen.outfit];
  switch (pen.outfit) {
    case "shadow":
      shadowHood(pen);
      return;
    case "gerald":
      geraldHair(pen);
      return;
    case "monarch":
      monarchCrown(pen);
      return;
    case "umbra": {
      const lit = pen.frame % 2 === 0;
      pen.p.px(9, lit ? 6 : 7, UMBRA.gem).px(15, lit ? 5 : 6, UMBRA.deep);
      return;
    }
    default:
      if (tunic) tunicHood(pen, tunic);
  }
}

function tunicHood(pen: Pen, colours: { base: string; dark: string; light: string }): void {
  const { p } = pen;
  p.rect(8, 7, 9, 1, colours.base).rect(6, 8, 13, 1, colours.base).rect(5, 9, 15, 4, colours.base);
  if (!pen.front) {
    p.rect(12, 7, 1, 6, colours.dark);
    return;
  }
  p.rect(3, 10, 2, 1, colours.base).rect(2, 11, 3, 1, colours.base).rect(1, 12, 2, 1, colours.dark);
  p.rect(8, 8, 2, 1, colours.light);
}

function shadowHood(pen: Pen): void {
  const { p, pal, front } = pen;
  const ear = (y: number, from: number, to: number) => {
    for (let x = from; x <= to; x++) {
      const colour = x === to ? SHADOW.cloakLight : SHADOW.cloak;
      p.px(x, y, colour).px(24 - x, y, colour);
    }
  };
  ear(5, 5, 5);
  ear(6, 4, 6);
  ear(7, 4, 7);
  ear(8, 4, 8);
  p.ellipse(12, 14, 8, 6, SHADOW.cloak);
  p.rect(4, 9, 17, 3, SHADOW.cloak);
  p.px(6, 10, SHADOW.cloakLight)
    .px(18, 10, SHADOW.cloakLight)
    .px(5, 14, SHADOW.cloakDark)
    .px(19, 15, SHADOW.cloakDark);
  if (!front) {
    p.rect(12, 9, 1, 10, SHADOW.cloakDark);
    p.rect(7, 19, 11, 1, SHADOW.hem);
    return;
  }
  p.ellipse(12, 15, 6, 5, SHADOW.opening);
  p.ellipse(12, 15, 5, 4, pal.fur);
  const band = shadeColor(pal.fur, pal.dark ? -0.35 : -0.3);
  p.rect(11, 11, 3, 1, band).rect(9, 12, 7, 1, band);
}

function geraldHair(pen: Pen): void {
  const { p, front } = pen;
  const { hair, hairShade, hairLight } = GERALD;
  if (front) {
    p.rect(8, 7, 9, 1, hair).rect(6, 8, 13, 3, hair);
    p.rect(4, 10, 3, 9, hair).rect(18, 10, 3, 9, hair).rect(5, 19, 2, 2, hair).rect(18, 19, 2, 2, hair);
    p.rect(6, 11, 1, 8, hairShade).rect(18, 11, 1, 8, hairShade).rect(9, 10, 7, 1, hairShade);
    p.px(9, 8, hairLight).px(11, 7, hairLight).px(5, 12, hairLight).px(19, 12, hairLight);
    return;
  }
  p.ellipse(12, 14, 7, 6, hair);
  p.rect(5, 15, 3, 7, hair).rect(17, 15, 3, 7, hair);
  for (const x of [8, 12, 16]) p.rect(x, 11, 1, 8, hairShade);
  p.px(10, 9, hairLight).px(14, 9, hairLight).px(6, 13, hairLight);
}

function geraldScar(pen: Pen): void {
  pen.p
    .px(17, 11, GERALD.scar)
    .px(16, 12, GERALD.scar)
    .px(16, 16, GERALD.scarDark)
    .px(17, 17, GERALD.scarDark);
}

function monarchCrown(pen: Pen): void {
  const { p } = pen;
  if (!pen.front) {
    p.ellipse(12, 13, 7, 5, MONARCH.crown);
    p.px(9, 12, MONARCH.crownLight).px(15, 15, MONARCH.crownLight);
  }
  p.rect(7, 6, 11, 3, MONARCH.crown);
  for (const [x, y] of [
    [7, 4],
    [7, 5],
    [10, 5],
    [12, 3],
    [12, 4],
    [12, 5],
    [14, 5],
    [17, 4],
    [17, 5],
  ]) {
    p.px(x, y, MONARCH.crown);
  }
  p.px(8, 7, MONARCH.crownLight).px(12, 7, MONARCH.crownLight).px(16, 7, MONARCH.crownLight);
  p.px(12, 4, MONARCH.crownLight);
}

function headMarks(pen: Pen): void {
  const { p, pal, look, front } = pen;
  if (look.pattern === "patches") {
    p.ellipse(front ? 8 : 15, 12, 3, 3, pal.patch).rect(16, 7, 3, 2, pal.patch);
  } else if (look.pattern === "tabby") {
    const s = pal.stripes;
    p.rect(10, 9, 1, 2, s).rect(12, 8, 1, 3, s).rect(14, 9, 1, 2, s);
    p.rect(5, 14, 2, 1, s).rect(17, 14, 2, 1, s);
    if (!front) p.rect(9, 13, 6, 1, s).rect(10, 16, 4, 1, s);
  }
}

function face(pen: Pen, blink: boolean): void {
  const { p, pal, look, outfit } = pen;
  const siamese = look.pattern === "siamese" && outfit !== "shadow";
  if (siamese) p.ellipse(13, 17, 4, 2, pal.points).rect(11, 12, 4, 5, pal.points);
  else p.ellipse(13, 17, 3, 2, pal.light);
  eyes(pen, blink);
  p.rect(12, 16, 2, 1, PINK);
  const mouth = siamese ? pal.light : pal.accent;
  p.px(12, 18, mouth).px(13, 18, mouth);
  if (outfit !== "shadow") {
    const blush = shadeColor(PINK, 0.15);
    p.px(7, 16, blush).px(18, 16, blush);
  }
  if (outfit === "bat") p.px(11, 19, WHITE).px(14, 19, WHITE);
}

function eyes(pen: Pen, blink: boolean): void {
  const { p, pal, look, outfit } = pen;
  if (blink) {
    p.rect(9, 14, 2, 1, EYE_DARK).rect(15, 14, 2, 1, EYE_DARK);
    return;
  }
  let dark = EYE_DARK;
  let iris = pal.eyes;
  if (outfit === "monarch") [dark, iris] = [MONARCH.eyeRim, MONARCH.eyeGlow];
  else if (outfit === "umbra") [dark, iris] = [UMBRA.deep, UMBRA.gemLight];
  switch (look.eyeShape ?? "round") {
    case "round":
      p.rect(9, 13, 2, 3, dark).rect(15, 13, 2, 3, dark);
      p.px(10, 15, iris).px(16, 15, iris);
      p.px(9, 13, WHITE).px(15, 13, WHITE);
      return;
    case "wide":
      p.rect(8, 13, 3, 3, dark).rect(15, 13, 3, 3, dark);
      p.rect(9, 15, 2, 1, iris).rect(16, 15, 2, 1, iris).px(10, 14, iris).px(17, 14, iris);
      p.px(8, 13, WHITE).px(15, 13, WHITE);
      return;
    case "sleepy":
      p.rect(9, 14, 2, 2, dark).rect(15, 14, 2, 2, dark);
      p.px(10, 15, iris).px(16, 15, iris);
      p.rect(8, 13, 4, 1, pal.accent).rect(14, 13, 4, 1, pal.accent);
      return;
    case "sharp":
      p.rect(9, 14, 2, 2, dark).rect(15, 14, 2, 2, dark);
      p.px(8, 13, dark).px(9, 13, dark).px(16, 13, dark).px(17, 13, dark);
      p.px(10, 15, iris).px(15, 15, iris).px(10, 14, iris).px(15, 14, iris);
  }
}

function monarchFlames(pen: Pen): void {
  const heights = [2, 3, 4, 3];
  (
    [
      [3, 27],
      [20, 26],
      [21, 20],
      [2, 21],
    ] as const
  ).forEach(([x, y], i) => {
    const h = heights[(pen.frame + i) % 4];
    for (let k = 0; k < h; k++) {
      pen.p.px(x, y - k, k === 0 ? MONARCH.flameBase : k === h - 1 ? MONARCH.flameTop : MONARCH.flameMid);
    }
  });
}

function hat(pen: Pen): void {
  const { p } = pen;
  switch (pen.look.hat) {
    case "santa":
      p.rect(8, 6, 10, 2, "#d92d2d").rect(9, 4, 9, 2, "#d92d2d").rect(11, 2, 8, 2, "#d92d2d");
      p.rect(14, 1, 6, 1, "#b02020");
      p.rect(6, 8, 13, 2, WHITE).rect(19, 1, 3, 3, WHITE);
      return;
    case "beanie":
      p.rect(7, 5, 11, 4, "#2fa5a0").rect(8, 4, 9, 1, "#2fa5a0");
      p.rect(6, 8, 13, 2, "#1f7f7b");
      p.rect(11, 2, 3, 2, "#f2cf4a");
      return;
    case "crown":
      p.rect(8, 6, 9, 3, "#f2cf4a");
      for (const x of [8, 12, 16]) p.rect(x, 4, 1, 2, "#f2cf4a");
      p.px(10, 7, "#d92d2d").px(14, 7, "#6cc3f5");
      return;
    case "bow":
      p.rect(15, 5, 2, 3, "#ef5da8").rect(19, 5, 2, 3, "#ef5da8").rect(17, 6, 2, 1, "#c93f88");
  }
}

/** Guard, grip and pommel of the sword worn on the back. */
function hilt(pen: Pen): void {
  const { p } = pen;
  p.px(17, 17, GOLD).px(18, 18, GOLD).px(19, 19, GOLD);
  p.px(19, 17, "#6b4630").px(20, 16, "#6b4630").px(20, 17, "#6b4630");
  p.rect(21, 14, 2, 2, GOLD).px(22, 14, "#8e2238");
}

function sword(pen: Pen): void {
  const { p, outfit, front, weaponDrawn } = pen;
  const shadow = outfit === "shadow";
  if (weaponDrawn) {
    if (!front) p.line(8, 20, 16, 27, shadow ? SHADOW.cloakDark : "#241d19");
    return;
  }
  if (front) {
    // the shadow's hilt was drawn behind its body
    if (!shadow) hilt(pen);
    return;
  }
  const [blade, edge] = shadow ? ["#c2182f", "#6d0a1a"] : ["#d8e0ea", "#8f9bad"];
  for (let i = 0; i < 10; i++) p.px(17 - i, 19 + i, blade).px(17 - i, 20 + i, edge);
  p.px(7, 29, blade);
  if (shadow) p.px(7, 30, blade);
  hilt(pen);
}
