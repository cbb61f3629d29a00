// The ground around a room with its scattered scenery, seeded by the room owner's id so that every visitor sees
// the same trees in the same places. Every draw of the generator is taken in the order written, used or not.
import type { ThemeId } from "../core/enums.ts";
import { PixelCanvas, mixColor, shadeColor } from "../look/pixel-canvas.ts";
import type { BackdropLayer } from "./figure.ts";
import { groundColour, roomFloor, snowOn } from "./floors.ts";
import { fillTile, type Point, type RoomGeometry } from "./iso.ts";
import { CYAN, SCENERY_FOOT, scenerySprite, VIOLET, type SceneryKind } from "./scenery.ts";
import { seededGenerator } from "./seeded.ts";

export interface SceneryItem {
  x: number;
  y: number;
  kind: SceneryKind;
  variant: number;
}

export interface Backdrop {
  image: PixelCanvas;
  /** The swaying scenery, drawn every frame, sorted by y. */
  items: SceneryItem[];
}

export interface BackdropOptions {
  width: number;
  height: number;
  room: RoomGeometry;
  /** Where the room's image sits in the backdrop. */
  at: Point;
  seed: string;
  festive: boolean;
  theme: ThemeId;
  land?: number;
}

const SWAYING = new Set<SceneryKind>(["pine", "bush", "palm"]);

function pick(theme: ThemeId, p: number): SceneryKind {
  if (theme === "cave") return p < 0.5 ? "spike" : p < 0.8 ? "rock" : "shroom";
  if (theme === "beach") return p < 0.4 ? "palm" : p < 0.65 ? "bush" : "rock";
  return p < 0.55 ? "pine" : p < 0.85 ? "bush" : "rock";
}

export function buildBackdrop(options: BackdropOptions): Backdrop {
  const { width, height, room, at, seed, festive, theme } = options;
  const land = options.land ?? 0;
  const g = seededGenerator(seed);
  const snow = snowOn(festive, theme);
  const cave = theme === "cave";
  const ground = groundColour(theme, snow);
  const image = new PixelCanvas(width, height, true);
  image.rect(0, 0, width, height, ground);

  const lighter = shadeColor(ground, 0.09);
  const darker = shadeColor(ground, -0.08);
  const noise = Math.floor((width * height) / 26);
  for (let i = 0; i < noise; i++) {
    const x = g() * width;
    const y = g() * height;
    image.px(x, y, g() > 0.5 ? lighter : darker);
  }

  const tuft = cave ? shadeColor(ground, 0.16) : snow ? "#ffffff" : shadeColor(ground, -0.22);
  const tufts = Math.floor((width * height) / 900);
  for (let i = 0; i < tufts; i++) {
    const x = Math.floor(g() * width);
    const y = Math.floor(g() * height);
    image
      .px(x - 1, y - 1, tuft)
      .px(x, y, tuft)
      .px(x + 1, y - 1, tuft);
  }

  // the room's own area stays free of scenery
  const span = room.cols + room.rows;
  const free = land
    ? { centre: point(room.project(land / 2, land / 2), at), half: { x: land * 16 + 44, y: land * 8 + 46 } }
    : {
        centre: { x: at.x + room.width / 2, y: at.y + room.height / 2 + 8 },
        half: { x: span * 8 + 36, y: span * 4 + 60 },
      };
  const outside = (x: number, y: number) =>
    Math.abs(x - free.centre.x) / free.half.x + Math.abs(y - free.centre.y) / free.half.y > 1;

  const items: SceneryItem[] = [];
  const place = (item: SceneryItem) => {
    if (SWAYING.has(item.kind)) items.push(item);
    else {
      const sprite = scenerySprite(item.kind, item.variant, snow, cave, 0);
      image.stamp(sprite, item.x - SCENERY_FOOT.x, item.y - SCENERY_FOOT.y);
    }
  };
  const count = Math.floor((width * height) / 2400);
  for (let i = 0; i < count; i++) {
    const x = Math.floor(g() * width);
    const y = Math.floor(g() * (height + 20));
    const kind = pick(theme, g());
    const variant = g() > 0.5 ? 1 : 0;
    if (!outside(x, y)) continue;
    if (kind === "shroom") {
      const glow = variant === 1 ? CYAN : VIOLET;
      image.ellipse(x, y, 8, 4, mixColor(ground, glow, 0.16));
      image.ellipse(x, y, 4, 2, mixColor(ground, glow, 0.3));
    }
    place({ x, y, kind, variant });
  }

  if (land) {
    const path = shadeColor(ground, snow ? -0.12 : -0.16);
    const gate = Math.floor(room.cols / 2);
    for (let t = 0; t < 7; t++) {
      const wide = t >= 5;
      for (let dx = wide ? -1 : 0; dx <= (wide ? 1 : 0); dx++) {
        const top = point(room.project(gate + dx, room.rows + t), at);
        fillTile(image, top.x, top.y, path);
        if (t % 2 === 0) {
          image
            .px(top.x - 4, top.y + 6, shadeColor(path, -0.12))
            .px(top.x + 3, top.y + 9, shadeColor(path, -0.12));
        }
      }
    }
    const hedge = cave ? "rock" : "bush";
    const foot = (x: number, y: number) => {
      const q = point(room.project(x, y), at);
      return { x: Math.round(q.x), y: Math.round(q.y) };
    };
    for (let p = land; p > room.rows; p--) place({ ...foot(-0.4, p - 0.5), kind: hedge, variant: p % 2 });
    for (let p = land; p > room.cols; p--) place({ ...foot(p - 0.5, -0.4), kind: hedge, variant: p % 2 });
  } else {
    image.stamp(roomFloor(room, snow, theme), at.x, at.y);
  }

  items.sort((a, b) => a.y - b.y);
  return { image, items };
}

