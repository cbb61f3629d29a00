// The live view of one room: the cats in it, their walking, seats, doors and portals, the camera and zoom, the
// overlay that follows the room, and the user's pointer and steering. `update(dt, now)` moves things and `draw(now)`
// paints them, so the rules run without a browser; the clock, the random source and the frame source are injected.
import {
  doorTile,
  entranceTile,
  furnitureCatalog,
  insideCabin,
  isPortal,
  landGate,
  nextPortal,
  type Tile,
} from "../core/catalogues.ts";
import { craftProgress, onGround, roomGrid, type RoomGrid } from "../core/rules.ts";
import type { ActKind, InstrumentId, LayoutId, PowerId, ThemeId, Weather } from "../core/enums.ts";
import type { CatLook, Occupant, RoomItem } from "../core/records.ts";
import {
  catFrame,
  catPortrait,
  catSheetCell,
  catSprite,
  catSpriteSteps,
  lookKey,
} from "../look/cat-cache.ts";
import { CAT_HEIGHT, CAT_WIDTH, catFoot, type CatPose } from "../look/cat-sprite.ts";
import { PixelCanvas } from "../look/pixel-canvas.ts";
import { backdropLayer, buildBackdrop, planBackdrop } from "../render/backdrop.ts";
import {
  composeRoomFrame,
  FLASH_MS,
  hitsTarget,
  type Actor,
  type BackdropLayer,
  type CatFigure,
} from "../render/compose.ts";
import { roomFloor, snowOn } from "../render/floors.ts";
import type { FrameSurface } from "../render/frame-presenter.ts";
import { headRoom, topHeight } from "../render/furniture-sprite.ts";
import { houseExterior } from "../render/house.ts";
import { roomGeometry, type Point, type RoomGeometry } from "../render/iso.ts";
import {
  catLights,
  lightStampSteps,
  NightLayer,
  roomLightKinds,
  roomLights,
  themeDarkness,
  type Light,
} from "../render/light.ts";
import { pieceAt, pieceFrame, pieceJoins, pieceSpriteSteps } from "../render/pieces.ts";
import { dailyWeather, drawSky, LIGHTNING_MS } from "../render/sky.ts";
import { drawActTool } from "./acts.ts";
import {
  facingAlongPath,
  facingFromDirection,
  hundredths,
  moveAllowed,
  stepAlongPath,
  stepGlide,
  WALK_SPEED,
  type Facing,
} from "./motion.ts";
import { IdleSteps } from "./idle-steps.ts";
import { doorHint, floatElement, nameTag, noteElement, speechBubble, Tracked } from "./overlay.ts";

export const REPORT_MS = 100;
export const DOOR_REACH = 1.3;
export const DOOR_NEAR = 0.45;
export const DOOR_AWAY = 0.8;
export const PORTAL_NEAR = 0.3;
export const BUBBLE_MS = 7_000;
export const BUBBLE_FADE_MS = 600;
export const BUBBLES_MAX = 14;
export const BUBBLE_GAP = 4;
export const BUBBLE_UNMEASURED = 22;
export const ACT_MS = 2_600;
export const NOTE_MS = 1_600;
export const FLOAT_MS = 1_400;
export const PLAYING_MS = 450;
export const IDLE_FOCUSED_MS = 1000 / 15;
export const IDLE_UNFOCUSED_MS = 1000 / 4;
export const STEP_MAX_S = 0.1;
export const ZOOM_MAX = 6;
export const WHEEL_STEP = 60;
const FIT_MIN = 1;
const FIT_MAX = 4;
// display frames come a little early or late; an idle frame due within this is drawn
const FRAME_SLACK_MS = 1;

export interface ZoomView {
  scale: number;
  min: number;
  max: number;
  fit: number;
}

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
  cat(userId: string): { userId: string; x: number; y: number; facing: Facing; look: CatLook } | null;
  cats(): Iterable<{ userId: string; x: number; y: number; facing: Facing; look: CatLook }>;
  placeSelf(x: number, y: number): void;
}

export interface FrameSource {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export interface WorldOptions {
  canvas: HTMLCanvasElement;
  overlay: HTMLElement;
  selfId: string;
  festive: boolean;
  seed: string;
  onWalk(x: number, y: number): void;
  onDecorate(x: number, y: number): void;
  onUse(piece: RoomItem): void;
  onZoom(view: ZoomView): void;
  onWarp?(x: number, y: number): void;
  onDoor?(x: number, y: number): void;
  onInspect?(piece: RoomItem): void;
  onHit?(hits: { id: string; damage: number }[]): void;
  onLife?(life: number): void;
  onFall?(x: number, y: number): void;
  onGate?(): void;
  onBoss?(event: string): void;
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

interface WorldCat {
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

interface Bubble {
  userId: string;
  element: Tracked;
  born: number;
  lift: number;
}

interface Label {
  element: Tracked;
  until: number;
}

function browserFrames(): FrameSource {
  return {
    request: (callback) => requestAnimationFrame(() => callback()),
    cancel: (handle) => cancelAnimationFrame(handle),
  };
}

export class GameWorld {
  readonly world: HTMLElement;
  readonly #o: WorldOptions;
  readonly #ctx: CanvasRenderingContext2D | null;
  readonly #doc: Document;
  readonly #now: () => number;
  readonly #wall: () => number;
  readonly #random: () => number;
  readonly #frames: FrameSource;
  readonly #night = new NightLayer();
  // the sprites of the room's pieces and cats are made ahead of the frames that show them
  readonly #warm = new IdleSteps();
  readonly #warmLooks = new Set<string>();

  // room
  #room: RoomGeometry = roomGeometry("cozy");
  #land = 0;
  #theme: ThemeId = "cabin";
  #items: RoomItem[] = [];
  #joins = new Map<string, number>();
  #grid: RoomGrid = roomGrid([], "cozy", [], 0);
  #opened = new Set<string>();
  #stages = new Map<string, number>();
  #targets = new Set<string>();
  #marks = new Set<string>();
  #litOff = new Set<string>();
  #weatherOverride: Weather | null = null;
  #boltAt: number | null = null;
  #doorless = false;
  #festive: boolean;
  #danger = false;
  #fight: FightLayer | null = null;

