// Whole room frames composed from the renderers the way the world will compose them: the plaza by day and the
// dungeon at night. The gallery draws them at a frozen instant, the benchmark frame after frame.
import { keeperLooks } from "../core/catalogues.ts";
import type { FurnitureKind, LayoutId, ThemeId, Weather } from "../core/enums.ts";
import { placeFor } from "../core/places.ts";
import type { CatLook, RoomItem } from "../core/records.ts";
import { catFrame, catSprite } from "../look/cat-cache.ts";
import { catFoot, type CatPose } from "../look/cat-sprite.ts";
import { backdropLayer, buildBackdrop, planBackdrop } from "../render/backdrop.ts";
import { composeRoomFrame, type CatFigure, type RoomFrame } from "../render/compose.ts";
import { roomFloor, snowOn } from "../render/floors.ts";
import { roomGeometry, type RoomGeometry } from "../render/iso.ts";
import { catLights, NightLayer, roomLights, themeDarkness } from "../render/light.ts";
import { pieceJoins, spriteFrames } from "../render/pieces.ts";
import { textureHash } from "../render/seeded.ts";
import { drawSky } from "../render/sky.ts";

export type Facing = "se" | "sw" | "ne" | "nw";

export { spriteFrames };

export interface SceneCat {
  look: CatLook;
  x: number;
  y: number;
  facing: Facing;
  moving: boolean;
  /** Offsets the blinking, 0..4 s. */
  phase: number;
  self?: boolean;
}

/** A cat as the world draws it at an instant: pose, view, mirror, blink and animation frame. */
export function catFigure(cat: SceneCat, now: number): CatFigure {
  const pose: CatPose = cat.moving ? (Math.floor(now / 140) % 2 ? "walk-b" : "walk-a") : "stand";
  const back = cat.facing === "ne" || cat.facing === "nw";
  const flip = cat.facing === "sw" || cat.facing === "nw";
  const blink = !cat.moving && (now / 1000 + cat.phase) % 4 < 0.14;
  const image = catSprite(cat.look, pose, back, flip, blink, catFrame(now, cat.moving));
  const foot = catFoot(flip);
  return { x: cat.x, y: cat.y, image, footX: foot.x, footY: foot.y };
}

export interface SceneOptions {
  width: number;
  height: number;
  layout: LayoutId;
  theme: ThemeId;
  items: readonly RoomItem[];
  seed: string;
  festive: boolean;
  doorless?: boolean;
  weather?: Weather | null;
}

/** A room ready to be drawn at any instant: floor, backdrop, joins and the night canvas are made once. */
export class Scene {
  readonly room: RoomGeometry;
  readonly frame: Omit<RoomFrame, "now" | "cats" | "self">;
  private readonly night = new NightLayer();

  constructor(readonly options: SceneOptions) {
    const { width, height, layout, theme, items, seed, festive } = options;
    const room = (this.room = roomGeometry(layout));
    const plan = planBackdrop(width, height, room, 0, seed, festive, theme);
    const backdrop = buildBackdrop({
      width: plan.width,
      height: plan.height,
      room,
      at: plan.at,
      seed,
      festive,
      theme,
    });
    // only ever drawn from now on: its pixel buffer, as large as the frame and more, can go
    backdrop.image.seal();
    this.frame = {
      width,
      height,
      offset: { x: Math.floor((width - room.width) / 2), y: Math.floor((height - room.height) / 2) },
      backdrop: backdropLayer(backdrop, plan.at, festive, theme),
      floor: roomFloor(room, snowOn(festive, theme), theme, options.doorless ?? false),
      geometry: room,
      items,
      joins: pieceJoins(items),
    };
  }

  private lights(now: number, cats: readonly SceneCat[]) {
    const { room, options } = this;
    const lights = roomLights(room, options.theme, options.items, new Set(), now, options.doorless);
    for (const cat of cats) lights.push(...catLights(room, cat.x, cat.y, cat.self ?? false));
    return lights;
  }

  /** How many lights the lighting layer draws (none in a theme without darkness). */
  lightCount(now: number, cats: readonly SceneCat[]): number {
    return themeDarkness[this.options.theme] > 0 ? this.lights(now, cats).length : 0;
  }

  draw(ctx: CanvasRenderingContext2D, now: number, cats: readonly SceneCat[], weather: Weather): void {
    const { frame, options } = this;
    const darkness = themeDarkness[options.theme];
    const self = cats.find((cat) => cat.self);
    composeRoomFrame(ctx, {
      ...frame,
      now,
      self: self ? { x: self.x, y: self.y } : null,
      cats: cats.map((cat) => catFigure(cat, now)),
      hooks: {
        lighting:
          darkness > 0 ? (c) => this.night.draw(c, frame, darkness, this.lights(now, cats)) : undefined,
        sky: (c) => drawSky(c, { width: frame.width, height: frame.height, now, weather }),
      },
    });
  }
}

