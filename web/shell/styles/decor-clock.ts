import { useEffect } from "react";
import { cssAnimationName, timelineNow } from "./animation-time.ts";

/**
 * The slow decorations (aurora drift, snow, lights) are CSS animations that the style sheet keeps paused; this clock
 * moves them to the page's time a few times a second. A running animation would have the compositor redraw the
 * window at display rate, which without a GPU costs a core; a paused one costs nothing between two steps. A window
 * in the background gets fewer steps, a hidden one none, and one nobody has touched for a while rests until the
 * next input: the decorations then go on from where they stood instead of jumping ahead, so nobody sees that they
 * rested.
 */
export const SEASON_STEPS_PER_SECOND = 4;
export const SEASON_STEPS_PER_SECOND_UNFOCUSED = 1;
/**
 * The aurora is far slower than snow: its soft glows drift about six pixels a second, and one step a second moves
 * them less than the eye tells from a glide. Moving them is also the dearest step (the glows span most of the
 * window), so they keep this rate while the snow falls at its own.
 */
export const DRIFT_STEPS_PER_SECOND = 1;
export const DRIFT_STEPS_PER_SECOND_UNFOCUSED = 0.5;
export const DECOR_REST_AFTER_MS = 30_000;

/** "season" for the season's snow and lights, "drift" for the aurora; each kind steps at its own rate. */
export type DecorKind = "drift" | "season";

const KIND_OF_ANIMATION: ReadonlyMap<string, DecorKind> = new Map([
  ["m2-drift-1", "drift"],
  ["m2-drift-2", "drift"],
  ["m2-drift-3", "drift"],
  ["mv-snow-fall", "season"],
  ["mv-snow-sway", "season"],
  ["mv-twinkle", "season"],
]);

const KINDS: readonly DecorKind[] = ["drift", "season"];
const users: Record<DecorKind, number> = { drift: 0, season: 0 };
const anyUser = () => users.drift + users.season > 0;
let timer: ReturnType<typeof setInterval> | undefined;
let rates: Record<DecorKind, number> = { drift: 0, season: 0 };
let lastInputAt = 0;
let restTimer: ReturnType<typeof setTimeout> | undefined;
let restingSince: number | undefined;
// time the decorations stood still while the window rested, kept out of their clock
let restedMs = 0;

const kindOf = (animation: Animation): DecorKind | undefined => {
  const name = cssAnimationName(animation);
  return name === undefined ? undefined : KIND_OF_ANIMATION.get(name);
};

/**
 * Puts the decorative animations of the given kinds at the page's current time less the time they rested, as if
 * they had run all along.
 */
export function stepDecorations(kinds: readonly DecorKind[]): void {
  if (typeof document.getAnimations !== "function") return;
  const now = timelineNow();
  if (now === null) return;
  for (const animation of document.getAnimations()) {
    const kind = kindOf(animation);
    if (kind !== undefined && kinds.includes(kind)) animation.currentTime = now - restedMs;
  }
  if (kinds.includes("drift")) for (const listener of driftListeners) listener();
}

const driftListeners = new Set<() => void>();

/** Calls `listener` after every step of the drift, until the returned function is called. */
export function onDriftStep(listener: () => void): () => void {
  driftListeners.add(listener);
  return () => driftListeners.delete(listener);
}

function wantedRate(kind: DecorKind): number {
  if (users[kind] === 0 || restingSince !== undefined || document.visibilityState !== "visible") return 0;
  const focused = document.hasFocus();
  if (kind === "season") return focused ? SEASON_STEPS_PER_SECOND : SEASON_STEPS_PER_SECOND_UNFOCUSED;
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

// Both kinds step on one timer at the faster rate, the slower kind on every n-th tick: each step redraws the
// window, and two kinds stepping apart would redraw it twice.
function follow(): void {
  const wanted = { drift: wantedRate("drift"), season: wantedRate("season") };
  if (KINDS.every((kind) => wanted[kind] === rates[kind])) return;
  clearInterval(timer);
  timer = undefined;
  rates = wanted;
  const fastest = Math.max(wanted.drift, wanted.season);
  if (fastest === 0) return;
  const due = KINDS.filter((kind) => wanted[kind] > 0).map((kind) => ({
    kind,
    every: Math.round(fastest / wanted[kind]),
  }));
  let tick = 0;
  const step = () => {
    stepDecorations(due.filter(({ every }) => tick % every === 0).map(({ kind }) => kind));
    tick++;
  };
  step();
  timer = setInterval(step, 1000 / fastest);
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
