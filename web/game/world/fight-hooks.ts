// What a fight adds to the world (its layers, lights and casting) and what it reads of the room and its cats.
import type { CatLook } from "../core/records.ts";
import type { PowerId } from "../core/enums.ts";
import type { Actor } from "../render/compose.ts";
import type { Point, RoomGeometry } from "../render/iso.ts";
import type { Light } from "../render/light.ts";
import type { Crowd } from "./crowd.ts";
import type { Facing } from "./motion.ts";
import type { RoomState } from "./room-state.ts";

/** The arena's side of the world, which the fight fills in: its layers, lights and casting. */
export interface FightLayer {
  update?(dt: number, now: number): void;
  /** Gate, attack marks, the boss's special and quakes, under the actors. */
  underActors?(ctx: CanvasRenderingContext2D, now: number): void;
  /** Monsters, waves, summon circles and minions among the pieces and cats. */
  actors?(now: number): readonly Actor[];
  /** Sparks and strikes over the actors. */
  afterActors?(ctx: CanvasRenderingContext2D, now: number): void;
  /** Flying numbers, the beam, meteors and the hurt flash over the flashes. */
  overFlashes?(ctx: CanvasRenderingContext2D, now: number): void;
  lights?(now: number): readonly Light[];
  /** Something moves: every display frame is drawn. */
  needsFullRate?(now: number): boolean;
  cast?(userId: string, power: PowerId | undefined, seed: number | undefined): boolean;
  /** Whether the user's cat is drawn faded this instant (it cannot be hurt). */
  selfFaded?(now: number): boolean;
  removeCat?(userId: string): void;
  /** A cat was moved at once (warp, place, door): its minions come along. */
  catMoved?(userId: string, x: number, y: number): void;
  /** The screen shake: the whole scene is drawn this far off this frame. */
  sceneOffset?(now: number): Point;
  /** A cat in the middle of a swing: its sword drawn and its lunge in pixels. */
  catPose?(userId: string, now: number): { weapon: boolean; dx: number } | null;
}

/** What a fight reads of the room and its cats. */
export interface FightView {
  /** The world's clock, which every drawn frame is timed by. */
  now(): number;
  geometry(): RoomGeometry;
  land(): number;
  canStandOn(x: number, y: number): boolean;
  /** Where the own cat lands when put at a tile, beside the cats standing there. */
  arrivalNear(tile: Point): Point;
  cat(userId: string): FightCat | null;
  cats(): Iterable<FightCat>;
  placeSelf(x: number, y: number): void;
}

type FightCat = { userId: string; x: number; y: number; facing: Facing; look: CatLook };

/** The room and cats as a fight layer reads them. */
export function fightViewOf(
  room: RoomState,
  crowd: Crowd,
  now: () => number,
  placeSelf: (x: number, y: number) => void,
): FightView {
  const fightCat = (cat: FightCat): FightCat => ({
    userId: cat.userId,
    x: cat.x,
    y: cat.y,
    facing: cat.facing,
    look: cat.look,
  });
  return {
    now,
    geometry: () => room.geometry,
    land: () => room.land,
    canStandOn: (x, y) => room.grid.canStandOn(x, y),
    arrivalNear: (tile) => crowd.arrivalNear(tile),
    cat: (userId) => {
      const cat = crowd.get(userId);
      return cat ? fightCat(cat) : null;
    },
    cats: () => [...crowd.values()].map(fightCat),
    placeSelf,
  };
}
