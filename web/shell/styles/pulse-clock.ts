import { useEffect } from "react";
import { cssAnimationName, timelineNow } from "./animation-time.ts";

/**
 * The call's pulsing ring is a CSS animation of eight held steps that the style sheet keeps paused; this clock moves
 * it onto each step as the step comes due. Running by itself, stepped or not, the animation keeps the compositor
 * drawing the window at display rate, which without a GPU costs a tenth of a core; moved by script it costs a
 * redraw per step. Each ring keeps its own start, so it pulses as it did running: from its first step on, every 2 s.
 */
export const PULSE_STEP_MS = 250;

const PULSE_ANIMATIONS: ReadonlySet<string> = new Set(["m2-ring"]);

let users = 0;
let timer: ReturnType<typeof setTimeout> | undefined;
// the page time at which each ring's animation stood at 0
const origins = new WeakMap<Animation, number>();

const isPulse = (animation: Animation): boolean => PULSE_ANIMATIONS.has(cssAnimationName(animation) ?? "");

/** Puts every ring on its current step; answers the time until the next step of any of them. */
function step(): number {
  const now = timelineNow();
  if (now === null || typeof document.getAnimations !== "function") return PULSE_STEP_MS;
  let next = PULSE_STEP_MS;
  for (const animation of document.getAnimations()) {
    if (!isPulse(animation)) continue;
    let origin = origins.get(animation);
    if (origin === undefined) {
      origin = now - Number(animation.currentTime ?? 0);
      origins.set(animation, origin);
    }
    const at = now - origin;
    const shownStep = Math.floor(Number(animation.currentTime ?? 0) / PULSE_STEP_MS);
    // a move within the step it shows would change nothing on screen
    if (Math.floor(at / PULSE_STEP_MS) !== shownStep) animation.currentTime = at;
    next = Math.min(next, PULSE_STEP_MS - (at % PULSE_STEP_MS));
  }
  return next;
}

function tick(): void {
  // a timer that fires a little early only moves the ring once it is due
  timer = setTimeout(tick, Math.max(1, Math.ceil(step())));
}

function follow(): void {
  clearTimeout(timer);
  timer = undefined;
  if (users > 0 && document.visibilityState === "visible") tick();
}

/** Keeps the rings pulsing while a view that shows one is mounted and the window is shown. */
export function usePulseClock(): void {
  useEffect(() => {
    if (users++ === 0) document.addEventListener("visibilitychange", follow);
    follow();
    return () => {
      if (--users === 0) document.removeEventListener("visibilitychange", follow);
      follow();
    };
  }, []);
}
