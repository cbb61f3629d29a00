// Where the stage's controls go so that none covers another at any window size and UI scale. The user panel at the
// bottom left is measured (it grows in a call) into two custom properties of the stage: the room the bottom row
// leaves at its left, and the room the column of buttons leaves at the bottom.
import type { CSSProperties } from "react";

/** Room kept free at the bottom right for the mute and zoom buttons. */
const ZOOM_ROOM = "172px";
const MARGIN = 12;

/** The stage's custom properties for a user panel of that size (0 × 0 while it is hidden on narrow screens). */
export function gameBarRoom(width: number, height: number): Record<string, string> {
  return {
    "--game-bar-w": `${width > 0 ? width + 2 * MARGIN : MARGIN}px`,
    "--game-bar-h": `${height > 0 ? height + 2 * MARGIN : MARGIN}px`,
  };
}

/** A control of the bottom row: centred, or as near the centre as the user panel and the zoom buttons allow. */
export function bottomRowPlace(width: string): CSSProperties {
  const left = `var(--game-bar-w, ${MARGIN}px)`;
  const w = `min(${width}, calc(100% - ${left} - ${ZOOM_ROOM}))`;
  return { width: w, left: `clamp(${left}, calc(50% - ${w} / 2), calc(100% - ${ZOOM_ROOM} - ${w}))` };
}

/** The column at the top left stops above the user panel; its buttons wrap into a second column. */
export const columnMaxHeight = `calc(100% - ${MARGIN}px - var(--game-bar-h, ${MARGIN}px))`;
