import { useEffect } from "react";

/**
 * The slow decorations (aurora drift, snow, lights) are CSS animations that the style sheet keeps paused; this clock
 * moves them to the page's time a few times a second, or the aurora alone once a second. A running animation would
 * have the compositor redraw the whole window at display rate, and without a GPU each redraw of the blurred glass
 * costs some tens of milliseconds; a paused one costs nothing between two steps. A window in the background gets
 * fewer steps, a hidden one none, and one nobody has touched for a while rests until the next input: the
 * decorations then go on from where they stood instead of jumping ahead, so nobody sees that they rested.
 */
export const DECOR_STEPS_PER_SECOND = 4;
export const DECOR_STEPS_PER_SECOND_UNFOCUSED = 1;
/**
 * The aurora alone is far slower than snow: its soft glows drift about six pixels a second, and one step a second
 * moves them less than the eye tells from a glide, at a quarter of the cost.
 */
export const DRIFT_STEPS_PER_SECOND = 1;
export const DRIFT_STEPS_PER_SECOND_UNFOCUSED = 0.5;
export const DECOR_REST_AFTER_MS = 30_000;

/** "season" for the season's snow and lights, "drift" for the aurora; all move together at the faster one's rate. */
export type DecorKind = "drift" | "season";

export const DECOR_ANIMATIONS: ReadonlySet<string> = new Set([
  "m2-drift-1",
  "m2-drift-2",
  "m2-drift-3",
  "mv-snow-fall",
  "mv-snow-sway",
  "mv-twinkle",
]);

const users: Record<DecorKind, number> = { drift: 0, season: 0 };
const anyUser = () => users.drift + users.season > 0;
let timer: ReturnType<typeof setInterval> | undefined;
let rate = 0;
let lastInputAt = 0;
let restTimer: ReturnType<typeof setTimeout> | undefined;
let restingSince: number | undefined;
// time the decorations stood still while the window rested, kept out of their clock
let restedMs = 0;

const timelineNow = (): number | null => {
  const now = document.timeline.currentTime;
  return typeof now === "number" ? now : null;
};

const isDecor = (animation: Animation): boolean =>
  "animationName" in animation && DECOR_ANIMATIONS.has((animation as CSSAnimation).animationName);

/** Puts every decorative animation at the page's current time less the time it rested, as if it had run all along. */
export function stepDecorations(): void {
  if (typeof document.getAnimations !== "function") return;
  const now = timelineNow();
  if (now === null) return;
  for (const animation of document.getAnimations()) {
    if (isDecor(animation)) animation.currentTime = now - restedMs;
  }
}

function wantedRate(): number {
  if (!anyUser() || restingSince !== undefined || document.visibilityState !== "visible") return 0;
  const focused = document.hasFocus();
  if (users.season > 0) return focused ? DECOR_STEPS_PER_SECOND : DECOR_STEPS_PER_SECOND_UNFOCUSED;
  return focused ? DRIFT_STEPS_PER_SECOND : DRIFT_STEPS_PER_SECOND_UNFOCUSED;
}

function armRest(delay: number): void {
  restTimer = setTimeout(() => {
    restTimer = undefined;
    const quietFor = performance.now() - lastInputAt;
    if (quietFor < DECOR_REST_AFTER_MS) return armRest(DECOR_REST_AFTER_MS - quietFor);
    restingSince = timelineNow() ?? undefined;
    follow();
  }, delay);
}

// Runs on every pointer move, so it only notes the time unless the window was resting.
function noteInput(): void {
  lastInputAt = performance.now();
  if (restingSince !== undefined) {
    const now = timelineNow();
    if (now !== null) restedMs += now - restingSince;
    restingSince = undefined;
    follow();
  }
  if (restTimer === undefined && anyUser()) armRest(DECOR_REST_AFTER_MS);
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
const INPUT_EVENTS = ["pointermove", "pointerdown", "keydown", "wheel", "touchstart", "focus"] as const;
const INPUT_OPTIONS = { capture: true, passive: true } as const;

function start(): void {
  for (const [target, name] of SIGHT_EVENTS) target.addEventListener(name, follow);
  for (const name of INPUT_EVENTS) window.addEventListener(name, noteInput, INPUT_OPTIONS);
  noteInput();
}

function stop(): void {
  for (const [target, name] of SIGHT_EVENTS) target.removeEventListener(name, follow);
  for (const name of INPUT_EVENTS) window.removeEventListener(name, noteInput, INPUT_OPTIONS);
  clearTimeout(restTimer);
  restTimer = undefined;
  restingSince = undefined;
}

/**
 * Keeps the clock going while a decoration is mounted and the window is shown and in use; a hidden window gets no
 * steps, nor one left without input for `DECOR_REST_AFTER_MS`.
 */
export function useDecorClock(kind: DecorKind): void {
  useEffect(() => {
    const first = !anyUser();
    users[kind]++;
    if (first) start();
    follow();
    return () => {
      users[kind]--;
      if (!anyUser()) stop();
      follow();
    };
  }, [kind]);
}