  // decorating
  #decorating = false;
  #selectedId: string | null = null;
  #ghost: RoomItem["kind"] | null = null;

  // view
  #stage = { width: 0, height: 0, lift: 0 };
  #fit = 2;
  #scale = 2;
  #chosen: number | null = null;
  #offset: Point = { x: 0, y: 0 };
  #camera: Point = { x: 0, y: 0 };
  #backdrop: BackdropLayer | null = null;
  #backdropKey = "";
  #hover: Tile | null = null;
  #wheel = 0;
  #pointerType = "mouse";

  // cats and the overlay
  readonly #cats = new Map<string, WorldCat>();
  #bubbles: Bubble[] = [];
  #labels: Label[] = [];
  #flashes: { x: number; y: number; since: number }[] = [];
  readonly #door: Tracked;
  #steering = { x: 0, y: 0 };
  #steerDir = { x: 0, y: 0 };
  #reportedAt = -Infinity;
  #reportDue = false;
  #doorDue = false;
  #cameThrough = false;
  #cameOut: string | null = null;
  #party = new Set<string>();

  // loop
  #dirty = true;
  #running = false;
  #last: number | null = null;
  #frame: number | null = null;
  #destroyed = false;
  /** Frames drawn, for the benchmark and tests. */
  draws = 0;

