// The cats in the room: who is there, their name tags, where each walks, glides or is steered to, the seat beside a
// taken one, and the own cat's position reports while it is steered.
import { insideCabin, isPortal, type Tile } from "../core/catalogues.ts";
import { onGround } from "../core/rules.ts";
import type { ActKind } from "../core/enums.ts";
import type { CatLook, Occupant, RoomItem } from "../core/records.ts";
import type { Point } from "../render/iso.ts";
import {
  besideTile,
  facingAlongPath,
  facingFromDirection,
  hundredths,
  moveAllowed,
  stepAlongPath,
  stepGlide,
  WALK_SPEED,
  type Facing,
} from "./motion.ts";
import { nameTag, type Tracked } from "./overlay.ts";
import type { RoomState } from "./room-state.ts";

export const REPORT_MS = 100;
export const ACT_MS = 2_600;

export interface WorldCat {
  userId: string;
  name: string;
  look: CatLook;
  x: number;
  y: number;
  path: Tile[];
  glide: Point | null;
  facing: Facing;
  phase: number;
  tag: Tracked;
  stride: number;
  act: { kind: ActKind; itemId: string; since: number | null } | null;
  playing: { itemId: string; until: number } | null;
}

export interface CrowdOptions {
  room: RoomState;
  selfId: string;
  /** The layer the name tags go on. */
  world: HTMLElement;
  random: () => number;
  /** The own cat set off to a tile, or stopped being steered at a point. */
  onWalk(x: number, y: number): void;
  /** A look the room will show: its sprites can be made ahead. */
  onLook(look: CatLook): void;
  /** A cat was put somewhere at once. */
  onPut(userId: string, x: number, y: number): void;
  onRemoved(userId: string): void;
  /** The own cat came into the room. */
  onSelfCame(): void;
  /** Something changed that the next frame shows. */
  onChange(): void;
}

export class Crowd {
  readonly #o: CrowdOptions;
  readonly #cats = new Map<string, WorldCat>();
  #party = new Set<string>();
  #steering = { x: 0, y: 0 };
  #steerDir = { x: 0, y: 0 };
  #reportedAt = -Infinity;
  #reportDue = false;

  constructor(options: CrowdOptions) {
    this.#o = options;
  }

  get(userId: string): WorldCat | undefined {
    return this.#cats.get(userId);
  }

  get self(): WorldCat | undefined {
    return this.#cats.get(this.#o.selfId);
  }

  isSelf(cat: WorldCat): boolean {
    return cat.userId === this.#o.selfId;
  }

  values(): IterableIterator<WorldCat> {
    return this.#cats.values();
  }

  clear(): void {
    this.#cats.clear();
  }

  /** Where the own cat lands when put at a tile: beside any other cat already standing there. */
  arrivalNear(tile: Tile): Tile {
    const others = [...this.#cats.values()].filter((cat) => !this.isSelf(cat));
    return this.#o.room.grid.arrivalNear(tile, (x, y) =>
      others.some((cat) => Math.round(cat.x) === x && Math.round(cat.y) === y),
    );
  }

  /** The direction the own cat was steered in during the last update, on the grid. */
  get steerDir(): Point {
    return this.#steerDir;
  }

  get steered(): boolean {
    return this.#steering.x !== 0 || this.#steering.y !== 0;
  }

