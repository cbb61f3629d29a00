// The live view of one room: the cats in it, their walking, seats, doors and portals, the camera and zoom, the
// overlay that follows the room, and the user's pointer and steering. `update(dt, now)` moves things and `draw(now)`
// paints them, so the rules run without a browser; the clock, the random source and the frame source are injected.
import { furnitureCatalog, type Tile } from "../core/catalogues.ts";
import type { ActKind, InstrumentId, LayoutId, PowerId, ThemeId, Weather } from "../core/enums.ts";
import type { CatLook, Occupant, RoomItem } from "../core/records.ts";
import { catSpriteSteps, lookKey } from "../look/cat-cache.ts";
import { FLASH_MS, type Flash } from "../render/compose.ts";
import { headRoom, topHeight } from "../render/furniture-sprite.ts";
import { roomGeometry, type Point } from "../render/iso.ts";
import { lightStampSteps, roomLightKinds, themeDarkness } from "../render/light.ts";
import { pieceSpriteSteps } from "../render/pieces.ts";
import { LIGHTNING_MS } from "../render/sky.ts";
import { WorldCamera } from "./camera.ts";
import { Crowd } from "./crowd.ts";
import { fightViewOf, type FightLayer, type FightView } from "./fight-hooks.ts";
import { browserFrames, FrameLoop, type FrameSource } from "./frame-loop.ts";
import { IdleSteps } from "./idle-steps.ts";
import { facingAlongPath, type Facing } from "./motion.ts";
import { OverlayLayer } from "./overlay-layer.ts";
import { Passages } from "./passages.ts";
import { canvasPoint, clickable, pickTile } from "./picking.ts";
import { PointerInput } from "./pointer-input.ts";
import { RoomState } from "./room-state.ts";
import { WorldEvents } from "./world-events.ts";
import { WorldPainter } from "./world-painter.ts";
import type { FrameSurface } from "../render/frame-presenter.ts";

export type { FightLayer, FightView } from "./fight-hooks.ts";
export type { ZoomView } from "./camera.ts";
export type { WorldEvent } from "./world-events.ts";
export type { FrameSource } from "./frame-loop.ts";

export const PLAYING_MS = 450;

export interface WorldOptions {
  canvas: HTMLCanvasElement;
  overlay: HTMLElement;
  selfId: string;
  festive: boolean;
  seed: string;
  now?: () => number;
  /** The wall clock of the day tint, the weather and crafting; Date.now by default. */
  wallClock?: () => number;
  random?: () => number;
  frames?: FrameSource;
  /** Defaults to the canvas's own 2D context. */
  context?: CanvasRenderingContext2D | null;
  /** Frames drawn off the page and shown on the canvas once each; takes the place of `context`. */
  surface?: FrameSurface | null;
}

export class GameWorld {
  readonly world: HTMLElement;
  /** What happens in the room, for whoever shows it. */
  readonly events = new WorldEvents();
  readonly #o: WorldOptions;
  readonly #ctx: CanvasRenderingContext2D | null;
  readonly #now: () => number;
  readonly #wall: () => number;
  // the sprites of the room's pieces and cats are made ahead of the frames that show them
  readonly #warm = new IdleSteps();
  readonly #warmLooks = new Set<string>();
  readonly #room: RoomState;
  readonly #camera: WorldCamera;
  readonly #crowd: Crowd;
  readonly #passages: Passages;
  readonly #overlay: OverlayLayer;
  readonly #pointer: PointerInput;
  readonly #painter: WorldPainter;
  readonly #loop: FrameLoop;
  #flashes: Flash[] = [];
  #boltAt: number | null = null;
  #danger = false;
  #fight: FightLayer | null = null;
  #dirty = true;
  #destroyed = false;
  /** Frames drawn, for the benchmark and tests. */
  draws = 0;

