// The room's floor with its walls, one look per theme, drawn once per layout, theme, snow and door and kept.
import type { ThemeId } from "../core/enums.ts";
import { PixelCanvas, mixColor, shadeColor } from "../look/pixel-canvas.ts";
import { fillTile, type RoomGeometry } from "./iso.ts";
import { textureHash as h } from "./seeded.ts";

/** The ground around a room. */
export function groundColour(theme: ThemeId, snow: boolean): string {
  switch (theme) {
    case "forest":
      return "#1d3a2b";
    case "cave":
      return "#121018";
    case "beach":
      return "#e3d3a0";
    case "night":
      return "#1b2a36";
    default:
      return snow ? "#dfe8f1" : "#5f9450";
  }
}

/** Snow lies in the Christmas season, and only on the cabin's and the plaza's ground. */
export const snowOn = (festive: boolean, theme: ThemeId): boolean =>
  festive && (theme === "cabin" || theme === "plaza");

export interface WallSlots {
  left: number[];
  right: number[];
}

/** Where pictures, windows, lanterns and the cave's lights go along the two walls, in tiles. */
export function wallSlots(cols: number, rows: number, door: number): WallSlots {
  const left = [door - 2.75, door + 2.4].filter((f) => f > 0.4 && f + 1.4 < rows - 0.3);
  const right: number[] = [];
  for (let s = Math.min(5, cols - 5); s + 2.4 < cols - 0.4; s += 6) right.push(s);
  return { left, right };
}

/** A doorless room is drawn as if its door were on this row. */
export const NO_DOOR = -10;

export const roomPalettes = {
  cabin: {
    wallLeft: "#56506b",
    wallRight: "#6a6382",
    door: "#241f2e",
    floorA: "#c79a62",
    floorB: "#bd8f58",
    edgeLeft: "#7d5a36",
    edgeRight: "#8f6941",
    frame: "#e9c46a",
    pictureA: "#e76f51",
    pictureB: "#2a9d8f",
    windowFrame: "#e9e4d8",
    sky: "#1d2a4a",
    star: "#f2e9a0" as string | null,
    sea: null as string | null,
    lanterns: false,
  },
  beach: {
    wallLeft: "#d6c59c",
    wallRight: "#e8dab6",
    door: "#7a5632",
    floorA: "#ecdcb0",
    floorB: "#e2cf9e",
    edgeLeft: "#b89b62",
    edgeRight: "#c9ad72",
    frame: "#ffffff",
    pictureA: "#3fa7c4",
    pictureB: "#f2903a",
    windowFrame: "#ffffff",
    sky: "#9bdcf5",
    star: null,
    sea: "#3f9fc9",
    lanterns: false,
  },
  night: {
    wallLeft: "#2b2a44",
    wallRight: "#34335a",
    door: "#12111c",
    floorA: "#5a4a52",
    floorB: "#514249",
    edgeLeft: "#2d2530",
    edgeRight: "#372d3a",
    frame: "#c9a24a",
    pictureA: "#7a5bd6",
    pictureB: "#d96b8a",
    windowFrame: "#8d86a8",
    sky: "#0e1430",
    star: "#fff4d0",
    sea: null,
    lanterns: true,
  },
};

export const cavePalette = {
  ground: "#121018",
  wallLeft: "#2a2735",
  wallRight: "#353142",
  floorA: "#484454",
  floorB: "#403c4c",
  edgeLeft: "#1d1a26",
  edgeRight: "#262331",
  mouth: "#0c0a11",
  violet: "#b48cff",
  cyan: "#6fe3ff",
};

const forestPalette = {
  grassA: "#3f7a4a",
  grassB: "#38704a",
  path: "#7d6a4a",
  edgeLeft: "#2a2118",
  edgeRight: "#352a1e",
};

const LANTERN = "#ffcf8a";
const LANTERN_TOP = "#3d3946";

/** One wall column: x, the row of its foot, and its position along the wall in tiles. */
interface WallColumn {
  k: number;
  x: number;
  foot: number;
  at: number;
}

function wallColumns(room: RoomGeometry, side: "left" | "right"): WallColumn[] {
  const n = (side === "left" ? room.rows : room.cols) * 16;
  const out: WallColumn[] = [];
  for (let k = 0; k < n; k++) {
    out.push({
      k,
      x: side === "left" ? room.originX - 1 - k : room.originX + k,
      foot: room.originY + Math.floor(k / 2),
      at: k / 16,
    });
  }
  return out;
}

