// What the world knows of the room shown: its shape and land, its pieces and how they join, the grid the cats walk
// on, the story's opened passages and stages, the marks, the lamps switched off, and whether it is being decorated.
// The camera, the crowd, the picking and the drawing all read this one record.
import { doorTile, insideCabin, landGate, type Tile } from "../core/catalogues.ts";
import { roomGrid, type RoomGrid } from "../core/rules.ts";
import type { ThemeId, Weather } from "../core/enums.ts";
import type { RoomItem } from "../core/records.ts";
import { roomGeometry, type RoomGeometry } from "../render/iso.ts";
import { pieceFrame, pieceJoins } from "../render/pieces.ts";

export class RoomState {
  geometry: RoomGeometry = roomGeometry("cozy");
  land = 0;
  theme: ThemeId = "cabin";
  items: RoomItem[] = [];
  joins = new Map<string, number>();
  grid: RoomGrid = roomGrid([], "cozy", [], 0);
  opened = new Set<string>();
  stages = new Map<string, number>();
  targets = new Set<string>();
  marks = new Set<string>();
  litOff = new Set<string>();
  weatherOverride: Weather | null = null;
  doorless = false;
  festive: boolean;

  // decorating
  decorating = false;
  selectedId: string | null = null;
  ghost: RoomItem["kind"] | null = null;

  constructor(festive: boolean) {
    this.festive = festive;
  }

  setItems(items: RoomItem[]): void {
    this.items = items;
    this.joins = pieceJoins(items);
    this.rebuildGrid();
  }

  rebuildGrid(): void {
    this.grid = roomGrid(this.items, this.geometry.layout, this.opened, this.land);
  }

  piece(id: string): RoomItem | undefined {
    return this.items.find((item) => item.id === id);
  }

  /** Whether a point is on the cabin's side of the door (every point of a room without land is). */
  side(x: number, y: number): boolean {
    return this.land === 0 || insideCabin(this.geometry.layout, Math.round(x), Math.round(y));
  }

  /** The door tile on a side: the cabin's door inside, the land's gate outside. */
  doorOf(inside: boolean): Tile {
    return inside ? doorTile(this.geometry.layout) : landGate(this.geometry.layout);
  }

  /** Pieces being dragged or placed pick floor tiles only. */
  get placing(): boolean {
    return this.decorating && !!(this.ghost || this.selectedId);
  }

  frameOf(piece: RoomItem, now: number): number {
    return pieceFrame(piece, now, {
      stage: this.stages.get(piece.id),
      lit: this.litOff.has(piece.id) ? false : undefined,
    });
  }
}
