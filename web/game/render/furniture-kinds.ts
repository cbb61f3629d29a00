// The drawing of every furniture kind, in the tile's (u, v, z) seen from the front: boxes first where they
// overlap, then details. Front-face details (books, screens, keys, oven doors, panels) are drawn only from the front.
import type { FurnitureKind } from "../core/enums.ts";
import type { Drawer } from "./drawer.ts";
import type { Drawing } from "./kind-paint.ts";
import { homeDrawings } from "./kinds-home.ts";
import { placeDrawings } from "./kinds-places.ts";

const drawings: Partial<Record<FurnitureKind, Drawing>> = { ...homeDrawings, ...placeDrawings };

export function drawKind(kind: FurnitureKind, d: Drawer): void {
  drawings[kind]?.(d);
}
