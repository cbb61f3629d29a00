// What lies under every actor of a frame and changes only every few hundred milliseconds: the backdrop, its swaying
// scenery at the sway frame, the floor and the flat pieces, stamped into one picture. Without a GPU each drawImage
// of a frame costs far more than the pixels it moves, so the frame draws this one picture instead of one per tree
// and rug. The game's art is whole pixels, opaque or clear, so stamping gives what drawing gave.
import { PixelCanvas } from "../look/pixel-canvas.ts";
import type { BackdropLayer, Figure } from "./figure.ts";
import type { Point } from "./iso.ts";

/** A sprite at a point of the backdrop image, in the painter's order. */
export interface Stamp {
  image: PixelCanvas;
  x: number;
  y: number;
}

export interface GroundLayer {
  image: PixelCanvas;
  /** Stamps that reach outside the backdrop image: the frame draws these itself, outside of it. */
  overflow: readonly Stamp[];
}

/** Pictures kept per backdrop: one per sway frame and set of flat pieces, a few at a time. */
const KEPT = 8;
const layers = new WeakMap<BackdropLayer, Map<string, GroundLayer>>();

/** The scenery's stamps at a sway frame, in the backdrop image's coordinates. */
export function sceneryStamps(backdrop: BackdropLayer, sway: number): Stamp[] {
  return backdrop.items.map((item) => {
    const sprite: Figure = backdrop.sprite(item, sway);
    return { image: sprite.image, x: item.x - sprite.footX, y: item.y - sprite.footY };
  });
}

/**
 * The ground picture for a key that names everything the stamps show besides the backdrop (the sway frame, the
 * floor, the flat pieces and their frames); `stamps` is called only when the picture is not kept yet.
 */
export function groundLayer(
  backdrop: BackdropLayer,
  key: string,
  stamps: () => readonly Stamp[],
): GroundLayer {
  let kept = layers.get(backdrop);
  if (!kept) layers.set(backdrop, (kept = new Map()));
  const found = kept.get(key);
  if (found) return found;
  const base = backdrop.image;
  const image = new PixelCanvas(base.width, base.height, true).stamp(base, 0, 0);
  const overflow: Stamp[] = [];
  for (const stamp of stamps()) {
    image.stamp(stamp.image, stamp.x, stamp.y);
    const inside =
      stamp.x >= 0 &&
      stamp.y >= 0 &&
      stamp.x + stamp.image.width <= base.width &&
      stamp.y + stamp.image.height <= base.height;
    if (!inside) overflow.push(stamp);
  }
  const layer = { image: image.seal(), overflow };
  if (kept.size >= KEPT) kept.delete(kept.keys().next().value!);
  kept.set(key, layer);
  return layer;
}

/** Draws the ground picture with its top-left corner at `at`, and what reaches outside it, clipped to outside. */
export function drawGround(
  ctx: CanvasRenderingContext2D,
  layer: GroundLayer,
  at: Point,
  width: number,
  height: number,
): void {
  const { image } = layer;
  ctx.drawImage(image.canvas, at.x, at.y);
  const shown = layer.overflow.filter(
    (s) =>
      at.x + s.x < width &&
      at.y + s.y < height &&
      at.x + s.x + s.image.width > 0 &&
      at.y + s.y + s.image.height > 0,
  );
  if (shown.length === 0) return;
  const left = Math.min(0, at.x);
  const top = Math.min(0, at.y);
  ctx.save();
  ctx.beginPath();
  ctx.rect(
    left,
    top,
    Math.max(width, at.x + image.width) - left,
    Math.max(height, at.y + image.height) - top,
  );
  ctx.rect(at.x, at.y, image.width, image.height);
  ctx.clip("evenodd");
  for (const stamp of shown) ctx.drawImage(stamp.image.canvas, at.x + stamp.x, at.y + stamp.y);
  ctx.restore();
}
