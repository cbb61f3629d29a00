// A sprite as the frame draws it, by its foot point, and the backdrop with its swaying scenery.
import type { PixelCanvas } from "../look/pixel-canvas.ts";
import type { Point } from "./iso.ts";

/** A sprite to draw with its foot point on a point of the image. */
export interface Figure {
  image: PixelCanvas;
  footX: number;
  footY: number;
}

/** The backdrop behind the room, and the swaying scenery drawn over it every frame. */
export interface BackdropLayer<T extends Point = Point> {
  image: PixelCanvas;
  /** Where the room sits in the backdrop image. */
  at: Point;
  items: readonly T[];
  /** The sprite of an item at an animation frame. */
  sprite(item: T, frame: number): Figure;
}
