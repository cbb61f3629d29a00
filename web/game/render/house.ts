// The cabin seen from its land: the two front walls with windows and the door, a hipped roof and a chimney.
import type { ThemeId } from "../core/enums.ts";
import { OUTLINE } from "../look/palette.ts";
import { PixelCanvas, shadeColor } from "../look/pixel-canvas.ts";
import { snowOn } from "./floors.ts";
import type { Point, RoomGeometry } from "./iso.ts";

interface HousePalette {
  wall: string;
  wallDark: string;
  roof: string;
  roofDark: string;
  trim: string;
  door: string;
  glass: string;
}

const cabinHouse: HousePalette = {
  wall: "#a8794c",
  wallDark: "#8a623d",
  roof: "#b84a3e",
  roofDark: "#8e352d",
  trim: "#ead9b2",
  door: "#5a3a26",
  glass: "#ffd98a",
};

const housePalettes: Record<ThemeId, HousePalette> = {
  cabin: cabinHouse,
  forest: cabinHouse,
  plaza: cabinHouse,
  beach: {
    wall: "#f0e4c4",
    wallDark: "#d8caa4",
    roof: "#3fa7c4",
    roofDark: "#2c809a",
    trim: "#ffffff",
    door: "#7a5632",
    glass: "#bfeaf7",
  },
  night: {
    wall: "#3d3a5e",
    wallDark: "#2d2b48",
    roof: "#5d4b90",
    roofDark: "#41346a",
    trim: "#c9a24a",
    door: "#17141f",
    glass: "#ffcf8a",
  },
  cave: {
    wall: "#4d495d",
    wallDark: "#3b3748",
    roof: "#322f3f",
    roofDark: "#252230",
    trim: "#8f86a8",
    door: "#17141f",
    glass: "#b48cff",
  },
};

const EAVES = 43;
const OVERHANG = 0.45;

/** Fills a polygon by scan lines through pixel centres, asking the colour of each pixel. */
export function fillPolygon(
  p: PixelCanvas,
  points: readonly Point[],
  colourAt: (x: number, y: number) => string,
): void {
  const top = Math.floor(Math.min(...points.map((q) => q.y)));
  const bottom = Math.ceil(Math.max(...points.map((q) => q.y)));
  for (let y = top; y < bottom; y++) {
    const yc = y + 0.5;
    const xs: number[] = [];
    points.forEach((a, i) => {
      const b = points[(i + 1) % points.length];
      if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
        xs.push(a.x + ((yc - a.y) * (b.x - a.x)) / (b.y - a.y));
    });
    xs.sort((a, b) => a - b);
    for (let i = 0; i + 1 < xs.length; i += 2) {
      for (let x = Math.ceil(xs[i] - 0.5); x < Math.ceil(xs[i + 1] - 0.5); x++) p.px(x, y, colourAt(x, y));
    }
  }
}

const line = (p: PixelCanvas, a: Point, b: Point, colour: string) =>
  p.line(Math.round(a.x), Math.round(a.y), Math.round(b.x), Math.round(b.y), colour);

