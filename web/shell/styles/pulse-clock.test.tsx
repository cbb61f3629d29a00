import { render } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { PULSE_STEP_MS, usePulseClock } from "./pulse-clock.ts";

function Ring() {
  usePulseClock();
  return null;
}

/** A paused CSS animation that notes every time it is moved to. */
function animation(animationName: string) {
  const moves: number[] = [];
  let at = 0;
  const made = { animationName } as unknown as CSSAnimation;
  Object.defineProperty(made, "currentTime", {
    get: () => at,
    set: (value: number) => {
      at = value;
      moves.push(value);
    },
  });
  return { made, moves };
}

let visibility: DocumentVisibilityState = "visible";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it("moves each ring onto its steps as they come due, from its own start, and not while the window is hidden", () => {
  vi.useFakeTimers({ now: 1000 });
  vi.spyOn(document.timeline, "currentTime", "get").mockImplementation(() => Date.now());
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
  const first = animation("m2-ring");
  const second = animation("m2-ring");
  const sheet = animation("m2-rise");
  const shown = [first.made, sheet.made];
  document.getAnimations = () => shown;

  const panel = render(<Ring />);
  vi.advanceTimersByTime(1000);
  // a redraw a step, not one a display frame
  expect(first.moves).toEqual([250, 500, 750, 1000]);

  vi.advanceTimersByTime(100);
  shown.push(second.made);
  const gallery = render(<Ring />);
  first.moves.length = 0;
  vi.advanceTimersByTime(2 * PULSE_STEP_MS);
  expect(first.moves).toEqual([1250, 1500]);
  expect(second.moves).toEqual([250, 500]);
  expect(sheet.moves).toEqual([]);

  visibility = "hidden";
  document.dispatchEvent(new Event("visibilitychange"));
  expect(vi.getTimerCount()).toBe(0);
  first.moves.length = 0;
  vi.advanceTimersByTime(5000);
  expect(first.moves).toEqual([]);
  visibility = "visible";
  document.dispatchEvent(new Event("visibilitychange"));
  // the ring's time went on meanwhile, as a running animation's does
  expect(first.moves).toEqual([6600]);

  gallery.unmount();
  expect(vi.getTimerCount()).toBe(1);
  panel.unmount();
  expect(vi.getTimerCount()).toBe(0);
});
