// Points and boxes of a page zoomed by the UI scale, in the page's own units or the window's pixels.

let scale = 1;
// Engines differ on the boxes they report inside a zoomed page: newer ones give window pixels, as pointer events
// do, older ones (the desktop's) the page's own units. A box of known size tells which, once per scale.
let boxUnits: number | null = null;

export function pageScale(): number {
  return scale;
}

/** The page was zoomed by `value`: every conversion below follows it. */
export function setPageScale(value: number): void {
  scale = value;
  boxUnits = null;
}

/** The viewport in the page's own units, which the zoom makes smaller than the window's pixels. */
export function viewportSize(): { width: number; height: number } {
  return { width: window.innerWidth / scale, height: window.innerHeight / scale };
}

export interface Point {
  x: number;
  y: number;
}

/**
 * A point as the window reports it (a pointer event's clientX and clientY, in window pixels) in the page's own
 * units, where a fixed element's left and top are: the zoom multiplies those, not the pointer's.
 */
export function pagePoint(at: Point): Point {
  return { x: at.x / scale, y: at.y / scale };
}

/** The inverse of `pagePoint`: a point of the page where a pointer event would report it. */
export function windowPoint(at: Point): Point {
  return { x: at.x * scale, y: at.y * scale };
}

export interface PageRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

function boxPixelsPerPagePixel(): number {
  if (scale === 1) return 1;
  if (boxUnits !== null) return boxUnits;
  const probe = document.createElement("div");
  probe.style.cssText =
    "position:fixed;left:0;top:0;width:100px;height:0;visibility:hidden;pointer-events:none";
  document.body.appendChild(probe);
  const measured = probe.getBoundingClientRect().width / 100;
  probe.remove();
  // Without a layout (a test's document) every box is empty: count them as the page's units.
  boxUnits = measured > 0 ? measured : 1;
  return boxUnits;
}

/** An element's box in the page's own units, whichever units the engine reports it in. */
export function pageRect(element: Element): PageRect {
  const box = element.getBoundingClientRect();
  const k = boxPixelsPerPagePixel();
  return {
    left: box.left / k,
    top: box.top / k,
    right: box.right / k,
    bottom: box.bottom / k,
    width: box.width / k,
    height: box.height / k,
  };
}