const point = (q: Point, at: Point): Point => ({ x: q.x + at.x, y: q.y + at.y });

export interface BackdropPlan {
  width: number;
  height: number;
  at: Point;
  /** The backdrop is built again only when this changes. */
  key: string;
}

const roundUp = (value: number) => Math.ceil(value / 200) * 200 + 200;

/**
 * How the world sizes and places a backdrop for a canvas. With land it is oversized by up to 200 px per axis, so
 * that ordinary resizes reuse it; without land it is the canvas plus the room, the room centred.
 */
export function planBackdrop(
  canvasWidth: number,
  canvasHeight: number,
  room: RoomGeometry,
  land: number,
  seed: string,
  festive: boolean,
  theme: ThemeId,
): BackdropPlan {
  const look = `${room.layout}|${land}|${seed}|${festive ? 1 : 0}|${theme}`;
  if (land) {
    const a = roundUp(canvasWidth);
    const b = roundUp(canvasHeight);
    return {
      width: 2 * 16 * land + a,
      height: room.originY + 16 * land + b,
      at: { x: 16 * land - room.originX + Math.floor(a / 2), y: Math.floor(b / 2) },
      key: `${look}|${a}|${b}`,
    };
  }
  return {
    width: canvasWidth + room.width,
    height: canvasHeight + room.height,
    at: { x: Math.floor(canvasWidth / 2), y: Math.floor(canvasHeight / 2) },
    key: `${look}|${canvasWidth}|${canvasHeight}`,
  };
}

/** The backdrop as the frame composer draws it, with its swaying scenery. */
export function backdropLayer(
  backdrop: Backdrop,
  at: Point,
  festive: boolean,
  theme: ThemeId,
): BackdropLayer<SceneryItem> {
  const snow = snowOn(festive, theme);
  const cave = theme === "cave";
  return {
    image: backdrop.image,
    at,
    items: backdrop.items,
    sprite: ({ kind, variant }, frame) => ({
      image: scenerySprite(kind, variant, snow, cave, frame),
      footX: SCENERY_FOOT.x,
      footY: SCENERY_FOOT.y,
    }),
  };
}
