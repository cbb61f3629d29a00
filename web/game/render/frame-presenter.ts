// The game's frames are drawn off the page where calls on a canvas of the page are dear (see off-page-canvas.ts): a
// frame of thousands of sprites then takes no dear call at all. Where the engine can, the shown canvas hands its
// pixels to an OffscreenCanvas that the frames are drawn into: the engine composites that canvas as a layer of its
// own instead of painting it, and everything under it, again into the page's layer each frame. Elsewhere they are
// drawn into a canvas off the page and shown with one copy.
import { offPageCanvases } from "../look/off-page-canvas.ts";

/** Where a frame is drawn, and how it reaches the canvas on the page. */
export interface FrameSurface {
  /** The context frames are drawn into. */
  readonly context: CanvasRenderingContext2D;
  /** What holds the shown picture's pixel size, which the camera sets: the shown canvas or the one it handed to. */
  readonly pixels: { width: number; height: number };
  /** Before a frame: the drawing takes the size of the shown canvas. */
  begin(): void;
  /** After a frame: the shown canvas shows it. */
  present(): void;
}

/** What the presenter needs of an off-page canvas; OffscreenCanvas in a browser. */
export interface DrawingCanvas {
  width: number;
  height: number;
  getContext(kind: "2d"): unknown;
}

export type DrawingCanvasMaker = (width: number, height: number) => DrawingCanvas;

/** A canvas hands its pixels over once; the worlds of later rooms on the same canvas draw into the same one. */
const handedOver = new WeakMap<HTMLCanvasElement, DrawingCanvas>();

/** Where the engine can, the shown canvas's pixels handed to an OffscreenCanvas, the same one every time. */
export function handedCanvas(shown: HTMLCanvasElement): DrawingCanvas | null {
  const known = handedOver.get(shown);
  if (known) return known;
  if (typeof shown.transferControlToOffscreen !== "function") return null;
  const handed = shown.transferControlToOffscreen();
  handedOver.set(shown, handed);
  return handed;
}

/** A surface for a canvas of the page, or null without off-page canvases (the world then draws on the canvas). */
export function framePresenter(
  shown: HTMLCanvasElement,
  makeCanvas: DrawingCanvasMaker | null = offPageCanvases(),
  handOver: (shown: HTMLCanvasElement) => DrawingCanvas | null = handedCanvas,
): FrameSurface | null {
  if (!makeCanvas) return null;
  const handed = handOver(shown);
  if (handed) {
    const context = handed.getContext("2d") as CanvasRenderingContext2D | null;
    // the engine shows what was drawn at the end of each frame by itself
    return context ? { context, pixels: handed, begin() {}, present() {} } : null;
  }
  const drawing = makeCanvas(Math.max(1, shown.width), Math.max(1, shown.height));
  const context = drawing.getContext("2d") as CanvasRenderingContext2D | null;
  const target = shown.getContext("2d");
  if (!context || !target) return null;
  return {
    context,
    pixels: shown,
    begin() {
      if (drawing.width === shown.width && drawing.height === shown.height) return;
      // a canvas that changes size forgets its context's settings; the world sets smoothing once per layout
      const smoothing = context.imageSmoothingEnabled;
      drawing.width = shown.width;
      drawing.height = shown.height;
      context.imageSmoothingEnabled = smoothing;
    },
    present() {
      if (shown.width === 0 || shown.height === 0) return;
      // the frame replaces the shown pixels, clear ones included, in one call
      target.globalCompositeOperation = "copy";
      target.imageSmoothingEnabled = false;
      target.drawImage(drawing as CanvasImageSource, 0, 0);
    },
  };
}
