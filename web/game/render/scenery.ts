// The scattered scenery around a room: trees, bushes, palms, rocks, stalagmites and glowing mushrooms, each a
// 30 × 42 sprite standing on its foot point (15, 40).
import { OUTLINE } from "../look/palette.ts";
import { PixelCanvas, mixColor, shadeColor } from "../look/pixel-canvas.ts";

export type SceneryKind = "pine" | "bush" | "palm" | "rock" | "spike" | "shroom";

export const SCENERY_WIDTH = 30;
export const SCENERY_HEIGHT = 42;
export const SCENERY_FOOT = { x: 15, y: 40 } as const;

const SNOW = "#f4f7fb";
const SWAY = [0, 1, 0, -1];
export const CYAN = "#6fe3ff";
export const VIOLET = "#b48cff";

function pine(p: PixelCanvas, big: boolean, snow: boolean, s: number): void {
  const top = big ? 34 : 26;
  const green = big ? "#2c6e49" : "#35804f";
  p.rect(14, 35, 2, 5, "#6b4528");
  let half = big ? 11 : 9;
  for (let base = 4, tier = 0; base < top; base += 7, tier++) {
    const height = Math.min(9, top - base + 1);
    const colour = tier % 2 ? shadeColor(green, -0.12) : green;
    for (let k = 0; k < height; k++) {
      const up = base + k;
      const lean = Math.round((s * up) / 30);
      const w = Math.round((half * (height - k)) / height);
      p.rect(15 - w + lean, 40 - up, 2 * w, 1, colour);
      if (snow && k === height - 3) p.rect(15 - w + lean + 1, 40 - up, Math.max(1, 2 * w - 2), 1, SNOW);
    }
    half = Math.max(2, half - 2);
  }
}

function bush(p: PixelCanvas, big: boolean, snow: boolean, s: number): void {
  const green = big ? "#3f8f55" : "#4a9c5d";
  const [rx, ry] = big ? [7, 5] : [5, 4];
  p.ellipse(15 - rx + 2 + s, 40 - ry, rx - 1, ry, shadeColor(green, -0.1));
  p.ellipse(15 + rx - 2 + s, 40 - ry, rx - 1, ry, shadeColor(green, 0.1));
  p.ellipse(15 + s, 40 - ry - 3, rx, ry, green);
  p.ellipse(15 + s - 1, 40 - ry - 5, rx - 3, 2, shadeColor(green, 0.12));
  if (snow) {
    p.rect(15 + s - rx + 2, 40 - 2 * ry - 3, 2 * rx - 3, 2, SNOW);
  } else if (big) {
    p.px(11 + s, 31, "#e76f8a")
      .px(19 + s, 33, "#e76f8a")
      .px(16 + s, 29, "#f2cf4a");
  }
}

function palm(p: PixelCanvas, big: boolean, s: number): void {
  const height = big ? 30 : 23;
  const bend = big ? 4 : -3;
  let x = 15;
  for (let up = 0; up < height; up += 3) {
    x = 15 + Math.round(Math.sin(up / 11) * bend);
    p.rect(x - 1, 40 - up - 2, 3, 3, (up / 3) % 2 ? "#8a5a34" : "#9c6b3f");
  }
  const top = { x, y: 40 - height };
  const fronds: [number, number][] = [
    [-12, 5],
    [-8, -4],
    [-2, -8],
    [5, -7],
    [11, -2],
    [12, 6],
  ];
  for (const [dx, dy] of fronds) {
    const end = { x: top.x + dx + s, y: top.y + dy + 3 };
    p.line(top.x, top.y, end.x, end.y, "#2f8a4e", 2);
    p.line(top.x, top.y, Math.round(top.x + (dx + s) * 0.7), Math.round(top.y + (dy + 3) * 0.7), "#4fb46a");
  }
}

function spike(p: PixelCanvas, big: boolean): void {
  const height = big ? 24 : 15;
  const half = big ? 5 : 4;
  for (let up = 0; up < height; up++) {
    const w = Math.max(0, Math.round(half * (1 - up / height)));
    const y = 40 - up;
    p.rect(15 - w, y, 2 * w + 1, 1, up % 6 === 5 ? "#262331" : "#3b3748");
    p.px(15 - w, y, "#4d4960");
  }
}

function shroom(p: PixelCanvas, big: boolean): void {
  const cap = big ? CYAN : VIOLET;
  const one = (x: number, stem: number) => {
    p.rect(x, 40 - stem, 1, stem + 1, "#cdd6e4");
    p.ellipse(x, 40 - stem - 1, 3, 2, cap);
    p.px(x - 1, 40 - stem - 2, mixColor(cap, "#ffffff", 0.7));
  };
  one(15, 4);
  if (big) {
    p.rect(19, 38, 1, 3, "#cdd6e4");
    p.rect(18, 37, 3, 1, cap).px(18, 37, mixColor(cap, "#ffffff", 0.7));
  }
}

function rock(p: PixelCanvas, big: boolean, snow: boolean, cave: boolean): void {
  const [body, light] = cave ? ["#3b3748", "#514d63"] : ["#8b8f9c", "#a9adb8"];
  const rx = big ? 7 : 5;
  p.ellipse(15, 38, rx, 3, body);
  p.ellipse(14, 37, rx - 3, 1, snow && !cave ? SNOW : light);
}

const sprites = new Map<string, PixelCanvas>();

export function scenerySprite(
  kind: SceneryKind,
  variant: number,
  snow: boolean,
  cave: boolean,
  frame = 0,
): PixelCanvas {
  const key = `${kind}|${variant}|${snow ? 1 : 0}|${cave ? 1 : 0}|${frame}`;
  let image = sprites.get(key);
  if (image) return image;
  image = new PixelCanvas(SCENERY_WIDTH, SCENERY_HEIGHT);
  const big = variant === 1;
  const s = SWAY[((frame % 4) + 4) % 4];
  switch (kind) {
    case "pine":
      pine(image, big, snow, s);
      break;
    case "bush":
      bush(image, big, snow, s);
      break;
    case "palm":
      palm(image, big, s);
      break;
    case "spike":
      spike(image, big);
      break;
    case "shroom":
      shroom(image, big);
      break;
    case "rock":
      rock(image, big, snow, cave);
  }
  image.outline(OUTLINE);
  sprites.set(key, image);
  return image;
}