/** The two bands under the floor's front edges, rising a pixel every two columns from the bottom corner. */
function frontEdges(p: PixelCanvas, room: RoomGeometry, height: number, left: string, right: string): void {
  const bottom = room.project(room.cols, room.rows);
  for (let k = 0; k < room.cols * 16; k++)
    p.rect(bottom.x - 1 - k, bottom.y - Math.floor(k / 2), 1, height, left);
  for (let k = 0; k < room.rows * 16; k++)
    p.rect(bottom.x + k, bottom.y - Math.floor(k / 2), 1, height, right);
}

function eachTile(
  room: RoomGeometry,
  paint: (x: number, y: number, top: { x: number; y: number }) => void,
): void {
  for (let x = 0; x < room.cols; x++) for (let y = 0; y < room.rows; y++) paint(x, y, room.project(x, y));
}

const between = (value: number, low: number, high: number) => value > low && value < high;

function drawWalledRoom(
  p: PixelCanvas,
  room: RoomGeometry,
  door: number,
  theme: "cabin" | "beach" | "night",
  snow: boolean,
) {
  const pal = roomPalettes[theme];
  const slots = wallSlots(room.cols, room.rows, door);
  const column = (c: WallColumn, colour: string) => {
    p.rect(c.x, c.foot - 46, 1, 47, colour);
    p.rect(c.x, c.foot - 46, 1, 2, shadeColor(colour, 0.25));
    p.rect(c.x, c.foot - 3, 1, 4, shadeColor(colour, -0.3));
  };
  for (const c of wallColumns(room, "left")) {
    column(c, pal.wallLeft);
    if (between(c.at, door + 0.15, door + 0.85)) p.rect(c.x, c.foot - 34, 1, 32, pal.door);
    for (const f of slots.left) {
      if (pal.lanterns && between(c.at, f + 0.58, f + 0.77)) {
        p.rect(c.x, c.foot - 41, 1, 5, LANTERN).px(c.x, c.foot - 42, LANTERN_TOP);
      }
      if (between(c.at, f, f + 1.35)) p.rect(c.x, c.foot - 34, 1, 14, pal.frame);
      if (between(c.at, f + 0.15, f + 1.2))
        p.rect(c.x, c.foot - 32, 1, 10, c.k % 7 < 3 ? pal.pictureA : pal.pictureB);
    }
  }
  for (const c of wallColumns(room, "right")) {
    column(c, pal.wallRight);
    for (const f of slots.right) {
      if (pal.lanterns && between(c.at, f + 1.16, f + 1.34)) {
        p.rect(c.x, c.foot - 44, 1, 5, LANTERN).px(c.x, c.foot - 45, LANTERN_TOP);
      }
      if (!between(c.at, f + 0.1, f + 2.4)) continue;
      p.rect(c.x, c.foot - 38, 1, 22, pal.windowFrame);
      if (!between(c.at, f + 0.25, f + 2.25) || Math.abs(c.at - (f + 1.25)) < 0.07) continue;
      p.rect(c.x, c.foot - 36, 1, 18, pal.sky);
      if (pal.sea) {
        p.rect(c.x, c.foot - 25, 1, 7, pal.sea);
        if ((c.k * 7) % 11 < 3) p.px(c.x, c.foot - 25, "#d6f1fa");
      }
      p.px(c.x, c.foot - 27, pal.windowFrame);
      if (snow) {
        if ((c.k * 7) % 5 === 0) p.px(c.x, c.foot - (35 - ((c.k * 13) % 16)), "#ffffff");
        p.rect(c.x, c.foot - 20, 1, 2, "#ffffff");
      } else if (pal.star && (c.k * 11) % 23 === 0) {
        p.px(c.x, c.foot - (34 - ((c.k * 5) % 6)), pal.star);
      }
    }
  }
  eachTile(room, (x, y, top) => fillTile(p, top.x, top.y, (x + y) % 2 === 0 ? pal.floorB : pal.floorA));
  frontEdges(p, room, 4, pal.edgeLeft, pal.edgeRight);
}

/** The cave's lights along its walls: violet on the left at slot + 0.7, cyan on the right at slot + 1.25. */
export function caveLights(room: RoomGeometry, door: number): { left: number[]; right: number[] } {
  const slots = wallSlots(room.cols, room.rows, door);
  return { left: slots.left.map((s) => s + 0.7), right: slots.right.map((s) => s + 1.25) };
}

const SHARDS: readonly [number, number][] = [
  [-0.34, 8],
  [-0.08, 15],
  [0.2, 11],
  [0.42, 6],
];