const looks: CatLook[] = [
  {
    fur: "orange",
    pattern: "tabby",
    eyes: "green",
    hat: "santa",
    outfit: "none",
    eyeShape: "round",
    ears: "pointy",
    tail: "plain",
    collar: "red",
  },
  {
    fur: "black",
    pattern: "solid",
    eyes: "yellow",
    hat: "none",
    outfit: "shadow",
    eyeShape: "sharp",
    ears: "pointy",
    tail: "plain",
    collar: "none",
  },
  {
    fur: "white",
    pattern: "patches",
    eyes: "blue",
    hat: "bow",
    outfit: "none",
    eyeShape: "wide",
    ears: "folded",
    tail: "fluffy",
    collar: "bell",
  },
  {
    fur: "gray",
    pattern: "tuxedo",
    eyes: "orange",
    hat: "beanie",
    outfit: "bat",
    eyeShape: "round",
    ears: "tufted",
    tail: "short",
    collar: "blue",
  },
  {
    fur: "cream",
    pattern: "siamese",
    eyes: "blue",
    hat: "none",
    outfit: "monarch",
    eyeShape: "sleepy",
    ears: "pointy",
    tail: "plain",
    collar: "none",
  },
  {
    fur: "brown",
    pattern: "solid",
    eyes: "brown",
    hat: "crown",
    outfit: "gerald",
    eyeShape: "round",
    ears: "pointy",
    tail: "fluffy",
    collar: "none",
  },
  {
    fur: "pink",
    pattern: "tabby",
    eyes: "purple",
    hat: "none",
    outfit: "fireTunic",
    eyeShape: "wide",
    ears: "folded",
    tail: "plain",
    collar: "none",
  },
  {
    fur: "blue",
    pattern: "solid",
    eyes: "green",
    hat: "none",
    outfit: "umbra",
    eyeShape: "sharp",
    ears: "tufted",
    tail: "short",
    collar: "none",
  },
  {
    fur: "orange",
    pattern: "tuxedo",
    eyes: "yellow",
    hat: "none",
    outfit: "waterTunic",
    eyeShape: "round",
    ears: "pointy",
    tail: "plain",
    collar: "none",
  },
  {
    fur: "gray",
    pattern: "tabby",
    eyes: "green",
    hat: "santa",
    outfit: "forestTunic",
    eyeShape: "sleepy",
    ears: "pointy",
    tail: "fluffy",
    collar: "none",
  },
  { ...keeperLooks.npcseller, furColor: "#d9c2f0" },
];

const FACINGS: readonly Facing[] = ["se", "sw", "ne", "nw"];

/** n cats spread over the free tiles, each with its own look, facing and pace. */
export function sceneCats(n: number, tiles: readonly [number, number][]): SceneCat[] {
  return [...Array(n).keys()].map((i) => ({
    look: looks[i % looks.length],
    x: tiles[i % tiles.length][0],
    y: tiles[i % tiles.length][1],
    facing: FACINGS[i % 4],
    moving: i % 3 === 1,
    phase: (i * 1.3) % 4,
    self: i === 0,
  }));
}

export const PLAZA_TILES: readonly [number, number][] = [
  [6, 9],
  [4, 6],
  [8, 6],
  [6, 3],
  [10, 8],
  [2, 4],
  [7, 11],
  [11, 3],
  [3, 10],
  [10, 11],
  [5, 12],
  [1, 7],
  [12, 9],
  [8, 12],
];

export const DUNGEON_TILES: readonly [number, number][] = [...Array(24).keys()].map(
  (i) => [3 + ((i * 5) % 12), 3 + ((i * 7) % 12)] as [number, number],
);

export function plazaScene(width: number, height: number): Scene {
  const place = placeFor("place:lobby")!;
  return new Scene({
    width,
    height,
    layout: place.layout,
    theme: "plaza",
    items: place.items,
    seed: place.ownerId,
    festive: true,
  });
}

const dungeonExtras: readonly [FurnitureKind, number][] = [
  ["brazier", 4],
  ["candelabra", 2],
  ["crystal", 2],
  ["gargoyle", 30],
  ["banner", 20],
  ["chest", 26],
  ["boulder", 36],
  ["darkthrone", 4],
  ["stump", 24],
];

/**
 * The dungeon hall: its own pieces, or with `crowded` 148 more, eight of them lights: with twelve cats, the
 * benchmark's 240 sprites and 30 lights.
 */
export function dungeonScene(width: number, height: number, crowded = false): Scene {
  const place = placeFor("place:dungeon")!;
  const items: RoomItem[] = [...place.items];
  if (crowded) {
    const taken = new Set(
      items.filter((item) => item.kind !== "rugdark").map((item) => `${item.x},${item.y}`),
    );
    // free tiles in a fixed scattered order
    const free = [...Array(256).keys()]
      .map((i) => [1 + (i % 16), 1 + Math.floor(i / 16)] as const)
      .filter(([x, y]) => !taken.has(`${x},${y}`))
      .sort((a, b) => textureHash(a[0], a[1]) - textureHash(b[0], b[1]));
    let n = 0;
    for (const [kind, count] of dungeonExtras) {
      for (let k = 0; k < count; k++, n++)
        items.push({ id: `x${n}`, kind, x: free[n][0], y: free[n][1], rot: k % 4 });
    }
  }
  return new Scene({
    width,
    height,
    layout: place.layout,
    theme: place.theme ?? "night",
    items,
    seed: place.ownerId,
    festive: true,
    doorless: place.doorless,
  });
}