function drawHouse(p: PixelCanvas, room: RoomGeometry, snow: boolean, pal: HousePalette): void {
  const { cols, rows } = room;
  const gate = Math.floor(cols / 2);
  const between = (value: number, low: number, high: number) => value > low && value < high;

  // the two front walls, as columns standing on the floor's front edges
  const walls = [
    { from: room.project(0, rows), length: cols, fall: 1, colour: pal.wall, dim: 0, door: true },
    { from: room.project(cols, rows), length: rows, fall: -1, colour: pal.wallDark, dim: 1, door: false },
  ];
  for (const wall of walls) {
    const trim = wall.dim ? shadeColor(pal.trim, -0.1) : pal.trim;
    const glass = wall.dim ? shadeColor(pal.glass, -0.08) : pal.glass;
    const windows: number[] = [];
    for (let w0 = 1.2; w0 + 1.6 < wall.length - 0.6; w0 += 4) {
      if (wall.door && w0 + 1.6 > gate - 0.5 && w0 < gate + 1.5) continue;
      windows.push(w0);
    }
    for (let k = 0; k < wall.length * 16; k++) {
      const x = wall.from.x + k;
      const foot = wall.from.y + wall.fall * Math.floor(k / 2);
      const at = k / 16;
      const corner = wall.dim ? k < 2 : false;
      let colour = k % 8 === 0 ? shadeColor(wall.colour, -0.14) : wall.colour;
      if (corner) colour = shadeColor(wall.colour, 0.2);
      p.rect(x, foot - 46, 1, 47, colour);
      p.rect(x, foot - 4, 1, 5, shadeColor(colour, -0.34));
      for (const w0 of windows) {
        if (!between(at, w0, w0 + 1.6)) continue;
        p.rect(x, foot - 34, 1, 16, trim);
        const frame = Math.abs(at - (w0 + 0.8)) < 0.08 || at < w0 + 0.15 || at > w0 + 1.45;
        if (!frame) p.rect(x, foot - 32, 1, 12, glass).px(x, foot - 26, trim);
      }
      if (wall.door && between(at, gate + 0.08, gate + 0.92)) {
        const edge = at < gate + 0.25 || at > gate + 0.75;
        p.rect(x, foot - 32, 1, 33, edge ? pal.trim : k % 4 === 0 ? shadeColor(pal.door, -0.2) : pal.door);
        if (between(at, gate + 0.68, gate + 0.76)) p.px(x, foot - 15, pal.trim);
        p.px(x, foot - 34, pal.trim).px(x, foot - 33, pal.trim);
      }
    }
  }

  // a hipped roof over the eaves
  const roof = snow ? "#eef3f8" : pal.roof;
  const roofDark = snow ? "#cdd8e6" : pal.roofDark;
  const j = Math.min(cols, rows) / 2;
  const rise = Math.round(Math.min(cols, rows) * 4.4) + 8;
  const ridge = EAVES + rise;
  const o = OVERHANG;
  const e00 = room.project(-o, -o, EAVES);
  const e10 = room.project(cols + o, -o, EAVES);
  const e11 = room.project(cols + o, rows + o, EAVES);
  const e01 = room.project(-o, rows + o, EAVES);
  const r1 = room.project(j, j, ridge);
  const alongX = cols >= rows;
  const r2 = alongX ? room.project(cols - j, j, ridge) : room.project(j, rows - j, ridge);
  const back = shadeColor(roofDark, -0.12);
  fillPolygon(p, alongX ? [e00, e10, r2, r1] : [e00, e10, r1], () => back);
  fillPolygon(p, alongX ? [e01, e00, r1] : [e01, e00, r1, r2], () => back);
  const shingles = (eaveA: Point, eaveB: Point, light: string, dark: string) => {
    const slope = (eaveB.y - eaveA.y) / (eaveB.x - eaveA.x);
    return (x: number, y: number) => {
      const row = Math.floor(eaveA.y + (x + 0.5 - eaveA.x) * slope - (y + 0.5));
      const course = Math.floor(row / 5);
      if (row % 5 === 4) return dark;
      return (x + (course % 2) * 4) % 8 === 0 ? shadeColor(light, -0.1) : light;
    };
  };
  fillPolygon(p, alongX ? [e11, e01, r1, r2] : [e11, e01, r2], shingles(e01, e11, roof, roofDark));
  fillPolygon(
    p,
    alongX ? [e10, e11, r2] : [e10, e11, r2, r1],
    shingles(e11, e10, shadeColor(roof, -0.16), shadeColor(roofDark, -0.16)),
  );
  line(p, r1, r2, shadeColor(roof, 0.28));
  line(p, e11, r2, shadeColor(roof, 0.12));
  line(p, e01, alongX ? r1 : r2, shadeColor(roof, 0.05));
  line(p, e10, alongX ? r2 : r1, shadeColor(roof, 0.05));
  line(p, e01, e11, pal.trim);
  line(p, e11, e10, shadeColor(pal.trim, -0.12));

  const chimney = room.project(0.72 * cols, 0.72 * rows, EAVES + 0.45 * rise);
  const cx = Math.round(chimney.x);
  const cy = Math.round(chimney.y);
  p.rect(cx - 3, cy - 13, 7, 13, shadeColor(pal.wallDark, -0.2));
  p.rect(cx - 3, cy - 13, 3, 13, shadeColor(pal.wall, -0.2));
  p.rect(cx - 4, cy - 15, 9, 3, snow ? "#ffffff" : pal.trim);
  p.outline(OUTLINE);
}

const houses = new Map<string, PixelCanvas>();

/** The cabin's exterior, an image of the room's size; snow on the roof in the season, as on the ground. */
export function houseExterior(room: RoomGeometry, festive: boolean, theme: ThemeId): PixelCanvas {
  const snow = snowOn(festive, theme);
  const key = `${room.layout}|${room.cols}|${room.rows}|${room.door}|${theme}|${snow ? 1 : 0}`;
  let image = houses.get(key);
  if (!image) {
    image = new PixelCanvas(room.width, room.height);
    drawHouse(image, room, snow, housePalettes[theme]);
    houses.set(key, image);
  }
  return image;
}
