// The lighting layer of dark rooms: a night veil with soft holes of light around lamps, fires, glowing pieces,
// cats and the arena's effects, and a faint glow of each light's colour.
import type { FurnitureKind, ThemeId } from "../core/enums.ts";
import type { RoomItem } from "../core/records.ts";
import { PixelCanvas } from "../look/pixel-canvas.ts";
import { NO_DOOR, wallSlots } from "./floors.ts";
import type { Point, RoomGeometry } from "./iso.ts";

/** Opacity of the night layer by theme; 0 means no lighting layer at all. */
export const themeDarkness: Record<ThemeId, number> = {
  cabin: 0,
  beach: 0,
  plaza: 0,
  night: 0.3,
  forest: 0.4,
  cave: 0.46,
};

export interface Light {
  /** Room image coordinates. */
  x: number;
  y: number;
  reach: number;
  colour: string;
}

interface LightPiece {
  reach: number;
  colour: string;
  lift: number;
  fire?: boolean;
}

export const lightPieces: Partial<Record<FurnitureKind, LightPiece>> = {
  brazier: { reach: 54, colour: "#ff9a3c", lift: 18, fire: true },
  candelabra: { reach: 40, colour: "#ffc66b", lift: 32, fire: true },
  fireplace: { reach: 56, colour: "#ff8a3c", lift: 8, fire: true },
  stove: { reach: 26, colour: "#ff9a3c", lift: 12, fire: true },
  lamp: { reach: 50, colour: "#ffe2a0", lift: 36 },
  tree: { reach: 44, colour: "#ffd98a", lift: 30 },
  trailhead: { reach: 44, colour: "#ffd98a", lift: 34 },
  portal: { reach: 48, colour: "#b48cff", lift: 22 },
  crystal: { reach: 36, colour: "#b48cff", lift: 10 },
  pedestal: { reach: 40, colour: "#6fe3ff", lift: 28 },
  stonegate: { reach: 40, colour: "#8ff0c8", lift: 20 },
  notestone: { reach: 34, colour: "#8ff0c8", lift: 12 },
  watcher: { reach: 30, colour: "#9fb4ff", lift: 30 },
  tv: { reach: 30, colour: "#8fc7ff", lift: 16 },
  aquarium: { reach: 30, colour: "#7fd8ff", lift: 14 },
};

/** A fire's reach breathes with the wall-clock time, each piece at its own phase. */
export const flicker = (t: number, x: number, y: number): number =>
  1 + 0.05 * Math.sin(t / 95 + 3.1 * x + 1.7 * y) + 0.025 * Math.sin(t / 41 + x);

/**
 * The lights of a room's pieces and walls at time t: every light piece that is not switched off (a stove only
 * while it holds a job), and the cave's crystals or the night room's lanterns along the walls.
 */
export function roomLights(
  room: RoomGeometry,
  theme: ThemeId,
  items: readonly RoomItem[],
  off: ReadonlySet<string>,
  t: number,
  doorless = false,
): Light[] {
  const lights: Light[] = [];
  for (const item of items) {
    const spec = lightPieces[item.kind];
    if (!spec || off.has(item.id)) continue;
    if (item.kind === "stove" && !item.job) continue;
    const centre = room.tileCenter(item.x, item.y);
    const colour = item.kind === "crystal" && item.rot >= 2 ? "#6fe3ff" : spec.colour;
    const reach = spec.fire ? spec.reach * flicker(t, item.x, item.y) : spec.reach;
    lights.push({ x: centre.x, y: centre.y - spec.lift, reach, colour });
  }
  if (theme === "cave" || theme === "night") {
    const slots = wallSlots(room.cols, room.rows, doorless ? NO_DOOR : room.door);
    const cave = theme === "cave";
    for (const s of slots.left) {
      const at = cave ? room.project(0, s + 0.7, 10) : room.project(0, s + 0.675, 38);
      lights.push({ ...at, reach: cave ? 44 : 48, colour: cave ? "#b48cff" : "#ffcf8a" });
    }
    for (const s of slots.right) {
      const at = room.project(s + 1.25, 0, cave ? 10 : 40);
      lights.push({ ...at, reach: cave ? 44 : 48, colour: cave ? "#6fe3ff" : "#ffcf8a" });
    }
  }
  return lights;
}

/** The light a cat carries: more for the user's own; a cat whose shadows power runs adds a blue one. */
export function catLights(room: RoomGeometry, x: number, y: number, self: boolean, shadows = false): Light[] {
  const centre = room.tileCenter(x, y);
  const lights = [{ x: centre.x, y: centre.y - 12, reach: self ? 34 : 26, colour: "#8d86a8" }];
  if (shadows) lights.push({ x: centre.x, y: centre.y - 14, reach: 46, colour: "#4f8cff" });
  return lights;
}

// Each light's soft hole and glow is a radial gradient; filling ~40 of them a frame costs far more than copying
// them from canvases drawn once. Reaches are kept to half pixels and centres to whole ones, which no eye tells apart.
const REACH_STEP = 0.5;
const stampReach = (reach: number) => Math.max(REACH_STEP, Math.round(reach / REACH_STEP) * REACH_STEP);
const holes = new Map<number, HTMLCanvasElement>();
const glows = new Map<string, HTMLCanvasElement>();

