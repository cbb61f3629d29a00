// The world's camera: the zoom the room fits at and the one the user chose, the canvas's own pixel size at that
// zoom, and where the room sits on it: centred, or following the own cat when zoomed in or out on the land.
import type { Point } from "../render/iso.ts";
import type { RoomState } from "./room-state.ts";

export const ZOOM_MAX = 6;
const FIT_MIN = 1;
const FIT_MAX = 4;

export interface ZoomView {
  scale: number;
  min: number;
  max: number;
  fit: number;
}

/** Where the own cat is, for the camera to follow. */
export interface CameraFocus {
  self(): Point | null;
  /** The own cat is out on the land, which is always followed. */
  outside(): boolean;
}

export interface CameraOptions {
  canvas: HTMLCanvasElement;
  /** What holds the canvas's pixel size; the canvas itself unless it handed its pixels to another. */
  pixels?: { width: number; height: number };
  overlay: HTMLElement;
  /** The layer of tags and bubbles that moves with the room. */
  world: HTMLElement;
  context: CanvasRenderingContext2D | null;
  room: RoomState;
  focus: CameraFocus;
  /** The room moved on the canvas: the next frame is drawn. */
  onMoved(): void;
}

export class WorldCamera {
  readonly #o: CameraOptions;
  #stage = { width: 0, height: 0, lift: 0 };
  #fit = 2;
  #scale = 2;
  #chosen: number | null = null;
  #offset: Point = { x: 0, y: 0 };
  #camera: Point = { x: 0, y: 0 };

  constructor(options: CameraOptions) {
    this.#o = options;
  }

  get minZoom(): number {
    return Math.min(2, this.#fit);
  }

  get following(): boolean {
    return this.#scale > this.#fit || this.#o.focus.outside();
  }

  get scale(): number {
    return this.#scale;
  }

  /** The room's top left corner on the canvas, in the canvas's own pixels. */
  get offset(): Point {
    return this.#offset;
  }

  get view(): ZoomView {
    return { scale: this.#scale, min: this.minZoom, max: ZOOM_MAX, fit: this.#fit };
  }

  canvasSize(): { width: number; height: number } {
    const pixels = this.#o.pixels ?? this.#o.canvas;
    return { width: pixels.width, height: pixels.height };
  }

  setStage(width: number, height: number, lift: number): void {
    this.#stage = { width, height, lift };
  }

  /** Steps the zoom; answers whether it changed. */
  zoomBy(step: number): boolean {
    const next = Math.min(ZOOM_MAX, Math.max(this.minZoom, this.#scale + Math.sign(step)));
    if (next === this.#scale) return false;
    this.#chosen = next === this.#fit ? null : next;
    this.#scale = next;
    return true;
  }

  /** A new room fits afresh, whatever zoom was chosen for the last. */
  forgetChoice(): void {
    this.#chosen = null;
  }

  /**
   * Fits the room to the stage and sizes the canvas and overlay at the zoom; answers the canvas's pixel size, or
   * null while the stage has no size yet.
   */
  fitStage(): { width: number; height: number } | null {
    const { width, height, lift } = this.#stage;
    if (width < 1 || height < 1) return null;
    const room = this.#o.room.geometry;
    const fit = Math.floor(Math.min(width / room.fitWidth, (height - lift) / room.fitHeight));
    this.#fit = Math.min(FIT_MAX, Math.max(FIT_MIN, fit));
    this.#scale = Math.max(this.minZoom, this.#chosen ?? this.#fit);
    const scale = this.#scale;
    const cw = Math.ceil(width / scale);
    const ch = Math.ceil(height / scale);
    const { canvas, overlay, context } = this.#o;
    const pixels = this.#o.pixels ?? canvas;
    if (pixels.width !== cw) pixels.width = cw;
    if (pixels.height !== ch) pixels.height = ch;
    if (canvas.style) {
      canvas.style.width = `${cw * scale}px`;
      canvas.style.height = `${ch * scale}px`;
    }
    overlay.style.width = `${cw * scale}px`;
    overlay.style.height = `${ch * scale}px`;
    if (context) context.imageSmoothingEnabled = false;
    return { width: cw, height: ch };
  }

  /** Puts the room where it belongs now, without easing there. */
  jump(): void {
    this.#camera = this.following ? this.#followTarget() : this.#centred();
    this.#setOffset();
  }

  /** Eases toward the own cat while following. */
  follow(dt: number): void {
    if (!this.following) return;
    const target = this.#followTarget();
    const k = 1 - Math.exp(-9 * dt);
    for (const axis of ["x", "y"] as const) {
      const left = target[axis] - this.#camera[axis];
      this.#camera[axis] = Math.abs(left) < 0.6 ? target[axis] : this.#camera[axis] + left * k;
    }
    this.#setOffset();
  }

  #centred(): Point {
    const { width, height } = this.canvasSize();
    const room = this.#o.room.geometry;
    return {
      x: Math.floor((width - room.width) / 2),
      y: Math.floor((height - room.height) / 2) - Math.round(this.#stage.lift / this.#scale / 2),
    };
  }

  #followTarget(): Point {
    const self = this.#o.focus.self();
    if (!self) return this.#centred();
    const { width, height } = this.canvasSize();
    const c = this.#o.room.geometry.tileCenter(self.x, self.y);
    return {
      x: Math.round(width / 2 - c.x),
      y: Math.round((height - this.#stage.lift / this.#scale) / 2 - c.y + 14),
    };
  }

  #setOffset(): void {
    const x = Math.round(this.#camera.x);
    const y = Math.round(this.#camera.y);
    const world = this.#o.world;
    if (x === this.#offset.x && y === this.#offset.y && world.style.transform) return;
    this.#offset = { x, y };
    world.style.transform = `translate(${x * this.#scale}px, ${y * this.#scale}px)`;
    this.#o.onMoved();
  }
}
