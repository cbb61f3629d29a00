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
      const hole = night.createRadialGradient(light.x, light.y, 0, light.x, light.y, light.reach);
      hole.addColorStop(0, "rgba(0, 0, 0, 1)");
      hole.addColorStop(0.45, "rgba(0, 0, 0, 0.7)");
      hole.addColorStop(1, "rgba(0, 0, 0, 0)");
      night.fillStyle = hole;
      night.fillRect(light.x - light.reach, light.y - light.reach, 2 * light.reach, 2 * light.reach);
    }
    night.setTransform(1, 0, 0, 1, 0, 0);
    night.globalCompositeOperation = "source-over";
    ctx.drawImage(this.canvas!, -offset.x, -offset.y);
    ctx.globalCompositeOperation = "lighter";
    for (const light of lights) {
      const glow = ctx.createRadialGradient(light.x, light.y, 0, light.x, light.y, light.reach);
      glow.addColorStop(0, `${light.colour}3a`);
      glow.addColorStop(1, `${light.colour}00`);
      ctx.fillStyle = glow;
      ctx.fillRect(light.x - light.reach, light.y - light.reach, 2 * light.reach, 2 * light.reach);
    }
    ctx.globalCompositeOperation = "source-over";
  }
}
