import { afterAll, beforeAll, expect, it } from "vitest";
import { PixelCanvas, setCanvasMaker } from "../look/pixel-canvas.ts";
import type { BackdropLayer } from "./figure.ts";
import { drawGround, groundLayer, sceneryStamps } from "./ground-layer.ts";
import { asContext, recordCanvases, RecordingContext } from "./testing/recording-context.ts";

beforeAll(recordCanvases);
afterAll(() => setCanvasMaker(null));

const filled = (w: number, h: number, colour: string, opaque = false) =>
  new PixelCanvas(w, h, opaque).rect(0, 0, w, h, colour);

/** The pixels a sealed picture handed to its canvas, "#rrggbb" or null where clear. */
function shownPixels(image: PixelCanvas): (string | null)[][] {
  const context = image.canvas.getContext("2d") as unknown as RecordingContext;
  const data = (context.of("putImageData").at(-1)!.args[0] as ImageData).data;
  return Array.from({ length: image.height }, (_, y) =>
    Array.from({ length: image.width }, (_, x) => {
      const i = 4 * (y * image.width + x);
      if (data[i + 3] === 0) return null;
      return "#" + [0, 1, 2].map((k) => data[i + k].toString(16).padStart(2, "0")).join("");
    }),
  );
}

it("stamps the scenery of the sway frame, then the rest in order, keeps the picture, and draws what overflows outside it", () => {
  // a tree of 2 × 2 whose colour names its sway frame, one inside and one reaching past the right edge
  const trees = ["#000010", "#000011", "#000012", "#000013"].map((colour) => filled(2, 2, colour));
  const backdrop: BackdropLayer = {
    image: filled(6, 4, "#ffffff", true),
    at: { x: 1, y: 1 },
    items: [
      { x: 2, y: 2 },
      { x: 6, y: 3 },
    ],
    sprite: (_item, frame) => ({ image: trees[frame]!, footX: 1, footY: 2 }),
  };
  const rug = filled(2, 1, "#aa0000");
  let built = 0;
  const layer = (sway: number) =>
    groundLayer(backdrop, `${sway}`, () => {
      built++;
      return [...sceneryStamps(backdrop, sway), { image: rug, x: 1, y: 0 }];
    });
  const first = layer(1);
  const [W, T, R] = ["#ffffff", "#000011", "#aa0000"];
  expect(shownPixels(first.image)).toEqual([
    [W, R, R, W, W, W],
    [W, T, T, W, W, T],
    [W, W, W, W, W, T],
    [W, W, W, W, W, W],
  ]);
  expect(first.overflow.map((s) => [s.x, s.y])).toEqual([[5, 1]]);
  expect(layer(1)).toBe(first);
  expect(built).toBe(1);
  expect(shownPixels(layer(2).image)[1]![1]).toBe("#000012");

  // drawn at (3, 2) on a 20 × 10 frame: the picture, then the overflowing tree clipped to outside the picture
  const ctx = new RecordingContext({ width: 20, height: 10 });
  drawGround(asContext(ctx), first, { x: 3, y: 2 }, 20, 10);
  const drawn = ctx.calls
    .filter((c) => c.op === "drawImage" || c.op === "clip")
    .map((c) => [c.op, ...c.args.slice(1)]);
  expect(drawn).toEqual([["drawImage", 3, 2], ["clip"], ["drawImage", 8, 3]]);
  // off the frame, nothing more is drawn
  const far = new RecordingContext({ width: 20, height: 10 });
  drawGround(asContext(far), first, { x: 30, y: 2 }, 20, 10);
  expect(far.of("drawImage")).toHaveLength(1);
});