function stampCanvas(reach: number, fill: (ctx: CanvasRenderingContext2D, centre: number) => CanvasGradient) {
  const side = 2 * Math.ceil(reach) + 2;
  const canvas = PixelCanvas.element(side, side);
  const ctx = canvas.getContext("2d");
  if (ctx) {
    ctx.fillStyle = fill(ctx, side / 2);
    ctx.fillRect(0, 0, side, side);
  }
  return canvas;
}

function holeStamp(reach: number): HTMLCanvasElement {
  const r = stampReach(reach);
  let stamp = holes.get(r);
  if (!stamp) {
    stamp = stampCanvas(r, (ctx, c) => {
      const hole = ctx.createRadialGradient(c, c, 0, c, c, r);
      hole.addColorStop(0, "rgba(0, 0, 0, 1)");
      hole.addColorStop(0.45, "rgba(0, 0, 0, 0.7)");
      hole.addColorStop(1, "rgba(0, 0, 0, 0)");
      return hole;
    });
    holes.set(r, stamp);
  }
  return stamp;
}

function glowStamp(reach: number, colour: string): HTMLCanvasElement {
  const r = stampReach(reach);
  const key = `${r}|${colour}`;
  let stamp = glows.get(key);
  if (!stamp) {
    stamp = stampCanvas(r, (ctx, c) => {
      const glow = ctx.createRadialGradient(c, c, 0, c, c, r);
      glow.addColorStop(0, `${colour}3a`);
      glow.addColorStop(1, `${colour}00`);
      return glow;
    });
    glows.set(key, stamp);
  }
  return stamp;
}

/** A kind of light a room can show: fires breathe between 0.925 and 1.075 of their reach (`flicker`). */
export interface LightKind {
  reach: number;
  colour: string;
  fire?: boolean;
}

/** The kinds of light of a room's pieces and walls, and of the cats. */
export function roomLightKinds(
  room: RoomGeometry,
  theme: ThemeId,
  items: readonly RoomItem[],
  doorless = false,
): LightKind[] {
  const kinds: LightKind[] = [];
  for (const item of items) {
    const spec = lightPieces[item.kind];
    if (!spec) continue;
    const colour = item.kind === "crystal" && item.rot >= 2 ? "#6fe3ff" : spec.colour;
    kinds.push({ reach: spec.reach, colour, fire: spec.fire });
  }
  for (const light of roomLights(room, theme, [], new Set(), 0, doorless)) kinds.push(light);
  for (const reach of [26, 34]) kinds.push({ reach, colour: "#8d86a8" });
  kinds.push({ reach: 46, colour: "#4f8cff" });
  return kinds;
}

/** Steps that draw the stamps of these kinds of light ahead of the frames that show them. */
export function lightStampSteps(kinds: readonly LightKind[]): (() => void)[] {
  const seen = new Set<string>();
  const steps: (() => void)[] = [];
  for (const kind of kinds) {
    const low = stampReach(kind.fire ? kind.reach * 0.925 : kind.reach);
    const high = stampReach(kind.fire ? kind.reach * 1.075 : kind.reach);
    for (let r = low; r <= high + 1e-9; r += REACH_STEP) {
      const key = `${r}|${kind.colour}`;
      if (seen.has(key)) continue;
      seen.add(key);
      steps.push(() => {
        holeStamp(r);
        glowStamp(r, kind.colour);
      });
    }
  }
  return steps;
}

/** The one night canvas of a world, made again only when the frame's size changes. */
export class NightLayer {
  private canvas: HTMLCanvasElement | null = null;
  private context: CanvasRenderingContext2D | null = null;

  private surface(width: number, height: number): CanvasRenderingContext2D {
    if (!this.canvas || this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas = PixelCanvas.element(width, height);
      this.context = this.canvas.getContext("2d");
    }
    return this.context!;
  }

  /**
   * Darkens the frame and lets the lights through. ctx draws in room coordinates, translated by the offset; the
   * night canvas covers the whole frame.
   */
  draw(
    ctx: CanvasRenderingContext2D,
    frame: { width: number; height: number; offset: Point },
    darkness: number,
    lights: readonly Light[],
  ): void {
    if (darkness <= 0) return;
    const { width, height, offset } = frame;
    const night = this.surface(width, height);
    night.setTransform(1, 0, 0, 1, 0, 0);
    // "copy" clears and fills in one pass over the frame
    night.globalCompositeOperation = "copy";
    night.fillStyle = `rgba(6, 4, 14, ${darkness})`;
    night.fillRect(0, 0, width, height);
    night.globalCompositeOperation = "destination-out";
    night.setTransform(1, 0, 0, 1, offset.x, offset.y);
    for (const light of lights) {
      const hole = holeStamp(light.reach);
      const half = hole.width / 2;
      night.drawImage(hole, Math.round(light.x) - half, Math.round(light.y) - half);
    }
    night.setTransform(1, 0, 0, 1, 0, 0);
    night.globalCompositeOperation = "source-over";
    ctx.drawImage(this.canvas!, -offset.x, -offset.y);
    ctx.globalCompositeOperation = "lighter";
    for (const light of lights) {
      const glow = glowStamp(light.reach, light.colour);
      const half = glow.width / 2;
      ctx.drawImage(glow, Math.round(light.x) - half, Math.round(light.y) - half);
    }
    ctx.globalCompositeOperation = "source-over";
  }
}
