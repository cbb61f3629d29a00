import { useEffect } from "react";

/**
 * The slow decorations (aurora drift, snow, lights) are CSS animations that the style sheet keeps paused; this clock
 * moves them to the page's time a few times a second. A running animation would have the compositor redraw the whole
 * window at display rate, which costs a core without a GPU; a paused one costs nothing between two steps.
 */
export const DECOR_STEPS_PER_SECOND = 4;

export const DECOR_ANIMATIONS: ReadonlySet<string> = new Set([
  "m2-drift-1",
  "m2-drift-2",
  "m2-drift-3",
  "mv-snow-fall",
  "mv-snow-sway",
  "mv-twinkle",
]);

let users = 0;
let timer: ReturnType<typeof setInterval> | undefined;

const isDecor = (animation: Animation): boolean =>
  "animationName" in animation && DECOR_ANIMATIONS.has((animation as CSSAnimation).animationName);

/** Puts every decorative animation at the page's current time, as if it had been running since the page opened. */
export function stepDecorations(): void {
  if (typeof document.getAnimations !== "function") return;
  const now = document.timeline.currentTime;
  if (now === null) return;
  for (const animation of document.getAnimations()) {
    if (isDecor(animation)) animation.currentTime = now;
  }
}

function follow(): void {
  const shown = document.visibilityState === "visible";
  if (shown && users > 0 && timer === undefined) {
    stepDecorations();
    timer = setInterval(stepDecorations, 1000 / DECOR_STEPS_PER_SECOND);
  } else if ((!shown || users === 0) && timer !== undefined) {
    clearInterval(timer);
    timer = undefined;
  }
}

/** Keeps the clock going while a decoration is mounted and the window is shown; a hidden window gets no steps. */
export function useDecorClock(): void {
  useEffect(() => {
    if (users++ === 0) document.addEventListener("visibilitychange", follow);
    follow();
    return () => {
      if (--users === 0) document.removeEventListener("visibilitychange", follow);
      follow();
    };
  }, []);
}
