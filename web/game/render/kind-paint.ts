// What every furniture drawing shares: its colours of wood, iron and white, the tile's centre and the sway of
// what grows.
import type { Drawer } from "./drawer.ts";

export const WOOD = "#a8733f";
export const IRON = "#3d3946";
export const WHITE = "#f3efe6";
export const C = 0.5;

/** Sway of trees, bushes and palms by frame. */
export const SWAY = [0, 1, 0, -1];

export type Drawing = (d: Drawer) => void;
