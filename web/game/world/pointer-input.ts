// The pointer on the world's canvas: the tile it hovers (with the hand cursor where a click does something), its
// clicks and taps by pointer type, and the wheel's zoom steps.
import type { Tile } from "../core/catalogues.ts";

export const WHEEL_STEP = 60;

export interface PointerOptions {
  canvas: HTMLCanvasElement;
  tileAtClient(clientX: number, clientY: number): Tile;
  clickable(tile: Tile): boolean;
  onClick(tile: Tile, pointerType: string): void;
  onZoomStep(step: number): void;
  /** The hovered tile changed: the next frame shows it. */
  onHover(): void;
}

export class PointerInput {
  readonly #o: PointerOptions;
  #hover: Tile | null = null;
  #wheel = 0;
  #pointerType = "mouse";

  constructor(options: PointerOptions) {
    this.#o = options;
    const canvas = options.canvas;
    canvas.addEventListener("pointermove", this.#onPointerMove);
    canvas.addEventListener("pointerleave", this.#onPointerLeave);
    canvas.addEventListener("pointerdown", this.#onPointerDown);
    canvas.addEventListener("click", this.#onClick);
    canvas.addEventListener("wheel", this.#onWheel, { passive: false });
  }

  detach(): void {
    const canvas = this.#o.canvas;
    canvas.removeEventListener("pointermove", this.#onPointerMove);
    canvas.removeEventListener("pointerleave", this.#onPointerLeave);
    canvas.removeEventListener("pointerdown", this.#onPointerDown);
    canvas.removeEventListener("click", this.#onClick);
    canvas.removeEventListener("wheel", this.#onWheel);
  }

  /** The clickable tile under the pointer, if any. */
  get hover(): Tile | null {
    return this.#hover;
  }

  forgetHover(): void {
    this.#hover = null;
  }

  /** Wheel deltas add up; each 60 steps the zoom once. */
  wheel(delta: number): void {
    this.#wheel += delta;
    if (Math.abs(this.#wheel) < WHEEL_STEP) return;
    const step = this.#wheel > 0 ? -1 : 1;
    this.#wheel = 0;
    this.#o.onZoomStep(step);
  }

  #onPointerMove = (event: PointerEvent): void => {
    const tile = this.#o.tileAtClient(event.clientX, event.clientY);
    const clickable = this.#o.clickable(tile);
    this.#hover = clickable ? tile : null;
    this.#o.canvas.style.cursor = clickable ? "pointer" : "default";
    this.#o.onHover();
  };

  #onPointerLeave = (): void => {
    this.#hover = null;
    this.#o.onHover();
  };

  #onPointerDown = (event: PointerEvent): void => {
    this.#pointerType = event.pointerType || "mouse";
  };

  #onWheel = (event: WheelEvent): void => {
    event.preventDefault();
    this.wheel(event.deltaY);
  };

  #onClick = (event: MouseEvent): void => {
    const type = (event as PointerEvent).pointerType || this.#pointerType;
    this.#o.onClick(this.#o.tileAtClient(event.clientX, event.clientY), type);
  };
}
