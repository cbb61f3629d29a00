// The stream viewer's zoom and pan as plain numbers: a scale and a shift from the container's centre.

export interface ZoomPan {
  s: number;
  x: number;
  y: number;
}

export const ZOOM_RESET: ZoomPan = { s: 1, x: 0, y: 0 };
export const MAX_ZOOM = 6;
export const CLICK_STEP = 1.6;
export const WHEEL_STEP = 1.2;
/** A press that moved more than this is a drag, and the click that ends it does not zoom. */
export const DRAG_SLOP_PX = 3;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const clamp = (v: number, limit: number) => Math.min(limit, Math.max(-limit, v));

/** The shift kept inside what a picture scaled by s can show of itself. */
export function clampPan(s: number, x: number, y: number, box: Box): ZoomPan {
  return {
    s,
    x: clamp(x, (box.width * (s - 1)) / 2),
    y: clamp(y, (box.height * (s - 1)) / 2),
  };
}

/** Zooms to `next` keeping the picture's point under (cx, cy) where it is; at 1 or below, back to the start. */
export function zoomTo(state: ZoomPan, next: number, cx: number, cy: number, box: Box): ZoomPan {
  if (next <= 1) return ZOOM_RESET;
  const D = cx - (box.left + box.width / 2);
  const E = cy - (box.top + box.height / 2);
  const x = D - ((D - state.x) * next) / state.s;
  const y = E - ((E - state.y) * next) / state.s;
  return clampPan(next, x, y, box);
}

/** A click: one step nearer, or back to the start from the deepest zoom. */
export function clickZoom(state: ZoomPan, cx: number, cy: number, box: Box): ZoomPan {
  if (state.s >= MAX_ZOOM - 0.001) return ZOOM_RESET;
  return zoomTo(state, Math.min(MAX_ZOOM, Math.max(1, state.s * CLICK_STEP)), cx, cy, box);
}

/** The wheel: up zooms in, down zooms out, at the pointer; a sideways scroll leaves the zoom as it is. */
export function wheelZoom(state: ZoomPan, deltaY: number, cx: number, cy: number, box: Box): ZoomPan {
  if (deltaY === 0) return state;
  const next = deltaY < 0 ? Math.min(MAX_ZOOM, Math.max(1, state.s * WHEEL_STEP)) : state.s / WHEEL_STEP;
  return zoomTo(state, next, cx, cy, box);
}

/** Whether a press that went from its start by (dx, dy) counts as a drag. */
export const movedBeyondSlop = (dx: number, dy: number) =>
  Math.abs(dx) > DRAG_SLOP_PX || Math.abs(dy) > DRAG_SLOP_PX;