function drawCave(p: PixelCanvas, room: RoomGeometry, door: number): void {
  const pal = cavePalette;
  const lights = caveLights(room, door);
  for (const side of ["left", "right"] as const) {
    const seed = side === "left" ? 1 : 2;
    const wall = side === "left" ? pal.wallLeft : pal.wallRight;
    const glow = side === "left" ? pal.violet : pal.cyan;
    const near = side === "left" ? lights.left : lights.right;
    for (const c of wallColumns(room, side)) {
      const { k } = c;
      const extra =
        h(Math.floor(k / 13), seed + 7) > 0.8 ? Math.floor(h(Math.floor(k / 5), seed) * 5) + 3 : 0;
      const height = 46 + extra;
      const w = Math.floor(h(Math.floor(k / 11), seed + 3) * 7);
      const lit = near.map((light) => Math.abs(c.at - light));
      for (let o = 0; o < height; o++) {
        let colour = shadeColor(wall, (h(Math.floor((o + w) / 9), seed + 11) - 0.5) * 0.22);
        if ((o + w) % 9 === 0) colour = shadeColor(wall, -0.32);
        if (h(3 * k + seed, o) < 0.05) colour = shadeColor(wall, 0.2);
        if (o < 4) colour = shadeColor(colour, -0.3);
        if (o >= height - 2) colour = shadeColor(colour, 0.22);
        let mix = 0;
        for (const d of lit)
          mix = Math.max(mix, (1 - d / 1.5) * 0.34 * Math.max(0, 1 - Math.abs(o - 14) / 26));
        if (mix > 0) colour = mixColor(colour, glow, mix);
        p.px(c.x, c.foot - o, colour);
      }
      if (side === "left") {
        const q = (c.at - door - 0.1) / 0.8;
        if (q > 0 && q < 1) {
          const mouth = Math.round(20 + 15 * Math.sin(q * Math.PI));
          p.rect(c.x, c.foot - mouth + 1, 1, mouth, pal.mouth);
          p.px(c.x, c.foot - mouth, shadeColor(wall, 0.2));
        }
      }
      for (const light of near) {
        for (const [offset, tall] of SHARDS) {
          const d = Math.abs(c.at - (light + offset));
          if (d >= 0.085) continue;
          const core = d < 0.045;
          const size = core ? tall : tall - 2;
          for (let i = 0; i < size; i++) {
            const upper = i >= size / 2;
            const colour = core ? (upper ? mixColor(glow, "#ffffff", 0.6) : glow) : shadeColor(glow, -0.25);
            p.px(c.x, c.foot - 3 - i, colour);
          }
        }
      }
    }
  }
  const lightsAt = [
    ...lights.left.map((s) => ({ x: 0, y: s, colour: pal.violet })),
    ...lights.right.map((s) => ({ x: s, y: 0, colour: pal.cyan })),
  ];
  eachTile(room, (x, y, top) => {
    let colour = shadeColor((x + y) % 2 === 0 ? pal.floorB : pal.floorA, (h(x, y) - 0.5) * 0.12);
    for (const light of lightsAt) {
      const distance = Math.hypot(x + 0.5 - light.x, y + 0.5 - light.y);
      colour = mixColor(colour, light.colour, 0.3 * Math.max(0, 1 - distance / 3.4));
    }
    fillTile(p, top.x, top.y, colour);
    const pebble = shadeColor(colour, -0.3);
    for (let i = 0; i < 3; i++) {
      if (h(7 * x + i, 13 * y + 5) > 0.45) continue;
      const at = room.project(
        x + 0.15 + h(7 * x + i, 13 * y + 17) * 0.7,
        y + 0.15 + h(13 * y + i, 7 * x + 29) * 0.7,
      );
      p.rect(at.x, at.y, 1 + Math.floor(h(x + i, y + 31) * 3), 1, pebble);
    }
  });
  frontEdges(p, room, 4, pal.edgeLeft, pal.edgeRight);
}

