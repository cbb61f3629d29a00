import { PAGE_EVENTS } from "../prefs/keys.ts";

/**
 * Calls `listener` whenever the page's own size may have changed: the window was resized or the UI scale
 * changed (which resizes the page without resizing the window). Returns the way to stop.
 */
export function onPageSizeChange(listener: () => void): () => void {
  window.addEventListener("resize", listener);
  window.addEventListener(PAGE_EVENTS.uiScale, listener);
  return () => {
    window.removeEventListener("resize", listener);
    window.removeEventListener(PAGE_EVENTS.uiScale, listener);
  };
}
