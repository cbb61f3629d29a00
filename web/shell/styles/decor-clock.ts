import { useEffect } from "react";

/**
 * The slow decorations (aurora drift, snow, lights) are CSS animations that the style sheet keeps paused; this clock
 * moves them to the page's time a few times a second. A running animation would have the compositor redraw the whole
 * window at display rate, and without a GPU each redraw of the blurred glass costs about a tenth of a second; a
 * paused one costs nothing between two steps. A window in the background gets fewer steps, a hidden one none.
 */
export const DECOR_STEPS_PER_SECOND = 4;
export const DECOR_STEPS_PER_SECOND_UNFOCUSED = 1;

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
let rate = 0;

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

function wantedRate(): number {
  if (users === 0 || document.visibilityState !== "visible") return 0;
  return document.hasFocus() ? DECOR_STEPS_PER_SECOND : DECOR_STEPS_PER_SECOND_UNFOCUSED;
}

function follow(): void {
  const wanted = wantedRate();
  if (wanted === rate) return;
  if (timer !== undefined) clearInterval(timer);
  timer = undefined;
  rate = wanted;
  if (rate === 0) return;
  stepDecorations();
  timer = setInterval(stepDecorations, 1000 / rate);
}

const SIGHT_EVENTS = [
  [document, "visibilitychange"],
  [window, "focus"],
  [window, "blur"],
] as const;

/** Keeps the clock going while a decoration is mounted and the window is shown; a hidden window gets no steps. */
export function useDecorClock(): void {
  useEffect(() => {
    if (users++ === 0) for (const [target, name] of SIGHT_EVENTS) target.addEventListener(name, follow);
    follow();
    return () => {
      if (--users === 0) for (const [target, name] of SIGHT_EVENTS) target.removeEventListener(name, follow);
      follow();
    };
  }, []);
}
