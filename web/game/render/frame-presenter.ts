// The game's frames are drawn off the page and shown with one copy where calls on a canvas of the page are dear
// (see off-page-canvas.ts): a frame of thousands of sprites then takes one dear call instead of all of them.
import { offPageCanvases } from "../look/off-page-canvas.ts";

/** Where a frame is drawn, and how it reaches the canvas on the page. */
export interface FrameSurface {
  /** The context frames are drawn into. */
  readonly context: CanvasRenderingContext2D;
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

/** A surface for a canvas of the page, or null without off-page canvases (the world then draws on the canvas). */
export function framePresenter(
  shown: HTMLCanvasElement,
  makeCanvas: DrawingCanvasMaker | null = offPageCanvases(),
): FrameSurface | null {
  if (!makeCanvas) return null;
  const drawing = makeCanvas(Math.max(1, shown.width), Math.max(1, shown.height));
  const context = drawing.getContext("2d") as CanvasRenderingContext2D | null;
  const target = shown.getContext("2d");
  if (!context || !target) return null;
  return {
    context,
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
