// The ways the own cat leaves a spot at once: the cabin's door to its land and back (steered into, clicked or by E)
// and the portals, each sending the cat on to the next.
import { entranceTile, isPortal, landGate, nextPortal } from "../core/catalogues.ts";
import type { Crowd, WorldCat } from "./crowd.ts";
import type { RoomState } from "./room-state.ts";

export const DOOR_REACH = 1.3;
export const DOOR_NEAR = 0.45;
export const DOOR_AWAY = 0.8;
export const PORTAL_NEAR = 0.3;

export interface PassageOptions {
  room: RoomState;
  crowd: Crowd;
  onDoor?(x: number, y: number): void;
  onWarp?(x: number, y: number): void;
  /** A flash on a tile, where a cat vanished or came out. */
  flash(x: number, y: number, now: number): void;
  /** The own cat came out somewhere else: the camera goes there at once. */
  onJump(): void;
}

export class Passages {
  readonly #o: PassageOptions;
  #doorDue = false;
  #cameThrough = false;
  #cameOut: string | null = null;

  constructor(options: PassageOptions) {
    this.#o = options;
  }

  /** The door on a cat's side and how far the cat is from it. */
  doorDistance(cat: WorldCat): { inside: boolean; distance: number } {
    const inside = this.#o.room.side(cat.x, cat.y);
    const door = this.#o.room.doorOf(inside);
    return { inside, distance: Math.hypot(cat.x - door.x, cat.y - door.y) };
  }

  /** The own cat was sent to the door tile: it goes through once it gets there. */
  headForDoor(): void {
    this.#doorDue = true;
    this.#cameThrough = false;
  }

  /** The own cat was sent elsewhere. */
  forgetDoor(): void {
    this.#doorDue = false;
  }

  useDoor(now: number): boolean {
    const { room, crowd } = this.#o;
    const self = crowd.self;
    if (!self || room.decorating || room.land === 0) return false;
    if (this.doorDistance(self).distance > DOOR_REACH) return false;
    this.#goThrough(self, now);
    return true;
  }

  update(self: WorldCat, now: number): void {
    this.#updateDoor(self, now);
    this.#updatePortal(self, now);
  }

  #goThrough(cat: WorldCat, now: number): void {
    const { room, crowd } = this.#o;
    const inside = room.side(cat.x, cat.y);
    const to = inside
      ? landGate(room.geometry.layout)
      : crowd.arrivalNear(entranceTile(room.geometry.layout));
    crowd.put(cat, to.x, to.y);
    cat.facing = inside ? "sw" : "se";
    this.#cameThrough = true;
    this.#doorDue = false;
    crowd.reported(now);
    this.#o.onDoor?.(to.x, to.y);
    this.#o.onJump();
  }

  #updateDoor(self: WorldCat, now: number): void {
    if (this.#o.room.land === 0) return;
    const { inside, distance } = this.doorDistance(self);
    if (distance > DOOR_NEAR) {
      if (distance > DOOR_AWAY) this.#cameThrough = false;
      return;
    }
    if (this.#cameThrough) return;
    const steer = this.#o.crowd.steerDir;
    const into = inside ? steer.x < 0 : steer.y < 0;
    if (into || (this.#doorDue && self.path.length === 0)) this.#goThrough(self, now);
  }

  #updatePortal(self: WorldCat, now: number): void {
    const items = this.#o.room.items;
    const rx = Math.round(self.x);
    const ry = Math.round(self.y);
    const portal = items.find((item) => isPortal(item) && item.x === rx && item.y === ry);
    if (!portal) {
      this.#cameOut = null;
      return;
    }
    if (portal.id === this.#cameOut) return;
    if (Math.hypot(self.x - rx, self.y - ry) > PORTAL_NEAR) return;
    const next = nextPortal(items, portal);
    if (!next) return;
    this.#o.flash(rx, ry, now);
    this.#o.flash(next.x, next.y, now);
    this.#o.crowd.put(self, next.x, next.y);
    this.#cameOut = next.id;
    this.#o.crowd.reported(now);
    this.#o.onWarp?.(next.x, next.y);
  }
}