  /** Any cat on its way somewhere. */
  get moving(): boolean {
    if (this.steered) return true;
    for (const cat of this.#cats.values()) if (cat.path.length > 0 || cat.glide || cat.playing) return true;
    return false;
  }

  /** The own cat's position was just told the others another way (a door, a portal). */
  reported(now: number): void {
    this.#reportedAt = now;
  }

  setParty(ids: readonly string[]): void {
    this.#party = new Set(ids);
    for (const cat of this.#cats.values()) {
      if (this.isSelf(cat)) continue;
      cat.tag.element.classList.toggle("is-party", this.#party.has(cat.userId));
    }
  }

  setOccupants(list: readonly Occupant[], snap: boolean): void {
    const keep = new Set(list.map((o) => o.userId));
    for (const id of [...this.#cats.keys()]) if (!keep.has(id)) this.remove(id);
    for (const occupant of list) this.upsert(occupant, snap);
  }

  upsert(occupant: Occupant, snap: boolean): void {
    const known = this.#cats.get(occupant.userId);
    if (known) {
      known.name = occupant.name;
      known.tag.text(occupant.name);
      known.look = occupant.look;
      this.#o.onLook(occupant.look);
      if (snap) this.put(known, occupant.x, occupant.y);
      else {
        const end = known.path.at(-1) ?? known.glide ?? { x: known.x, y: known.y };
        if (end.x !== occupant.x || end.y !== occupant.y) this.walk(occupant.userId, occupant.x, occupant.y);
      }
      this.#o.onChange();
      return;
    }
    const self = occupant.userId === this.#o.selfId;
    const tag = nameTag(this.#o.world.ownerDocument, occupant.name, self);
    if (!self && this.#party.has(occupant.userId)) tag.element.classList.add("is-party");
    this.#o.world.append(tag.element);
    this.#o.onLook(occupant.look);
    const seat = this.#o.room.grid.seatAt(Math.round(occupant.x), Math.round(occupant.y));
    this.#cats.set(occupant.userId, {
      userId: occupant.userId,
      name: occupant.name,
      look: occupant.look,
      x: occupant.x,
      y: occupant.y,
      path: [],
      glide: null,
      facing: seat ? seat.facing : "se",
      phase: this.#o.random() * 4,
      tag,
      stride: 0,
      act: null,
      playing: null,
    });
    if (self) this.#o.onSelfCame();
    this.#o.onChange();
  }

  remove(userId: string): void {
    const cat = this.#cats.get(userId);
    if (!cat) return;
    cat.tag.remove();
    this.#cats.delete(userId);
    this.#o.onRemoved(userId);
    this.#o.onChange();
  }

  setLook(userId: string, look: CatLook): void {
    const cat = this.#cats.get(userId);
    if (!cat) return;
    cat.look = look;
    this.#o.onLook(look);
    this.#o.onChange();
  }

  /** The walks under way find their way again around the room's new pieces. */
  repath(): void {
    const grid = this.#o.room.grid;
    for (const cat of this.#cats.values()) {
      if (cat.path.length < 2) continue;
      const first = cat.path[0];
      const last = cat.path[cat.path.length - 1];
      const found = grid.path(first, last);
      cat.path = found ? [first, ...found] : [first];
    }
  }

  selfOutside(): boolean {
    const self = this.self;
    const room = this.#o.room;
    return (
      !!self && room.land > 0 && !insideCabin(room.geometry.layout, Math.round(self.x), Math.round(self.y))
    );
  }

  /** Whether a point is drawn: out on the land the cabin's inside is hidden. */
  shown(x: number, y: number): boolean {
    return !this.selfOutside() || !insideCabin(this.#o.room.geometry.layout, Math.round(x), Math.round(y));
  }

  /** The tile a cat's walking ends on now. */
  endOf(cat: WorldCat): Tile {
    return cat.path.at(-1) ?? { x: Math.round(cat.x), y: Math.round(cat.y) };
  }

  #pathStart(cat: WorldCat): Tile {
    return cat.path[0] ?? { x: Math.round(cat.x), y: Math.round(cat.y) };
  }

  /** Walks a cat toward a tile; answers the tile it set off to, or null when it did not. */
  walkCat(cat: WorldCat, x: number, y: number): Tile | null {
    if (!Number.isInteger(x) || !Number.isInteger(y)) {
      cat.path = [];
      cat.glide = { x, y };
      this.#o.onChange();
      return null;
    }
    const room = this.#o.room;
    let target: Tile = { x, y };
    if (this.isSelf(cat)) {
      if (room.grid.seatAt(x, y) && this.seatTakenAt(x, y)) {
        const seat = room.grid.solidAt(x, y);
        const beside = seat ? this.besideFor(seat.id) : null;
        if (beside) target = beside;
      }
      if (room.side(cat.x, cat.y) !== room.side(target.x, target.y)) return null;
    }
    cat.glide = null;
    const start = this.#pathStart(cat);
    const found = room.grid.path(start, target);
    if (!found) {
      this.put(cat, target.x, target.y);
      return target;
    }
    // the tile the cat is on its way to stays first, so that it never cuts across a tile
    const onStart = cat.x === start.x && cat.y === start.y;
    cat.path = onStart ? found : [start, ...found];
    this.#o.onChange();
    return target;
  }

  walk(userId: string, x: number, y: number): void {
    const cat = this.#cats.get(userId);
    if (cat) this.walkCat(cat, x, y);
  }

  /** Walks the own cat and tells the others where it set off to. */
  walkSelf(x: number, y: number): void {
    const cat = this.self;
    if (!cat) return;
    const end = this.endOf(cat);
    if (end.x === x && end.y === y && !cat.glide) return;
    const target = this.walkCat(cat, x, y);
    if (target) this.#o.onWalk(target.x, target.y);
  }

  put(cat: WorldCat, x: number, y: number): void {
    cat.x = x;
    cat.y = y;
    cat.path = [];
    cat.glide = null;
    this.#o.onPut(cat.userId, x, y);
    this.#o.onChange();
  }

  steer(sx: number, sy: number): void {
    const was = this.#steering;
    if (was.x === sx && was.y === sy) return;
    if ((was.x !== 0 || was.y !== 0) && sx === 0 && sy === 0) this.#reportDue = true;
    this.#steering = { x: sx, y: sy };
    this.#o.onChange();
  }

  /** A cat works from the tile beside the piece, never from inside it. */
  act(userId: string, itemId: string, kind: ActKind, x: number, y: number): void {
    const cat = this.#cats.get(userId);
    if (!cat) return;
    cat.act = { kind, itemId, since: null };
    const piece = this.#o.room.piece(itemId);
    const beside = piece && !this.#o.room.grid.canStandOn(x, y) ? this.#besideOf(cat, piece) : null;
    this.walkCat(cat, beside?.x ?? x, beside?.y ?? y);
  }

  besideFor(itemId: string): Tile | null {
    const piece = this.#o.room.piece(itemId);
    const self = this.self;
    return piece && self ? this.#besideOf(self, piece) : null;
  }

  #besideOf(cat: WorldCat, piece: RoomItem): Tile | null {
    return besideTile(this.#o.room.grid, this.endOf(cat), piece);
  }

  seatTakenAt(x: number, y: number): boolean {
    const rx = Math.round(x);
    const ry = Math.round(y);
    for (const cat of this.#cats.values())
      if (!this.isSelf(cat) && Math.round(cat.x) === rx && Math.round(cat.y) === ry) return true;
    return false;
  }

  /** Moves every cat one step; the own cat is steered unless the room is being decorated. */
  move(dt: number, now: number): void {
    this.#steerDir = { x: 0, y: 0 };
    for (const cat of this.#cats.values()) this.#updateCat(cat, dt, now);
  }

  /** Tells where the own cat stopped, once it stands and the last report is old enough. */
  reportIfDue(now: number): void {
    const self = this.self;
    if (self && this.#reportDue && self.path.length === 0 && now - this.#reportedAt >= REPORT_MS)
      this.#report(self, now);
  }

  #report(cat: WorldCat, now: number): void {
    this.#reportDue = false;
    if (cat.path.length > 0) return;
    this.#reportedAt = now;
    this.#o.onWalk(hundredths(cat.x), hundredths(cat.y));
  }

  #open =
    (cat: WorldCat) =>
    (x: number, y: number): boolean => {
      const room = this.#o.room;
      if (!onGround(room.geometry.layout, room.land, x, y)) return false;
      if (room.side(cat.x, cat.y) !== room.side(x, y)) return false;
      const solid = room.grid.solidAt(x, y);
      return !solid || isPortal(solid);
    };

  #updateCat(cat: WorldCat, dt: number, now: number): void {
    const room = this.#o.room;
    const steering = this.isSelf(cat) && !room.decorating && this.steered;
    if (steering) this.#steerSelf(cat, dt, now);
    else if (cat.glide) {
      const step = stepGlide(cat, cat.glide, dt);
      if (step.distance > 0.01) {
        cat.facing = facingFromDirection(step.dx, step.dy, cat.facing);
        cat.stride = now + 160;
      }
      if (step.done) cat.glide = null;
    } else if (cat.path.length > 0) {
      stepAlongPath(cat, dt);
    }
    if (cat.path.length === 0 && !cat.glide && !steering) {
      const seat = room.grid.seatAt(cat.x, cat.y);
      if (seat && Number.isInteger(cat.x) && Number.isInteger(cat.y)) cat.facing = seat.facing;
    }
    if (cat.act) {
      const piece = room.piece(cat.act.itemId);
      if (!piece) cat.act = null;
      else if (cat.act.since === null && cat.path.length === 0 && !cat.glide) {
        cat.act.since = now;
        cat.facing = facingAlongPath(piece.x - cat.x, piece.y - cat.y, cat.facing);
      } else if (cat.act.since !== null && now - cat.act.since >= ACT_MS) cat.act = null;
    }
    if (cat.playing && cat.playing.until <= now) cat.playing = null;
  }

  #steerSelf(cat: WorldCat, dt: number, now: number): void {
    let gx = this.#steering.x + this.#steering.y;
    let gy = this.#steering.y - this.#steering.x;
    const length = Math.hypot(gx, gy) || 1;
    gx /= length;
    gy /= length;
    this.#steerDir = { x: gx, y: gy };
    cat.path = [];
    cat.glide = null;
    const step = WALK_SPEED * dt;
    const open = this.#open(cat);
    let moved = false;
    const nx = cat.x + gx * step;
    if (gx !== 0 && moveAllowed(cat, { x: nx, y: cat.y }, open)) {
      cat.x = nx;
      moved = true;
    }
    const ny = cat.y + gy * step;
    if (gy !== 0 && moveAllowed(cat, { x: cat.x, y: ny }, open)) {
      cat.y = ny;
      moved = true;
    }
    cat.facing = facingFromDirection(gx, gy, cat.facing);
    if (moved) {
      cat.stride = now + 120;
      this.#reportDue = true;
      if (now - this.#reportedAt >= REPORT_MS) this.#report(cat, now);
    }
  }
}