function drawForest(p: PixelCanvas, room: RoomGeometry, door: number): void {
  const pal = forestPalette;
  const { cols } = room;
  const isPath = (x: number, y: number) =>
    Math.abs(y - door) <= (x > 2 && x < cols - 3 && h(x, 3) > 0.55 ? 1 : 0) && h(5 * x, 3 * y) > 0.12;
  eachTile(room, (x, y, top) => {
    const path = isPath(x, y);
    const base = path ? pal.path : (x + y) % 2 === 1 ? pal.grassA : pal.grassB;
    const colour = shadeColor(base, (h(x, y) - 0.5) * 0.16);
    fillTile(p, top.x, top.y, colour);
    const flower = h(11 * x, 7 * y) > 0.9;
    for (let i = 0; i < 4; i++) {
      const at = room.project(x + 0.2 + h(x * 4 + i, y + 41) * 0.6, y + 0.2 + h(y * 4 + i, x + 43) * 0.6);
      if (path) {
        if (i < 2) p.px(at.x, at.y, shadeColor(colour, -0.2)).px(at.x + 1, at.y, shadeColor(colour, -0.14));
      } else if (flower && i === 0) {
        p.px(at.x, at.y, h(x, y + 47) > 0.5 ? "#f2cf4a" : "#f4f1e6");
      } else {
        p.px(at.x, at.y, shadeColor(colour, 0.2)).px(at.x, at.y - 1, shadeColor(colour, 0.3));
      }
    }
  });
  if (door >= 0) {
    const burrow = room.project(0, door + 0.5);
    p.ellipse(burrow.x - 6, burrow.y - 4, 4, 3, "#3a2d20");
    p.ellipse(burrow.x - 6, burrow.y - 3, 3, 2, "#14100c");
  }
  frontEdges(p, room, 5, pal.edgeLeft, pal.edgeRight);
}

function drawPlaza(p: PixelCanvas, room: RoomGeometry, door: number, snow: boolean): void {
  const [slabA, slabB, border] = snow ? ["#c9cdd6", "#bcc1cb", "#9aa0ad"] : ["#bdb5a6", "#b0a899", "#8f8778"];
  const { cols, rows } = room;
  eachTile(room, (x, y, top) => {
    const edge = x === 0 || y === 0 || x === cols - 1 || y === rows - 1;
    const colour = shadeColor(edge ? border : (x + y) % 2 === 1 ? slabA : slabB, (h(x, y) - 0.5) * 0.1);
    fillTile(p, top.x, top.y, colour);
    const joint = shadeColor(colour, -0.14);
    const j = h(3 * x, 7 * y) * 0.3 - 0.15;
    // the joint's ends stay a little inside the slab, so that the next slab does not cover them
    const line = (a: { x: number; y: number }, b: { x: number; y: number }) =>
      p.line(Math.round(a.x), Math.round(a.y), Math.round(b.x), Math.round(b.y), joint);
    line(room.project(x + 0.06, y + 0.5 + j), room.project(x + 0.94, y + 0.5 + j));
    line(room.project(x + 0.5 - j, y + 0.06), room.project(x + 0.5 - j, y + 0.94));
    if (snow && h(5 * x, 11 * y) > 0.6) {
      const s = room.project(x + 0.25 + h(x, 5 * y) * 0.5, y + 0.25 + h(7 * x, y) * 0.5);
      p.rect(s.x, s.y, 2, 1, "#ffffff");
    }
  });
  const kerb = snow ? "#e3e7ee" : "#d8d0c0";
  for (const side of ["left", "right"] as const) {
    const colour = side === "right" ? shadeColor(kerb, -0.08) : kerb;
    for (const c of wallColumns(room, side)) {
      if (side === "left" && between(c.at, door + 0.15, door + 0.85)) continue;
      p.rect(c.x, c.foot - 4, 1, 4, colour).px(c.x, c.foot, shadeColor(colour, -0.3));
    }
  }
  frontEdges(p, room, 5, "#6f6a5e", "#7d776a");
}

const floors = new Map<string, PixelCanvas>();

/** The room's floor and walls, an image of the room's size. */
export function roomFloor(
  room: RoomGeometry,
  snow: boolean,
  theme: ThemeId = "cabin",
  doorless = false,
): PixelCanvas {
  const snowy = snow && (theme === "cabin" || theme === "plaza");
  const key = `${room.layout}|${room.cols}|${room.rows}|${room.door}|${theme}|${snowy ? 1 : 0}|${doorless ? 1 : 0}`;
  let image = floors.get(key);
  if (image) return image;
  image = new PixelCanvas(room.width, room.height);
  const door = doorless ? NO_DOOR : room.door;
  switch (theme) {
    case "cave":
      drawCave(image, room, door);
      break;
    case "forest":
      drawForest(image, room, door);
      break;
    case "plaza":
      drawPlaza(image, room, door, snowy);
      break;
    default:
      drawWalledRoom(image, room, door, theme, snowy);
  }
  floors.set(key, image);
  return image;
}