  constructor(options: WorldOptions) {
    this.#o = options;
    this.#now = options.now ?? (() => performance.now());
    this.#wall = options.wallClock ?? (() => Date.now());
    this.#ctx = options.surface
      ? options.surface.context
      : options.context !== undefined
        ? options.context
        : options.canvas.getContext("2d");
    const doc = options.overlay.ownerDocument;
    this.world = doc.createElement("div");
    this.world.className = "mv-dravon-world";
    const changed = () => void (this.#dirty = true);
    const room = (this.#room = new RoomState(options.festive));
    const crowd = (this.#crowd = new Crowd({
      room,
      selfId: options.selfId,
      world: this.world,
      random: options.random ?? Math.random,
      onWalk: (x, y) => this.events.publish({ type: "walked", x, y }),
      onLook: (look) => this.#warmLook(look),
      onPut: (userId, x, y) => this.#fight?.catMoved?.(userId, x, y),
      onRemoved: (userId) => this.#fight?.removeCat?.(userId),
      onSelfCame: () => this.#camera.jump(),
      onChange: changed,
    }));
    this.#camera = new WorldCamera({
      canvas: options.canvas,
      pixels: options.surface?.pixels,
      overlay: options.overlay,
      world: this.world,
      context: this.#ctx,
      room,
      focus: { self: () => this.selfPosition(), outside: () => crowd.selfOutside() },
      onMoved: changed,
    });
    this.#passages = new Passages({
      room,
      crowd,
      onDoor: (x, y) => this.events.publish({ type: "door", x, y }),
      onWarp: (x, y) => this.events.publish({ type: "warped", x, y }),
      flash: (x, y, since) => void this.#flashes.push({ x, y, since }),
      onJump: () => this.#camera.jump(),
    });
    this.#overlay = new OverlayLayer({
      world: this.world,
      room,
      crowd,
      passages: this.#passages,
      scale: () => this.scale,
    });
    options.overlay.append(this.world);
    this.#painter = new WorldPainter(room, crowd, options.seed, this.#warm);
    this.#pointer = new PointerInput({
      canvas: options.canvas,
      tileAtClient: (x, y) => this.tileAtClient(x, y),
      clickable: (tile) => clickable(room, tile, crowd.selfOutside()),
      onClick: (tile, type) => this.clickTile(tile, type),
      onZoomStep: (step) => this.zoomBy(step),
      onHover: changed,
    });
    this.#loop = new FrameLoop({
      doc,
      frames: options.frames ?? browserFrames(),
      now: this.#now,
      needsFullRate: (now) => this.#needsFullRate(now),
      settle: () => void (this.#dirty = false),
      update: (dt, now) => this.update(dt, now),
      draw: (now) => this.draw(now),
    });
  }

  destroy(): void {
    if (this.#destroyed) return;
    this.#destroyed = true;
    this.#loop.end();
    this.#warm.clear();
    this.#pointer.detach();
    this.#o.overlay.replaceChildren();
    this.#crowd.clear();
    this.#overlay.clear();
    this.events.clear();
  }

  // --- loop ---

  get running(): boolean {
    return this.#loop.running;
  }

  /** Out of sight (another view of the program is shown) nothing is drawn; the room goes on. */
  setShown(shown: boolean): void {
    this.#loop.setPaused(!shown);
  }

  /** Sprites of the room are still being made ahead of the frames (the benchmark waits for them). */
  get warming(): boolean {
    return this.#warm.pending > 0;
  }

  #needsFullRate(now: number): boolean {
    if (this.#dirty || this.#flashes.length > 0 || this.#crowd.moving) return true;
    return this.#fight?.needsFullRate?.(now) ?? false;
  }

  // --- view ---

  get minZoom(): number {
    return this.#camera.minZoom;
  }

  get following(): boolean {
    return this.#camera.following;
  }

  get scale(): number {
    return this.#camera.scale;
  }

  resize(width: number, height: number, lift = 0): void {
    this.#camera.setStage(width, height, lift);
    this.#layout();
  }

  zoomBy(step: number): void {
    if (this.#camera.zoomBy(step)) this.#layout();
  }

  /** Wheel deltas add up; each 60 steps the zoom once. */
  wheel(delta: number): void {
    this.#pointer.wheel(delta);
  }

  setFestive(on: boolean): void {
    if (on === this.#room.festive) return;
    this.#room.festive = on;
    this.#layout();
  }

  setDoorless(on: boolean): void {
    if (on === this.#room.doorless) return;
    this.#room.doorless = on;
    this.#layout();
  }

  setDanger(on: boolean): void {
    this.#danger = on;
  }

  get danger(): boolean {
    return this.#danger;
  }

  setFightLayer(layer: FightLayer | null): void {
    this.#fight = layer;
    this.#dirty = true;
  }

  /** The room and cats as a fight layer reads them. */
  fightView(): FightView {
    return fightViewOf(
      this.#room,
      this.#crowd,
      () => this.#now(),
      (x, y) => this.place(this.#o.selfId, x, y),
    );
  }

  #layout(): void {
    const size = this.#camera.fitStage();
    if (!size) return;
    this.#painter.fitBackdrop(size.width, size.height);
    this.#camera.jump();
    this.#dirty = true;
    this.events.publish({ type: "zoomed", view: this.#camera.view });
  }

  // --- room ---

  setRoom(layout: LayoutId, items: RoomItem[], theme: ThemeId = this.#room.theme, land = 0): void {
    const room = this.#room;
    const geometryChanged = layout !== room.geometry.layout || land !== room.land;
    const themeChanged = theme !== room.theme;
    room.geometry = roomGeometry(layout);
    room.land = land;
    room.theme = theme;
    this.setItems(items);
    if (geometryChanged) {
      this.#pointer.forgetHover();
      this.#camera.forgetChoice();
      this.#layout();
    } else if (themeChanged) this.#layout();
  }

  setItems(items: RoomItem[]): void {
    const room = this.#room;
    room.setItems(items);
    this.#warm.add(pieceSpriteSteps(items, room.joins));
    if (themeDarkness[room.theme] > 0)
      this.#warm.add(lightStampSteps(roomLightKinds(room.geometry, room.theme, items, room.doorless)));
    this.#crowd.repath();
    this.#dirty = true;
  }

  get items(): readonly RoomItem[] {
    return this.#room.items;
  }

  setDecorating(
    on: boolean,
    selectedId: string | null = null,
    ghostKind: RoomItem["kind"] | null = null,
  ): void {
    const room = this.#room;
    room.decorating = on;
    room.selectedId = on ? selectedId : null;
    room.ghost = on ? ghostKind : null;
    if (on) this.steer(0, 0);
    this.#dirty = true;
  }

  setLitOff(ids: readonly string[]): void {
    this.#room.litOff = new Set(ids);
    this.#dirty = true;
  }

  flipLamp(id: string, on: boolean): void {
    if (on) this.#room.litOff.delete(id);
    else this.#room.litOff.add(id);
    this.#dirty = true;
  }

  setWeather(type: Weather | null): void {
    this.#room.weatherOverride = type;
    if (type === "thunder") this.#boltAt = this.#now();
    this.#dirty = true;
  }

  setStory(opened: readonly string[], stages: Record<string, number>, targets: readonly string[]): void {
    const room = this.#room;
    room.opened = new Set(opened);
    room.stages = new Map(Object.entries(stages));
    room.targets = new Set(targets);
    room.rebuildGrid();
    this.#dirty = true;
  }

  setMarks(ids: readonly string[]): void {
    this.#room.marks = new Set(ids);
    this.#dirty = true;
  }

  flashAt(itemId: string): void {
    const piece = this.#room.piece(itemId);
    if (piece) this.#flashes.push({ x: piece.x, y: piece.y, since: this.#now() });
  }

  setParty(ids: readonly string[]): void {
    this.#crowd.setParty(ids);
  }

  // --- cats ---

  setOccupants(list: readonly Occupant[], snap = false): void {
    this.#crowd.setOccupants(list, snap);
  }

  upsert(occupant: Occupant, snap = false): void {
    this.#crowd.upsert(occupant, snap);
  }

  remove(userId: string): void {
    this.#crowd.remove(userId);
  }

  setLook(userId: string, look: CatLook): void {
    this.#crowd.setLook(userId, look);
  }

  #warmLook(look: CatLook): void {
    const key = lookKey(look);
    if (this.#warmLooks.has(key)) return;
    // free colours make endless looks; the sprite cache keeps only the latest of them anyway
    if (this.#warmLooks.size >= 256) this.#warmLooks.clear();
    this.#warmLooks.add(key);
    this.#warm.add(catSpriteSteps(look));
  }

  hasCat(userId: string): boolean {
    return this.#crowd.get(userId) !== undefined;
  }

  /** A cat's position, path and facing as the rules see it (tests, the screen's checks). */
  catState(
    userId: string,
  ): { x: number; y: number; path: Tile[]; facing: Facing; glide: Point | null } | null {
    const cat = this.#crowd.get(userId);
    return cat ? { x: cat.x, y: cat.y, path: [...cat.path], facing: cat.facing, glide: cat.glide } : null;
  }

  walk(userId: string, x: number, y: number): void {
    this.#crowd.walk(userId, x, y);
  }

  walkSelf(x: number, y: number): void {
    this.#crowd.walkSelf(x, y);
  }

  warp(userId: string, x: number, y: number): void {
    const cat = this.#crowd.get(userId);
    if (!cat) return;
    const now = this.#now();
    this.#flashes.push({ x: Math.round(cat.x), y: Math.round(cat.y), since: now }, { x, y, since: now });
    this.#crowd.put(cat, x, y);
  }

  place(userId: string, x: number, y: number): void {
    const cat = this.#crowd.get(userId);
    if (cat) this.#crowd.put(cat, x, y);
  }

  steer(sx: number, sy: number): void {
    this.#crowd.steer(sx, sy);
  }

  useDoor(): boolean {
    return this.#passages.useDoor(this.#now());
  }

  act(userId: string, itemId: string, kind: ActKind, x: number, y: number): void {
    this.#crowd.act(userId, itemId, kind, x, y);
  }

  cast(userId: string, power: PowerId | undefined, seed: number | undefined): boolean {
    if (!this.#crowd.get(userId)) return false;
    const cast = this.#fight?.cast?.(userId, power, seed) ?? false;
    if (cast) this.#dirty = true;
    return cast;
  }

  note(userId: string, itemId: string, instrument: InstrumentId, note: number): void {
    const now = this.#now();
    const piece = this.#room.piece(itemId);
    const cat = this.#crowd.get(userId);
    this.#overlay.note(piece, cat, instrument, note, now);
    if (!cat) return;
    cat.playing = { itemId, until: now + PLAYING_MS };
    if (piece && cat.path.length === 0 && !cat.glide) {
      const dx = piece.x - cat.x;
      const dy = piece.y - cat.y;
      if (Math.abs(dx) + Math.abs(dy) <= 2) cat.facing = facingAlongPath(dx, dy, cat.facing);
    }
    this.#dirty = true;
  }

  say(userId: string, text: string): void {
    const cat = this.#crowd.get(userId);
    if (cat) this.#overlay.say(cat, text, this.#now());
  }

  float(itemId: string, text: string): void {
    const piece = this.#room.piece(itemId);
    if (piece) this.#overlay.float(piece, text, this.#now());
  }

  /** The bubbles shown now, oldest first, with their lift (tests). */
  bubbles(): { userId: string; lift: number; element: HTMLElement }[] {
    return this.#overlay.bubbles();
  }

  besideFor(itemId: string): Tile | null {
    return this.#crowd.besideFor(itemId);
  }

  seatTakenAt(x: number, y: number): boolean {
    return this.#crowd.seatTakenAt(x, y);
  }

  /** A piece's tile centre in room pixels, with its top height and head room, for what the screen puts over it. */
  anchorOf(piece: Pick<RoomItem, "kind" | "x" | "y">): { x: number; y: number; top: number; head: number } {
    const c = this.#room.geometry.tileCenter(piece.x, piece.y);
    return { x: c.x, y: c.y, top: topHeight(piece.kind), head: headRoom(piece.kind) };
  }

  selfPosition(): Point | null {
    const self = this.#crowd.self;
    return self ? { x: self.x, y: self.y } : null;
  }

  // --- pointer ---

  /** The tile under a client point. */
  tileAtClient(clientX: number, clientY: number): Tile {
    const at = canvasPoint(this.#o.canvas, clientX, clientY, this.#o.surface?.pixels);
    const offset = this.#camera.offset;
    return pickTile(this.#room, { x: at.x - offset.x, y: at.y - offset.y }, this.#now());
  }

  /** A click or tap on a tile, by the pointer's type ("mouse", "touch" or "pen"). */
  clickTile(tile: Tile, pointerType = "mouse"): void {
    const room = this.#room;
    const crowd = this.#crowd;
    if (!clickable(room, tile, crowd.selfOutside())) return;
    const { x, y } = tile;
    if (room.decorating) {
      this.events.publish({ type: "decorate", x, y });
      return;
    }
    const solid = room.grid.solidAt(x, y);
    if (solid) {
      const spec = furnitureCatalog[solid.kind];
      if (spec.station || spec.instrument) {
        this.events.publish({ type: "picked", piece: solid });
        return;
      }
      if (!room.grid.canStandOn(x, y)) {
        this.events.publish({ type: "inspected", piece: solid });
        return;
      }
    }
    const self = crowd.self;
    if (!self || room.side(self.x, self.y) !== room.side(x, y)) return;
    if (room.land > 0) {
      const door = room.doorOf(room.side(self.x, self.y));
      if (door.x === x && door.y === y) {
        this.#passages.headForDoor();
        if (self.x !== x || self.y !== y) crowd.walkSelf(x, y);
        return;
      }
    }
    this.#passages.forgetDoor();
    if (pointerType === "mouse" && !room.grid.seatAt(x, y)) return;
    const end = crowd.endOf(self);
    if (end.x === x && end.y === y) return;
    const target = crowd.walkCat(self, x, y);
    if (target) this.events.publish({ type: "walked", x: target.x, y: target.y });
  }

  // --- update and draw ---

  update(dt: number, now: number): void {
    const crowd = this.#crowd;
    crowd.move(dt, now);
    const self = crowd.self;
    if (self && !this.#room.decorating) this.#passages.update(self, now);
    crowd.reportIfDue(now);
    this.#fight?.update?.(dt, now);
    this.#camera.follow(dt);
    this.#overlay.update(now);
    this.#flashes = this.#flashes.filter((flash) => now - flash.since < FLASH_MS);
    if (this.#boltAt !== null && now - this.#boltAt >= LIGHTNING_MS) this.#boltAt = null;
  }

  draw(now: number): void {
    const ctx = this.#ctx;
    this.draws++;
    if (!ctx) return;
    this.#o.surface?.begin();
    this.#painter.draw(ctx, {
      now,
      wall: this.#wall(),
      ...this.#camera.canvasSize(),
      offset: this.#camera.offset,
      hover: this.#pointer.hover,
      flashes: this.#flashes,
      weather: this.#room.weatherOverride,
      boltAt: this.#boltAt,
      fight: this.#fight,
    });
    this.#o.surface?.present();
  }
}
