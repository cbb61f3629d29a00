import { render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DECOR_STEPS_PER_SECOND, useDecorClock } from "./decor-clock.ts";

function Decoration() {
  useDecorClock();
  return null;
}

let visibility: DocumentVisibilityState = "visible";

function setVisibility(state: DocumentVisibilityState) {
  visibility = state;
  document.dispatchEvent(new Event("visibilitychange"));
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  setVisibility("visible");
});

describe("decoration clock", () => {
  it("steps the decorative animations a few times a second, and not at all while the window is hidden", () => {
    vi.useFakeTimers();
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    let now = 1000;
    vi.spyOn(document.timeline, "currentTime", "get").mockImplementation(() => now);
    const drift = { animationName: "m2-drift-1", currentTime: 0 } as unknown as CSSAnimation;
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
    expect(vi.getTimerCount()).toBe(1);

    setVisibility("hidden");
    expect(vi.getTimerCount()).toBe(0);
    now = 9000;
    vi.advanceTimersByTime(5000);
    expect(drift.currentTime).toBe(6000);

    setVisibility("visible");
    expect(drift.currentTime).toBe(9000);
    expect(vi.getTimerCount()).toBe(1);
    const step = vi.fn();
    drift.currentTime = 0;
    Object.defineProperty(drift, "currentTime", { set: step, get: () => 0 });
    vi.advanceTimersByTime(1000);
    expect(step).toHaveBeenCalledTimes(DECOR_STEPS_PER_SECOND);

    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
