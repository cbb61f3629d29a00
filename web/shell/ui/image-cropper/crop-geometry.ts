// The cropper's arithmetic: the viewport, the picture covering it, the offsets that keep it covered, and where
// the picture lands on the output canvas.

export interface Size {
  width: number;
  height: number;
}

export interface Offset {
  x: number;
  y: number;
}

export const ZOOM_MIN = 1;
export const ZOOM_MAX = 4;
const WHEEL_STEP = 0.15;

/** The framing viewport: at most 320 px wide, 80 px narrower than the window, of the asked aspect. */
export function cropViewport(aspect: number, windowWidth: number): Size {
  const width = Math.min(320, windowWidth - 80);
  return { width, height: Math.round(width / aspect) };
}

/** The picture's displayed size: scaled to cover the viewport, then zoomed; the viewport's own before it loads. */
export function displayedSize(natural: Size | null, view: Size, zoom: number): Size {
  if (!natural) return view;
  const cover = Math.max(view.width / natural.width, view.height / natural.height);
  return { width: natural.width * cover * zoom, height: natural.height * cover * zoom };
}

/** The offset in use: the stored one, kept where the picture leaves no gap in the viewport. */
export function clampOffset(offset: Offset, shown: Size, view: Size): Offset {
  const mx = Math.max(0, (shown.width - view.width) / 2);
  const my = Math.max(0, (shown.height - view.height) / 2);
  const clamp = (v: number, m: number) => Math.min(m, Math.max(-m, v)) + 0;
  return { x: clamp(offset.x, mx), y: clamp(offset.y, my) };
}

export const clampZoom = (zoom: number): number => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));

/** One wheel notch: up zooms in, down zooms out. */
export const wheelZoom = (zoom: number, deltaY: number): number =>
  clampZoom(zoom - Math.sign(deltaY) * WHEEL_STEP);

export interface OutputPlan {
  canvas: Size;
  draw: { x: number; y: number; width: number; height: number };
}

/** The output canvas and the picture's rectangle on it: what the viewport shows, scaled to the output width. */
export function outputPlan(
  outputWidth: number,
  aspect: number,
  view: Size,
  shown: Size,
  offset: Offset,
): OutputPlan {
  const canvas = { width: outputWidth, height: Math.round(outputWidth / aspect) };
  const s = outputWidth / view.width;
  return {
    canvas,
    draw: {
      x: (view.width / 2 + offset.x - shown.width / 2) * s,
      y: (view.height / 2 + offset.y - shown.height / 2) * s,
      width: shown.width * s,
      height: shown.height * s,
    },
  };
}
