// Without a GPU the desktop engine makes every call on a canvas of the page dear (about half a millisecond, whatever
// it draws, whether the canvas is drawn on or drawn from), while an OffscreenCanvas costs what a browser's canvas
// does. The shell says at start when it composites without a GPU, and the page marks its root (data-blur="off");
// there the game draws on canvases off the page. A browser draws on its page's canvases faster, so it keeps them.

export type OffPageCanvasMaker = (width: number, height: number) => OffscreenCanvas;

const offscreenCanvas: OffPageCanvasMaker = (width, height) => new OffscreenCanvas(width, height);

/** How to make canvases off the page where the page's own are dear, else null. */
export function offPageCanvases(): OffPageCanvasMaker | null {
  if (typeof document === "undefined" || typeof OffscreenCanvas !== "function") return null;
  return document.documentElement.getAttribute("data-blur") === "off" ? offscreenCanvas : null;
}
