import { afterAll, beforeAll, expect, it } from "vitest";
import { setCanvasMaker } from "../look/pixel-canvas.ts";
import { GameWorld } from "../world/game-world.ts";
import { offPageCanvases } from "../look/off-page-canvas.ts";
import { framePresenter, handedCanvas, type DrawingCanvas, type FrameSurface } from "./frame-presenter.ts";
import { asContext, RecordingContext, recordCanvases } from "./testing/recording-context.ts";

beforeAll(recordCanvases);
afterAll(() => setCanvasMaker(null));

/** An off-page canvas that, like a real one, forgets its context's settings when its size changes. */
class FakeDrawing implements DrawingCanvas {
  readonly context = new RecordingContext(this);
  #width: number;
  #height: number;
  constructor(width: number, height: number) {
    this.#width = width;
    this.#height = height;
  }
  get width() {
    return this.#width;
  }
  set width(value: number) {
    this.#width = value;
    this.context.imageSmoothingEnabled = true;
  }
  get height() {
    return this.#height;
  }
  set height(value: number) {
    this.#height = value;
    this.context.imageSmoothingEnabled = true;
  }
  getContext() {
    return this.context;
  }
}

function shownCanvas(width: number, height: number) {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = new RecordingContext(canvas);
  canvas.getContext = (() => asContext(context)) as unknown as typeof canvas.getContext;
  return { canvas, context };
}

function presenter(width: number, height: number) {
  const shown = shownCanvas(width, height);
  let drawing: FakeDrawing | null = null;
  // an engine whose canvases cannot hand their pixels over
  const surface = framePresenter(
    shown.canvas,
    (w, h) => (drawing = new FakeDrawing(w, h)),
    () => null,
  )!;
  return { ...shown, surface, drawing: drawing! };
}

/** A world of a cosy room on the canvas, drawing one frame before it goes. */
function drawOneFrame(canvas: HTMLCanvasElement, surface: FrameSurface | null, seed: string) {
  let frame: (() => void) | null = null;
  const world = new GameWorld({
    canvas,
    surface,
    overlay: document.createElement("div"),
    selfId: "me",
    festive: false,
    seed,
    now: () => 1000,
    wallClock: () => Date.UTC(2026, 5, 1, 15),
    random: () => 0.5,
    frames: { request: (callback) => ((frame = callback), 1), cancel: () => (frame = null) },
  });
  world.setRoom("cozy", []);
  frame!();
  world.destroy();
}

it("draws off the page only where the page is composited without a GPU", () => {
  const root = document.documentElement;
  const made = (blur: string | null) => {
    if (blur === null) root.removeAttribute("data-blur");
    else root.setAttribute("data-blur", blur);
    return offPageCanvases() !== null;
  };
  const engine = globalThis.OffscreenCanvas;
  globalThis.OffscreenCanvas = FakeDrawing as unknown as typeof OffscreenCanvas;
  expect([made("off"), made(null)]).toEqual([true, false]);
  globalThis.OffscreenCanvas = engine;
  root.removeAttribute("data-blur");
  // the world then draws on the canvas of the page
  expect(framePresenter(shownCanvas(8, 8).canvas, null)).toBeNull();
});

it("follows the shown canvas's size before a frame and keeps the context's smoothing across it", () => {
  const { canvas, surface, drawing } = presenter(40, 30);
  surface.context.imageSmoothingEnabled = false;
  surface.begin();
  expect([drawing.width, drawing.height]).toEqual([40, 30]);
  canvas.width = 64;
  canvas.height = 36;
  surface.begin();
  expect([drawing.width, drawing.height]).toEqual([64, 36]);
  expect(drawing.context.imageSmoothingEnabled).toBe(false);
});

it("shows a world's frame with one copy that replaces the shown pixels, after the frame is drawn", () => {
  const { canvas, context: shown, surface, drawing } = presenter(320, 180);
  drawOneFrame(canvas, surface, "room");

  // the frame went to the off-page canvas at the shown canvas's size, without smoothing
  expect(drawing.context.calls.length).toBeGreaterThan(10);
  expect([drawing.width, drawing.height]).toEqual([canvas.width, canvas.height]);
  expect(drawing.context.imageSmoothingEnabled).toBe(false);
  // and reached the page in one call
  expect(shown.calls.map((call) => call.op)).toEqual(["drawImage"]);
  expect(shown.calls[0]!.args).toEqual([drawing, 0, 0]);
  expect(shown.calls[0]!.composite).toBe("copy");
  expect(shown.imageSmoothingEnabled).toBe(false);
});

it("draws a room's frames straight into the canvas the shown one handed its pixels to, once for every room", () => {
  const { canvas, context: shown } = shownCanvas(8, 8);
  let handed: FakeDrawing | null = null;
  let handOvers = 0;
  const handOver = () => (handOvers++, (handed ??= new FakeDrawing(8, 8)));
  const maker = (w: number, h: number) => new FakeDrawing(w, h);
  for (const seed of ["room", "next room"])
    drawOneFrame(canvas, framePresenter(canvas, maker, handOver), seed);
  expect(handed!.context.calls.length).toBeGreaterThan(10);
  expect(handed!.context.imageSmoothingEnabled).toBe(false);
  expect(shown.calls).toEqual([]);
  expect(handOvers).toBe(2);
});

it("hands a canvas's pixels over once, and not where the engine cannot", () => {
  const canvas = document.createElement("canvas");
  const transfers: object[] = [];
  canvas.transferControlToOffscreen = () => {
    if (transfers.length) throw new DOMException("already handed over", "InvalidStateError");
    transfers.push(new FakeDrawing(1, 1));
    return transfers[0] as OffscreenCanvas;
  };
  expect(handedCanvas(canvas)).toBe(transfers[0]);
  expect(handedCanvas(canvas)).toBe(transfers[0]);
  const old = document.createElement("canvas");
  (old as { transferControlToOffscreen?: unknown }).transferControlToOffscreen = undefined;
  expect(handedCanvas(old)).toBeNull();
});
