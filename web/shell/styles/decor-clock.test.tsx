import { render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  DECOR_REST_AFTER_MS,
  SEASON_STEPS_PER_SECOND,
  SEASON_STEPS_PER_SECOND_UNFOCUSED,
  DRIFT_STEPS_PER_SECOND,
  DRIFT_STEPS_PER_SECOND_UNFOCUSED,
  onDriftStep,
  useDecorClock,
  type DecorKind,
} from "./decor-clock.ts";

function Decoration({ kind = "season" }: { kind?: DecorKind }) {
  useDecorClock(kind);
  return null;
}

let visibility: DocumentVisibilityState = "visible";
let focused = true;

function setFocus(on: boolean) {
  focused = on;
  window.dispatchEvent(new Event(on ? "focus" : "blur"));
}

function setVisibility(state: DocumentVisibilityState) {
  visibility = state;
  document.dispatchEvent(new Event("visibilitychange"));
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  focused = true;
  setVisibility("visible");
});

describe("decoration clock", () => {
  it("steps the decorative animations a few times a second, less often in the background, never while hidden", () => {
    vi.useFakeTimers();
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
    let now = 1000;
    vi.spyOn(document.timeline, "currentTime", "get").mockImplementation(() => now);
    const drift = { animationName: "mv-snow-fall", currentTime: 0 } as unknown as CSSAnimation;
    const sheet = { animationName: "m2-rise", currentTime: 0 } as unknown as CSSAnimation;
    document.getAnimations = () => [drift, sheet];

    const view = render(
      <>
        <Decoration />
        <Decoration />
      </>,
    );
    expect(drift.currentTime).toBe(1000);
    now = 6000;
    vi.advanceTimersByTime(1000);
    expect(drift.currentTime).toBe(6000);
    expect(sheet.currentTime).toBe(0);
    // the step interval and the rest timer
    expect(vi.getTimerCount()).toBe(2);

    setVisibility("hidden");
    expect(vi.getTimerCount()).toBe(1);
    now = 9000;
    vi.advanceTimersByTime(5000);
    expect(drift.currentTime).toBe(6000);

    setVisibility("visible");
    expect(drift.currentTime).toBe(9000);
    expect(vi.getTimerCount()).toBe(2);
    const step = vi.fn();
    drift.currentTime = 0;
    Object.defineProperty(drift, "currentTime", { set: step, get: () => 0 });
    vi.advanceTimersByTime(1000);
    expect(step).toHaveBeenCalledTimes(SEASON_STEPS_PER_SECOND);

    // a window in the background steps less often, and a hidden one not at all even when it regains focus
    step.mockClear();
    setFocus(false);
    vi.advanceTimersByTime(4000);
    expect(step).toHaveBeenCalledTimes(1 + 4 * SEASON_STEPS_PER_SECOND_UNFOCUSED);
    expect(vi.getTimerCount()).toBe(2);
    setVisibility("hidden");
    setFocus(true);
    step.mockClear();
    vi.advanceTimersByTime(4000);
    expect(step).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(1);
    step.mockClear();
    setVisibility("visible");
    vi.advanceTimersByTime(1000);
    expect(step).toHaveBeenCalledTimes(1 + SEASON_STEPS_PER_SECOND);

    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("steps the aurora once a second, and the season's snow and lights at their own rate beside it", () => {
    vi.useFakeTimers();
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => "visible");
    vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
    vi.spyOn(document.timeline, "currentTime", "get").mockImplementation(() => 1000);
    const counted = (animationName: string) => {
      const step = vi.fn(() => Date.now());
      const animation = { animationName } as unknown as CSSAnimation;
      Object.defineProperty(animation, "currentTime", { set: step, get: () => 0 });
      return { animation, step };
    };
    const drift = counted("m2-drift-2");
    const snow = counted("mv-snow-sway");
    document.getAnimations = () => [drift.animation, snow.animation];
    const stepsIn = (ms: number) => {
      drift.step.mockClear();
      snow.step.mockClear();
      vi.advanceTimersByTime(ms);
      return { drift: drift.step.mock.calls.length, snow: snow.step.mock.calls.length };
    };

    const backdrop = render(<Decoration kind="drift" />);
    expect(stepsIn(8000)).toEqual({ drift: 8 * DRIFT_STEPS_PER_SECOND, snow: 0 });
    setFocus(false);
    expect(stepsIn(8000)).toEqual({ drift: 8 * DRIFT_STEPS_PER_SECOND_UNFOCUSED, snow: 0 });
    setFocus(true);
    vi.advanceTimersByTime(100);
    const season = render(<Decoration kind="season" />);
    // what shows the aurora hears of its steps, not of the snow's
    const redraw = vi.fn();
    const stopRedrawing = onDriftStep(redraw);
    expect(stepsIn(2000)).toEqual({ drift: 2 * DRIFT_STEPS_PER_SECOND, snow: 2 * SEASON_STEPS_PER_SECOND });
    expect(redraw).toHaveBeenCalledTimes(2 * DRIFT_STEPS_PER_SECOND);
    // the aurora steps with the snow, so the window is redrawn once for both
    const snowTimes = snow.step.mock.results.map((result) => result.value);
    for (const { value } of drift.step.mock.results) expect(snowTimes).toContain(value);
    setFocus(false);
    expect(stepsIn(4000)).toEqual({
      drift: 4 * DRIFT_STEPS_PER_SECOND_UNFOCUSED,
      snow: 4 * SEASON_STEPS_PER_SECOND_UNFOCUSED,
    });
    setFocus(true);
    stopRedrawing();
    redraw.mockClear();
    season.unmount();
    expect(stepsIn(8000)).toEqual({ drift: 8 * DRIFT_STEPS_PER_SECOND, snow: 0 });
    expect(redraw).not.toHaveBeenCalled();

    backdrop.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("rests a window nobody touches, and goes on from where the decorations stood at the next input", () => {
    vi.useFakeTimers({
      toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "performance"],
    });
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
    let now = 0;
    vi.spyOn(document.timeline, "currentTime", "get").mockImplementation(() => now);
    const drift = { animationName: "mv-snow-fall", currentTime: 0 } as unknown as CSSAnimation;
    document.getAnimations = () => [drift];
    const advance = (ms: number) => {
      now += ms;
      vi.advanceTimersByTime(ms);
    };

    const view = render(<Decoration />);
    // input now and then keeps it stepping
    advance(DECOR_REST_AFTER_MS - 1000);
    window.dispatchEvent(new Event("pointermove"));
    advance(DECOR_REST_AFTER_MS - 1000);
    expect(drift.currentTime).toBe(now - (now % (1000 / SEASON_STEPS_PER_SECOND)));

    // quiet for the whole delay: no step any more, and no interval left to wake the page
    advance(2000);
    const restedAt = drift.currentTime as number;
    expect(restedAt).toBeGreaterThanOrEqual(now - 1000 / SEASON_STEPS_PER_SECOND);
    advance(60_000);
    expect(drift.currentTime).toBe(restedAt);
    expect(vi.getTimerCount()).toBe(0);

    // a key press wakes it; the minute of rest is not skipped over
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
    expect(vi.getTimerCount()).toBe(2);
    expect(drift.currentTime as number).toBeLessThanOrEqual(restedAt + 1000 / SEASON_STEPS_PER_SECOND);
    advance(1000);
    expect(drift.currentTime as number).toBeGreaterThan(restedAt);
    expect(drift.currentTime as number).toBeLessThanOrEqual(restedAt + 1000 + 1000 / SEASON_STEPS_PER_SECOND);

    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