  constructor(options: WorldOptions) {
    this.#o = options;
    this.#festive = options.festive;
    this.#now = options.now ?? (() => performance.now());
    this.#wall = options.wallClock ?? (() => Date.now());
    this.#random = options.random ?? Math.random;
    this.#frames = options.frames ?? browserFrames();
    this.#ctx = options.surface
      ? options.surface.context
      : options.context !== undefined
        ? options.context
        : options.canvas.getContext("2d");
    this.#doc = options.overlay.ownerDocument;
    this.world = this.#doc.createElement("div");
    this.world.className = "mv-dravon-world";
    this.#door = doorHint(this.#doc);
    this.world.append(this.#door.element);
    options.overlay.append(this.world);
    const canvas = options.canvas;
    canvas.addEventListener("pointermove", this.#onPointerMove);
    canvas.addEventListener("pointerleave", this.#onPointerLeave);
    canvas.addEventListener("pointerdown", this.#onPointerDown);
    canvas.addEventListener("click", this.#onClick);
    canvas.addEventListener("wheel", this.#onWheel, { passive: false });
    this.#doc.addEventListener("visibilitychange", this.#onVisibility);
    if (!this.#doc.hidden) this.#start();
  }

  destroy(): void {
    if (this.#destroyed) return;
    this.#destroyed = true;
    this.#stop();
    this.#warm.clear();
    const canvas = this.#o.canvas;
    canvas.removeEventListener("pointermove", this.#onPointerMove);
    canvas.removeEventListener("pointerleave", this.#onPointerLeave);
    canvas.removeEventListener("pointerdown", this.#onPointerDown);
    canvas.removeEventListener("click", this.#onClick);
    canvas.removeEventListener("wheel", this.#onWheel);
    this.#doc.removeEventListener("visibilitychange", this.#onVisibility);
    this.#o.overlay.replaceChildren();
    this.#cats.clear();
    this.#bubbles = [];
    this.#labels = [];
  }

  // --- loop ---

  #start(): void {
    if (this.#running || this.#destroyed) return;
    this.#running = true;
    this.#last = null;
    this.#frame = this.#frames.request(this.#tick);
  }

  #stop(): void {
    this.#running = false;
    if (this.#frame !== null) this.#frames.cancel(this.#frame);
    this.#frame = null;
  }

  #onVisibility = (): void => {
    if (this.#doc.hidden) this.#stop();
    else this.#start();
  };

  get running(): boolean {
    return this.#running;
  }

  /** Sprites of the room are still being made ahead of the frames (the benchmark waits for them). */
  get warming(): boolean {
    return this.#warm.pending > 0;
  }

  #needsFullRate(now: number): boolean {
    if (this.#dirty || this.#flashes.length > 0) return true;
    if (this.#steering.x !== 0 || this.#steering.y !== 0) return true;
    for (const cat of this.#cats.values()) if (cat.path.length > 0 || cat.glide || cat.playing) return true;
    return this.#fight?.needsFullRate?.(now) ?? false;
  }

  #tick = (): void => {
    if (!this.#running) return;
    this.#frame = this.#frames.request(this.#tick);
    const now = this.#now();
    if (this.#last !== null && !this.#needsFullRate(now)) {
      const focused = typeof this.#doc.hasFocus === "function" ? this.#doc.hasFocus() : true;
      const interval = focused ? IDLE_FOCUSED_MS : IDLE_UNFOCUSED_MS;
      if (now - this.#last < interval - FRAME_SLACK_MS) return;
    }
    // a slow frame runs as many capped steps as the time it covers, so the world keeps real time
    const elapsed = this.#last === null ? 0 : (now - this.#last) / 1000;
    this.#last = now;
    this.#dirty = false;
    let done = 0;
    do {
      const dt = Math.min(STEP_MAX_S, elapsed - done);
      done += dt;
      this.update(dt, now - (elapsed - done) * 1000);
    } while (elapsed - done > 1e-9);
    this.draw(now);
  };

  // --- view ---

  get minZoom(): number {
    return Math.min(2, this.#fit);
  }

  get following(): boolean {
    return this.#scale > this.#fit || this.#selfOutside();
  }

  get scale(): number {
    return this.#scale;
  }

  resize(width: number, height: number, lift = 0): void {
    this.#stage = { width, height, lift };
    this.#layout();
  }

  zoomBy(step: number): void {
    const next = Math.min(ZOOM_MAX, Math.max(this.minZoom, this.#scale + Math.sign(step)));
    if (next === this.#scale) return;
    this.#chosen = next === this.#fit ? null : next;
    this.#scale = next;
    this.#layout();
  }

  setFestive(on: boolean): void {
    if (on === this.#festive) return;
    this.#festive = on;
    this.#layout();
  }

  setDoorless(on: boolean): void {
    if (on === this.#doorless) return;
    this.#doorless = on;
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
    const fightCat = (cat: WorldCat) => ({
      userId: cat.userId,
      x: cat.x,
      y: cat.y,
      facing: cat.facing,
      look: cat.look,
    });
    return {
      now: () => this.#now(),
      geometry: () => this.#room,
      land: () => this.#land,
      canStandOn: (x, y) => this.#grid.canStandOn(x, y),
      cat: (userId) => {
        const cat = this.#cats.get(userId);
        return cat ? fightCat(cat) : null;
      },
      cats: () => [...this.#cats.values()].map(fightCat),
      placeSelf: (x, y) => this.place(this.#o.selfId, x, y),
    };
  }

  #layout(): void {
    const { width, height, lift } = this.#stage;
    if (width < 1 || height < 1) return;
    const room = this.#room;
    const fit = Math.floor(Math.min(width / room.fitWidth, (height - lift) / room.fitHeight));
    this.#fit = Math.min(FIT_MAX, Math.max(FIT_MIN, fit));
    this.#scale = Math.max(this.minZoom, this.#chosen ?? this.#fit);
    const scale = this.#scale;
    const cw = Math.ceil(width / scale);
    const ch = Math.ceil(height / scale);
    const canvas = this.#o.canvas;
    if (canvas.width !== cw) canvas.width = cw;
    if (canvas.height !== ch) canvas.height = ch;
    if (canvas.style) {
      canvas.style.width = `${cw * scale}px`;
      canvas.style.height = `${ch * scale}px`;
    }
    this.#o.overlay.style.width = `${cw * scale}px`;
    this.#o.overlay.style.height = `${ch * scale}px`;
    if (this.#ctx) this.#ctx.imageSmoothingEnabled = false;
    this.#buildBackdrop(cw, ch);
    this.#camera = this.following ? this.#followTarget() : this.#centred();
    this.#setOffset();
    this.#dirty = true;
    this.#o.onZoom({ scale, min: this.minZoom, max: ZOOM_MAX, fit: this.#fit });
  }

  #buildBackdrop(cw: number, ch: number): void {
    const room = this.#room;
    const plan = planBackdrop(cw, ch, room, this.#land, this.#o.seed, this.#festive, this.#theme);
    if (plan.key === this.#backdropKey && this.#backdrop) return;
    this.#backdropKey = plan.key;
    const backdrop = buildBackdrop({
      width: plan.width,
      height: plan.height,
      room,
      at: plan.at,
      seed: this.#o.seed,
      festive: this.#festive,
      theme: this.#theme,
      land: this.#land,
    });
    backdrop.image.seal();
    const layer = backdropLayer(backdrop, plan.at, this.#festive, this.#theme);
    this.#backdrop = layer;
    // the scenery sways through four frames
    this.#warm.add(
      layer.items.flatMap((item) =>
        [0, 1, 2, 3].map((frame) => () => void layer.sprite(item, frame).image.canvas),
      ),
    );
  }

  #canvasSize(): { width: number; height: number } {
    return { width: this.#o.canvas.width, height: this.#o.canvas.height };
  }

  #centred(): Point {
    const { width, height } = this.#canvasSize();
    const room = this.#room;
    return {
      x: Math.floor((width - room.width) / 2),
      y: Math.floor((height - room.height) / 2) - Math.round(this.#stage.lift / this.#scale / 2),
    };
  }

  #followTarget(): Point {
    const self = this.#cats.get(this.#o.selfId);
    if (!self) return this.#centred();
    const { width, height } = this.#canvasSize();
    const c = this.#room.tileCenter(self.x, self.y);
    return {
      x: Math.round(width / 2 - c.x),
      y: Math.round((height - this.#stage.lift / this.#scale) / 2 - c.y + 14),
    };
  }

  #setOffset(): void {
    const x = Math.round(this.#camera.x);
    const y = Math.round(this.#camera.y);
    if (x === this.#offset.x && y === this.#offset.y && this.world.style.transform) return;
    this.#offset = { x, y };
    this.world.style.transform = `translate(${x * this.#scale}px, ${y * this.#scale}px)`;
    this.#dirty = true;
  }

  #jumpCamera(): void {
    this.#camera = this.following ? this.#followTarget() : this.#centred();
    this.#setOffset();
  }

  // --- room ---

  setRoom(layout: LayoutId, items: RoomItem[], theme: ThemeId = this.#theme, land = 0): void {
    const geometryChanged = layout !== this.#room.layout || land !== this.#land;
    const themeChanged = theme !== this.#theme;
    this.#room = roomGeometry(layout);
    this.#land = land;
    this.#theme = theme;
    this.setItems(items);
    if (geometryChanged) {
      this.#hover = null;
      this.#chosen = null;
      this.#layout();
    } else if (themeChanged) this.#layout();
  }

  setItems(items: RoomItem[]): void {
    this.#items = items;
    this.#joins = pieceJoins(items);
    this.#warm.add(pieceSpriteSteps(items, this.#joins));
    if (themeDarkness[this.#theme] > 0)
      this.#warm.add(lightStampSteps(roomLightKinds(this.#room, this.#theme, items, this.#doorless)));
    this.#rebuildGrid();
    for (const cat of this.#cats.values()) {
      if (cat.path.length < 2) continue;
      const first = cat.path[0];
      const last = cat.path[cat.path.length - 1];
      const found = this.#grid.path(first, last);
      cat.path = found ? [first, ...found] : [first];
    }
    this.#dirty = true;
  }

  #rebuildGrid(): void {
    this.#grid = roomGrid(this.#items, this.#room.layout, this.#opened, this.#land);
  }

  get items(): readonly RoomItem[] {
    return this.#items;
  }

  setDecorating(
    on: boolean,
    selectedId: string | null = null,
    ghostKind: RoomItem["kind"] | null = null,
  ): void {
    this.#decorating = on;
    this.#selectedId = on ? selectedId : null;
    this.#ghost = on ? ghostKind : null;
    if (on) this.steer(0, 0);
    this.#dirty = true;
  }

  setLitOff(ids: readonly string[]): void {
    this.#litOff = new Set(ids);
    this.#dirty = true;
  }

  flipLamp(id: string, on: boolean): void {
    if (on) this.#litOff.delete(id);
    else this.#litOff.add(id);
    this.#dirty = true;
  }

  setWeather(type: Weather | null): void {
    this.#weatherOverride = type;
    if (type === "thunder") this.#boltAt = this.#now();
    this.#dirty = true;
  }

  setStory(opened: readonly string[], stages: Record<string, number>, targets: readonly string[]): void {
    this.#opened = new Set(opened);
    this.#stages = new Map(Object.entries(stages));
    this.#targets = new Set(targets);
    this.#rebuildGrid();
    this.#dirty = true;
  }

  setMarks(ids: readonly string[]): void {
    this.#marks = new Set(ids);
    this.#dirty = true;
  }

  flashAt(itemId: string): void {
    const piece = this.#items.find((item) => item.id === itemId);
    if (piece) this.#flashes.push({ x: piece.x, y: piece.y, since: this.#now() });
  }

  setParty(ids: readonly string[]): void {
    this.#party = new Set(ids);
    for (const cat of this.#cats.values()) {
      if (cat.userId === this.#o.selfId) continue;
      cat.tag.element.classList.toggle("is-party", this.#party.has(cat.userId));
    }
  }

  // --- cats ---

  setOccupants(list: readonly Occupant[], snap = false): void {
    const keep = new Set(list.map((o) => o.userId));
    for (const id of [...this.#cats.keys()]) if (!keep.has(id)) this.remove(id);
    for (const occupant of list) this.upsert(occupant, snap);
  }

  upsert(occupant: Occupant, snap = false): void {
    const known = this.#cats.get(occupant.userId);
    if (known) {
      known.name = occupant.name;
      known.tag.text(occupant.name);
      known.look = occupant.look;
      this.#warmLook(occupant.look);
      if (snap) this.#put(known, occupant.x, occupant.y);
      else {
        const end = known.path.at(-1) ?? known.glide ?? { x: known.x, y: known.y };
        if (end.x !== occupant.x || end.y !== occupant.y) this.walk(occupant.userId, occupant.x, occupant.y);
      }
      this.#dirty = true;
      return;
    }
    const self = occupant.userId === this.#o.selfId;
    const tag = nameTag(this.#doc, occupant.name, self);
    if (!self && this.#party.has(occupant.userId)) tag.element.classList.add("is-party");
    this.world.append(tag.element);
    this.#warmLook(occupant.look);
    const seat = this.#grid.seatAt(Math.round(occupant.x), Math.round(occupant.y));
    this.#cats.set(occupant.userId, {
      userId: occupant.userId,
      name: occupant.name,
      look: occupant.look,
      x: occupant.x,
      y: occupant.y,
      path: [],
      glide: null,
      facing: seat ? seat.facing : "se",
      phase: this.#random() * 4,
      tag,
      stride: 0,
      act: null,
      playing: null,
    });
    if (self) this.#jumpCamera();
    this.#dirty = true;
  }

  remove(userId: string): void {
    const cat = this.#cats.get(userId);
    if (!cat) return;
    cat.tag.remove();
    this.#cats.delete(userId);
    this.#fight?.removeCat?.(userId);
    this.#dirty = true;
  }

  setLook(userId: string, look: CatLook): void {
    const cat = this.#cats.get(userId);
    if (!cat) return;
    cat.look = look;
    this.#warmLook(look);
    this.#dirty = true;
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
    return this.#cats.has(userId);
  }

  /** A cat's position, path and facing as the rules see it (tests, the screen's checks). */
  catState(
    userId: string,
  ): { x: number; y: number; path: Tile[]; facing: Facing; glide: Point | null } | null {
    const cat = this.#cats.get(userId);
    return cat ? { x: cat.x, y: cat.y, path: [...cat.path], facing: cat.facing, glide: cat.glide } : null;
  }

  #side(x: number, y: number): boolean {
    return this.#land === 0 || insideCabin(this.#room.layout, Math.round(x), Math.round(y));
  }

  #selfOutside(): boolean {
    const self = this.#cats.get(this.#o.selfId);
    return (
      !!self && this.#land > 0 && !insideCabin(this.#room.layout, Math.round(self.x), Math.round(self.y))
    );
  }

  /** The tile a cat's walking ends on now. */
  #endOf(cat: WorldCat): Tile {
    return cat.path.at(-1) ?? { x: Math.round(cat.x), y: Math.round(cat.y) };
  }

  #pathStart(cat: WorldCat): Tile {
    return cat.path[0] ?? { x: Math.round(cat.x), y: Math.round(cat.y) };
  }

  /** Walks a cat toward a tile; answers the tile it set off to, or null when it did not. */
  #walkCat(cat: WorldCat, x: number, y: number): Tile | null {
    if (!Number.isInteger(x) || !Number.isInteger(y)) {
      cat.path = [];
      cat.glide = { x, y };
      this.#dirty = true;
      return null;
    }
    let target: Tile = { x, y };
    const self = cat.userId === this.#o.selfId;
    if (self) {
      if (this.#grid.seatAt(x, y) && this.seatTakenAt(x, y)) {
        const seat = this.#grid.solidAt(x, y);
        const beside = seat ? this.besideFor(seat.id) : null;
        if (beside) target = beside;
      }
      if (this.#side(cat.x, cat.y) !== this.#side(target.x, target.y)) return null;
    }
    cat.glide = null;
    const start = this.#pathStart(cat);
    const found = this.#grid.path(start, target);
    if (!found) {
      this.#put(cat, target.x, target.y);
      return target;
    }
    // the tile the cat is on its way to stays first, so that it never cuts across a tile
    const onStart = cat.x === start.x && cat.y === start.y;
    cat.path = onStart ? found : [start, ...found];
    this.#dirty = true;
    return target;
  }

  walk(userId: string, x: number, y: number): void {
    const cat = this.#cats.get(userId);
    if (cat) this.#walkCat(cat, x, y);
  }

  walkSelf(x: number, y: number): void {
    const cat = this.#cats.get(this.#o.selfId);
    if (!cat) return;
    const end = this.#endOf(cat);
    if (end.x === x && end.y === y && !cat.glide) return;
    const target = this.#walkCat(cat, x, y);
    if (target) this.#o.onWalk(target.x, target.y);
  }

  #put(cat: WorldCat, x: number, y: number): void {
    cat.x = x;
    cat.y = y;
    cat.path = [];
    cat.glide = null;
    this.#fight?.catMoved?.(cat.userId, x, y);
    this.#dirty = true;
  }

  warp(userId: string, x: number, y: number): void {
    const cat = this.#cats.get(userId);
    if (!cat) return;
    const now = this.#now();
    this.#flashes.push({ x: Math.round(cat.x), y: Math.round(cat.y), since: now }, { x, y, since: now });
    this.#put(cat, x, y);
  }

  place(userId: string, x: number, y: number): void {
    const cat = this.#cats.get(userId);
    if (cat) this.#put(cat, x, y);
  }

  steer(sx: number, sy: number): void {
    const was = this.#steering;
    if (was.x === sx && was.y === sy) return;
    if ((was.x !== 0 || was.y !== 0) && sx === 0 && sy === 0) this.#reportDue = true;
    this.#steering = { x: sx, y: sy };
    this.#dirty = true;
  }

  #doorOf(inside: boolean): Tile {
    return inside ? doorTile(this.#room.layout) : landGate(this.#room.layout);
  }

  #doorDistance(cat: WorldCat): { inside: boolean; distance: number } {
    const inside = this.#side(cat.x, cat.y);
    const door = this.#doorOf(inside);
    return { inside, distance: Math.hypot(cat.x - door.x, cat.y - door.y) };
  }

  useDoor(): boolean {
    const self = this.#cats.get(this.#o.selfId);
    if (!self || this.#decorating || this.#land === 0) return false;
    if (this.#doorDistance(self).distance > DOOR_REACH) return false;
    this.#goThrough(self, this.#now());
    return true;
  }

  #goThrough(cat: WorldCat, now: number): void {
    const inside = this.#side(cat.x, cat.y);
    const to = inside ? landGate(this.#room.layout) : entranceTile(this.#room.layout);
    this.#put(cat, to.x, to.y);
    cat.facing = inside ? "sw" : "se";
    this.#cameThrough = true;
    this.#doorDue = false;
    this.#reportedAt = now;
    this.#o.onDoor?.(to.x, to.y);
    this.#jumpCamera();
  }

  act(userId: string, itemId: string, kind: ActKind, x: number, y: number): void {
    const cat = this.#cats.get(userId);
    if (!cat) return;
    cat.act = { kind, itemId, since: null };
    // a cat works from the tile beside the piece, never from inside it
    const piece = this.#items.find((item) => item.id === itemId);
    const beside = piece && !this.#grid.canStandOn(x, y) ? this.#besideOf(cat, piece) : null;
    this.#walkCat(cat, beside?.x ?? x, beside?.y ?? y);
  }

  cast(userId: string, power: PowerId | undefined, seed: number | undefined): boolean {
    if (!this.#cats.has(userId)) return false;
    const cast = this.#fight?.cast?.(userId, power, seed) ?? false;
    if (cast) this.#dirty = true;
    return cast;
  }

  #label(element: Tracked, at: Point, until: number): void {
    element.style("left", `${at.x * this.#scale}px`);
    element.style("top", `${at.y * this.#scale}px`);
    this.world.append(element.element);
    this.#labels.push({ element, until });
  }

  note(userId: string, itemId: string, instrument: InstrumentId, note: number): void {
    const now = this.#now();
    const piece = this.#items.find((item) => item.id === itemId);
    const cat = this.#cats.get(userId);
    let at: Point | null = null;
    if (piece) {
      const c = this.#room.tileCenter(piece.x, piece.y);
      at = { x: c.x, y: c.y - topHeight(piece.kind) - 4 };
    } else if (cat) {
      const c = this.#room.tileCenter(cat.x, cat.y);
      at = { x: c.x, y: c.y - 36 };
    }
    if (at) {
      at.x += (((((note * 5) % 13) + 13) % 13) - 6) * 1.5;
      this.#label(noteElement(this.#doc, instrument, note), at, now + NOTE_MS);
    }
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
    const cat = this.#cats.get(userId);
    if (!cat) return;
    const portrait = this.#safePortrait(cat.look);
    const element = speechBubble(this.#doc, cat.name, text, portrait);
    const c = this.#room.tileCenter(cat.x, cat.y);
    element.style("left", `${c.x * this.#scale}px`);
    element.style("top", `${(c.y - 44) * this.#scale}px`);
    element.style("transform", "translate(-50%, calc(-100% - 0px))");
    this.world.append(element.element);
    const height = element.element.offsetHeight || BUBBLE_UNMEASURED;
    for (const older of this.#bubbles) {
      if (older.userId !== userId) continue;
      older.lift += height + BUBBLE_GAP;
      older.element.style("transform", `translate(-50%, calc(-100% - ${older.lift}px))`);
    }
    this.#bubbles.push({ userId, element, born: this.#now(), lift: 0 });
    while (this.#bubbles.length > BUBBLES_MAX) this.#bubbles.shift()!.element.remove();
  }

  #safePortrait(look: CatLook): PixelCanvas | null {
    try {
      return catPortrait(look);
    } catch {
      // a page without canvases still shows the words
      return null;
    }
  }

  float(itemId: string, text: string): void {
    const piece = this.#items.find((item) => item.id === itemId);
    if (!piece) return;
    const c = this.#room.tileCenter(piece.x, piece.y);
    this.#label(floatElement(this.#doc, text), { x: c.x, y: c.y - 30 }, this.#now() + FLOAT_MS);
  }

  besideFor(itemId: string): Tile | null {
    const piece = this.#items.find((item) => item.id === itemId);
    const self = this.#cats.get(this.#o.selfId);
    return piece && self ? this.#besideOf(self, piece) : null;
  }

  #besideOf(cat: WorldCat, piece: RoomItem): Tile | null {
    const from = this.#endOf(cat);
    let best: Tile | null = null;
    let bestLength = Infinity;
    for (const [dx, dy] of [
      [0, 1],
      [1, 0],
      [-1, 0],
      [0, -1],
    ]) {
      const x = piece.x + dx;
      const y = piece.y + dy;
      if (!this.#grid.canStandOn(x, y) || this.#grid.seatAt(x, y)) continue;
      const path = this.#grid.path(from, { x, y });
      if (path && path.length < bestLength) {
        best = { x, y };
        bestLength = path.length;
      }
    }
    return best;
  }

  seatTakenAt(x: number, y: number): boolean {
    const rx = Math.round(x);
    const ry = Math.round(y);
    for (const cat of this.#cats.values())
      if (cat.userId !== this.#o.selfId && Math.round(cat.x) === rx && Math.round(cat.y) === ry) return true;
    return false;
  }

  /** A piece's tile centre in room pixels, with its top height and head room, for what the screen puts over it. */
  anchorOf(piece: Pick<RoomItem, "kind" | "x" | "y">): { x: number; y: number; top: number; head: number } {
    const c = this.#room.tileCenter(piece.x, piece.y);
    return { x: c.x, y: c.y, top: topHeight(piece.kind), head: headRoom(piece.kind) };
  }

  selfPosition(): Point | null {
    const self = this.#cats.get(this.#o.selfId);
    return self ? { x: self.x, y: self.y } : null;
  }

  // --- pointer ---

  /** The tile under a client point. */
  tileAtClient(clientX: number, clientY: number): Tile {
    const canvas = this.#o.canvas;
    const box = canvas.getBoundingClientRect();
    const bw = box.width || canvas.width;
    const bh = box.height || canvas.height;
    const px = ((clientX - box.left) / bw) * canvas.width - this.#offset.x;
    const py = ((clientY - box.top) / bh) * canvas.height - this.#offset.y;
    if (!(this.#decorating && (this.#ghost || this.#selectedId))) {
      const now = this.#now();
      const target = this.#items.find(
        (i) => this.#targets.has(i.id) && hitsTarget(this.#room, i, px, py, now),
      );
      if (target) return { x: target.x, y: target.y };
      const hit = pieceAt(this.#room, this.#items, px, py, now, this.#joins, (p) => this.#frameOf(p, now));
      if (hit) return { x: hit.x, y: hit.y };
    }
    return this.#room.tileAt(px, py);
  }

  #clickable(tile: Tile): boolean {
    const layout = this.#room.layout;
    if (this.#selfOutside() && insideCabin(layout, tile.x, tile.y)) return false;
    if (this.#decorating) return onGround(layout, this.#land, tile.x, tile.y);
    return this.#grid.canStandOn(tile.x, tile.y) || this.#grid.solidAt(tile.x, tile.y) !== null;
  }

  #onPointerMove = (event: PointerEvent): void => {
    const tile = this.tileAtClient(event.clientX, event.clientY);
    const clickable = this.#clickable(tile);
    this.#hover = clickable ? tile : null;
    this.#o.canvas.style.cursor = clickable ? "pointer" : "default";
    this.#dirty = true;
  };

  #onPointerLeave = (): void => {
    this.#hover = null;
    this.#dirty = true;
  };

  #onPointerDown = (event: PointerEvent): void => {
    this.#pointerType = event.pointerType || "mouse";
  };

  #onWheel = (event: WheelEvent): void => {
    event.preventDefault();
    this.wheel(event.deltaY);
  };

  /** Wheel deltas add up; each 60 steps the zoom once. */
  wheel(delta: number): void {
    this.#wheel += delta;
    if (Math.abs(this.#wheel) < WHEEL_STEP) return;
    const step = this.#wheel > 0 ? -1 : 1;
    this.#wheel = 0;
    this.zoomBy(step);
  }

  #onClick = (event: MouseEvent): void => {
    const type = (event as PointerEvent).pointerType || this.#pointerType;
    this.clickTile(this.tileAtClient(event.clientX, event.clientY), type);
  };

  /** A click or tap on a tile, by the pointer's type ("mouse", "touch" or "pen"). */
  clickTile(tile: Tile, pointerType = "mouse"): void {
    if (!this.#clickable(tile)) return;
    const { x, y } = tile;
    if (this.#decorating) {
      this.#o.onDecorate(x, y);
      return;
    }
    const solid = this.#grid.solidAt(x, y);
    if (solid) {
      const spec = furnitureCatalog[solid.kind];
      if (spec.station || spec.instrument) {
        this.#o.onUse(solid);
        return;
      }
      if (!this.#grid.canStandOn(x, y)) {
        this.#o.onInspect?.(solid);
        return;
      }
    }
    const self = this.#cats.get(this.#o.selfId);
    if (!self || this.#side(self.x, self.y) !== this.#side(x, y)) return;
    if (this.#land > 0) {
      const door = this.#doorOf(this.#side(self.x, self.y));
      if (door.x === x && door.y === y) {
        this.#doorDue = true;
        this.#cameThrough = false;
        if (self.x !== x || self.y !== y) this.walkSelf(x, y);
        return;
      }
    }
    this.#doorDue = false;
    if (pointerType === "mouse" && !this.#grid.seatAt(x, y)) return;
    const end = this.#endOf(self);
    if (end.x === x && end.y === y) return;
    const target = this.#walkCat(self, x, y);
    if (target) this.#o.onWalk(target.x, target.y);
  }

  // --- update ---

  update(dt: number, now: number): void {
    this.#steerDir = { x: 0, y: 0 };
    for (const cat of this.#cats.values()) this.#updateCat(cat, dt, now);
    const self = this.#cats.get(this.#o.selfId);
    if (self && !this.#decorating) {
      this.#updateDoor(self, now);
      this.#updatePortal(self, now);
    }
    if (self && this.#reportDue && self.path.length === 0 && now - this.#reportedAt >= REPORT_MS)
      this.#report(self, now);
    this.#fight?.update?.(dt, now);
    this.#updateCamera(dt);
    this.#updateOverlay(now);
    this.#flashes = this.#flashes.filter((flash) => now - flash.since < FLASH_MS);
    if (this.#boltAt !== null && now - this.#boltAt >= LIGHTNING_MS) this.#boltAt = null;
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
      if (!onGround(this.#room.layout, this.#land, x, y)) return false;
      if (this.#side(cat.x, cat.y) !== this.#side(x, y)) return false;
      const solid = this.#grid.solidAt(x, y);
      return !solid || isPortal(solid);
    };

  #updateCat(cat: WorldCat, dt: number, now: number): void {
    const self = cat.userId === this.#o.selfId;
    const steering = self && !this.#decorating && (this.#steering.x !== 0 || this.#steering.y !== 0);
    if (steering) {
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
    } else if (cat.glide) {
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
      const seat = this.#grid.seatAt(cat.x, cat.y);
      if (seat && Number.isInteger(cat.x) && Number.isInteger(cat.y)) cat.facing = seat.facing;
    }
    if (cat.act) {
      const piece = this.#items.find((item) => item.id === cat.act!.itemId);
      if (!piece) cat.act = null;
      else if (cat.act.since === null && cat.path.length === 0 && !cat.glide) {
        cat.act.since = now;
        const dx = piece.x - cat.x;
        const dy = piece.y - cat.y;
        if (dx !== 0 || dy !== 0)
          cat.facing = Math.abs(dx) >= Math.abs(dy) ? (dx > 0 ? "se" : "nw") : dy > 0 ? "sw" : "ne";
      } else if (cat.act.since !== null && now - cat.act.since >= ACT_MS) cat.act = null;
    }
    if (cat.playing && cat.playing.until <= now) cat.playing = null;
  }

  #updateDoor(self: WorldCat, now: number): void {
    if (this.#land === 0) return;
    const { inside, distance } = this.#doorDistance(self);
    if (distance > DOOR_NEAR) {
      if (distance > DOOR_AWAY) this.#cameThrough = false;
      return;
    }
    if (this.#cameThrough) return;
    const into = inside ? this.#steerDir.x < 0 : this.#steerDir.y < 0;
    if (into || (this.#doorDue && self.path.length === 0)) this.#goThrough(self, now);
  }

  #updatePortal(self: WorldCat, now: number): void {
    const rx = Math.round(self.x);
    const ry = Math.round(self.y);
    const portal = this.#items.find((item) => isPortal(item) && item.x === rx && item.y === ry);
    if (!portal) {
      this.#cameOut = null;
      return;
    }
    if (portal.id === this.#cameOut) return;
    if (Math.hypot(self.x - rx, self.y - ry) > PORTAL_NEAR) return;
    const next = nextPortal(this.#items, portal);
    if (!next) return;
    this.#flashes.push({ x: rx, y: ry, since: now }, { x: next.x, y: next.y, since: now });
    this.#put(self, next.x, next.y);
    this.#cameOut = next.id;
    this.#reportedAt = now;
    this.#o.onWarp?.(next.x, next.y);
  }

  #updateCamera(dt: number): void {
    if (!this.following) return;
    const target = this.#followTarget();
    const k = 1 - Math.exp(-9 * dt);
    for (const axis of ["x", "y"] as const) {
      const left = target[axis] - this.#camera[axis];
      this.#camera[axis] = Math.abs(left) < 0.6 ? target[axis] : this.#camera[axis] + left * k;
    }
    this.#setOffset();
  }

  #shown(x: number, y: number): boolean {
    return !this.#selfOutside() || !insideCabin(this.#room.layout, Math.round(x), Math.round(y));
  }

  #updateOverlay(now: number): void {
    const scale = this.#scale;
    for (const cat of this.#cats.values()) {
      const c = this.#room.tileCenter(cat.x, cat.y);
      const shown = this.#shown(cat.x, cat.y);
      cat.tag.style("display", shown ? "" : "none");
      cat.tag.style(
        "transform",
        `translate(calc(${Math.round(c.x * scale)}px - 50%), ${Math.round((c.y + 3) * scale)}px)`,
      );
    }
    const kept: Bubble[] = [];
    for (const bubble of this.#bubbles) {
      const age = now - bubble.born;
      if (age >= BUBBLE_MS) {
        bubble.element.remove();
        continue;
      }
      kept.push(bubble);
      if (age >= BUBBLE_MS - BUBBLE_FADE_MS) bubble.element.style("opacity", "0");
      const cat = this.#cats.get(bubble.userId);
      if (!cat) continue;
      const c = this.#room.tileCenter(cat.x, cat.y);
      bubble.element.style("left", `${c.x * scale}px`);
      bubble.element.style("top", `${(c.y - 44) * scale}px`);
      bubble.element.style("display", this.#shown(cat.x, cat.y) ? "" : "none");
    }
    this.#bubbles = kept;
    this.#labels = this.#labels.filter((label) => {
      if (label.until > now) return true;
      label.element.remove();
      return false;
    });
    const self = this.#cats.get(this.#o.selfId);
    if (!self || this.#land === 0 || this.#decorating) {
      this.#door.style("display", "none");
      return;
    }
    const { inside, distance } = this.#doorDistance(self);
    if (distance > DOOR_REACH) {
      this.#door.style("display", "none");
      return;
    }
    const door = this.#doorOf(inside);
    const c = this.#room.tileCenter(door.x, door.y);
    this.#door.text(inside ? "E  Entrar" : "E  Sair");
    this.#door.style("left", `${c.x * scale}px`);
    this.#door.style("top", `${(c.y - (inside ? 40 : 30)) * scale}px`);
    this.#door.style("display", "");
  }

  /** The bubbles shown now, oldest first, with their lift (tests). */
  bubbles(): { userId: string; lift: number; element: HTMLElement }[] {
    return this.#bubbles.map((b) => ({ userId: b.userId, lift: b.lift, element: b.element.element }));
  }

  // --- draw ---

  #frameOf(piece: RoomItem, now: number): number {
    return pieceFrame(piece, now, {
      stage: this.#stages.get(piece.id),
      lit: this.#litOff.has(piece.id) ? false : undefined,
    });
  }

  #catFigure(cat: WorldCat, now: number): CatFigure {
    const moving = cat.path.length > 0 || cat.stride > now;
    const seat =
      !moving && Number.isInteger(cat.x) && Number.isInteger(cat.y) ? this.#grid.seatAt(cat.x, cat.y) : null;
    const pose: CatPose = moving ? (Math.floor(now / 140) % 2 ? "walk-b" : "walk-a") : seat ? "sit" : "stand";
    const back = cat.facing === "ne" || cat.facing === "nw";
    const flip = cat.facing === "sw" || cat.facing === "nw";
    const blink = !moving && (now / 1000 + cat.phase) % 4 < 0.14;
    let bob = 0;
    if (cat.act?.since != null) bob = Math.round(Math.abs(Math.sin(now / 150)) * 2);
    else if (cat.playing) bob = Math.round(Math.abs(Math.sin(now / 110)));
    const swing = this.#fight?.catPose?.(cat.userId, now) ?? null;
    const frame = catFrame(now, moving);
    const weapon = swing?.weapon ?? false;
    const cell = catSheetCell(cat.look, pose, back, flip, blink, frame, weapon);
    const foot = catFoot(flip);
    const faded =
      cat.userId === this.#o.selfId &&
      (this.#fight?.selfFaded?.(now) ?? false) &&
      Math.floor(now / 70) % 2 === 1;
    return {
      x: cat.x,
      y: cat.y,
      image: cell?.image ?? catSprite(cat.look, pose, back, flip, blink, frame, weapon),
      source: cell ? { x: cell.x, y: cell.y, width: CAT_WIDTH, height: CAT_HEIGHT } : undefined,
      footX: foot.x - (swing?.dx ?? 0),
      footY: foot.y,
      lift: (seat?.height ?? 0) + bob,
      alpha: faded ? 0.4 : 1,
    };
  }

  draw(now: number): void {
    const ctx = this.#ctx;
    this.draws++;
    if (!ctx) return;
    this.#o.surface?.begin();
    const { width, height } = this.#canvasSize();
    const room = this.#room;
    const self = this.#cats.get(this.#o.selfId);
    const outside = this.#selfOutside();
    const darkness = themeDarkness[this.#theme];
    const cats = [...this.#cats.values()];
    const actors: Actor[] = [...(this.#fight?.actors?.(now) ?? [])];
    for (const cat of cats) {
      if (cat.act?.since == null || !this.#shown(cat.x, cat.y)) continue;
      const act = cat.act;
      actors.push({
        depth: cat.x + cat.y + 0.55,
        draw: (c) => drawActTool(c, room.tileCenter(cat.x, cat.y), act.kind, cat.facing, now),
      });
    }
    const lights = (): Light[] => {
      const list = roomLights(room, this.#theme, this.#items, this.#litOff, now, this.#doorless);
      for (const cat of cats) list.push(...catLights(room, cat.x, cat.y, cat.userId === this.#o.selfId));
      list.push(...(this.#fight?.lights?.(now) ?? []));
      return list;
    };
    const shake = this.#fight?.sceneOffset?.(now) ?? { x: 0, y: 0 };
    const offset = { x: this.#offset.x + shake.x, y: this.#offset.y + shake.y };
    const frame = { width, height, offset };
    const wall = this.#wall();
    const weather = this.#weatherOverride ?? dailyWeather(wall);
    const boltAt = this.#boltAt === null ? null : wall - (now - this.#boltAt);
    const fight = this.#fight;
    ctx.clearRect(0, 0, width, height);
    composeRoomFrame(ctx, {
      now,
      width,
      height,
      offset,
      backdrop: this.#backdrop,
      floor:
        outside && this.#land > 0
          ? houseExterior(room, this.#festive, this.#theme)
          : roomFloor(room, snowOn(this.#festive, this.#theme), this.#theme, this.#doorless),
      geometry: room,
      items: this.#items,
      joins: this.#joins,
      frameOf: (piece) => this.#frameOf(piece, now),
      shown: (x, y) => this.#shown(x, y),
      self: self ? { x: self.x, y: self.y } : null,
      cats: cats.map((cat) => this.#catFigure(cat, now)),
      hover: this.#hover,
      selected: this.#selectedId ? (this.#items.find((i) => i.id === this.#selectedId) ?? null) : null,
      ghost: this.#ghost,
      flashes: this.#flashes,
      marks: this.#items.filter((i) => this.#marks.has(i.id)),
      targets: this.#items.filter((i) => this.#targets.has(i.id)),
      badges: this.#items.filter((i) => i.job && craftProgress(i.job, wall) >= 1),
      hooks: {
        underActors: (c) => {
          if (this.#land > 0) this.#drawDoor(c, now, !outside);
          fight?.underActors?.(c, now);
        },
        actors,
        afterActors: fight?.afterActors ? (c) => fight.afterActors!(c, now) : undefined,
        lighting:
          darkness > 0 && !outside ? (c) => this.#night.draw(c, frame, darkness, lights()) : undefined,
        overFlashes: fight?.overFlashes ? (c) => fight.overFlashes!(c, now) : undefined,
        sky: (c) => drawSky(c, { width, height, now: wall, weather, boltAt }),
      },
    });
    this.#o.surface?.present();
  }

  #drawDoor(ctx: CanvasRenderingContext2D, now: number, inside: boolean): void {
    const room = this.#room;
    const gate = landGate(room.layout);
    const top = room.project(gate.x, gate.y);
    for (let row = 2; row <= 13; row++) {
      const u = (row < 8 ? row + 1 : 16 - row) * 2 - 4;
      if (u <= 0) continue;
      ctx.fillStyle = row % 3 === 0 ? "#8a5a34" : "#b07a48";
      ctx.fillRect(Math.round(top.x - u), Math.round(top.y + row), 2 * u, 1);
    }
    if (!inside || this.#decorating) return;
    const door = doorTile(room.layout);
    const at = room.project(door.x, door.y);
    ctx.globalAlpha = 0.45 + 0.25 * Math.sin(now / 420);
    ctx.fillStyle = "#f2cf4a";
    for (let r = 0; r < 16; r++) {
      const h = (r < 8 ? r + 1 : 16 - r) * 2;
      ctx.fillRect(at.x - h, at.y + r, 2, 1);
      ctx.fillRect(at.x + h - 2, at.y + r, 2, 1);
    }
    ctx.globalAlpha = 1;
  }
}
