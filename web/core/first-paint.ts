// The first screen reaches the display well after the main thread has gone idle: without a GPU the frame is still
// being drawn. The engine's first contentful paint entry is stamped when that frame is presented.

/** Longest wait: a window started hidden paints nothing. */
export const FIRST_PAINT_WAIT_MS = 5_000;

const hasPaintEntries = (): boolean =>
  typeof PerformanceObserver === "function" &&
  PerformanceObserver.supportedEntryTypes?.includes("paint") === true;

const firstContentfulPaintSeen = (): boolean =>
  performance.getEntriesByName("first-contentful-paint").length > 0;

/** Whether the first screen is on the display already (or the engine cannot tell). */
export function firstScreenShown(): boolean {
  return !hasPaintEntries() || firstContentfulPaintSeen();
}

/** Calls `then` once the first screen is on the display; the returned function cancels the wait. */
export function afterFirstScreen(then: () => void): () => void {
  if (firstScreenShown()) {
    then();
    return () => {};
  }
  const stop = () => {
    observer.disconnect();
    clearTimeout(timer);
  };
  const finish = () => {
    stop();
    then();
  };
  const observer = new PerformanceObserver(() => {
    if (firstContentfulPaintSeen()) finish();
  });
  observer.observe({ type: "paint", buffered: true });
  const timer = setTimeout(finish, FIRST_PAINT_WAIT_MS);
  return stop;
}
