import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { afterFirstScreen, FIRST_PAINT_WAIT_MS, firstScreenShown } from "./first-paint.ts";

/**
 * An engine with paint entries, whose first contentful paint happens when the test says. Undone by
 * vi.unstubAllGlobals and vi.restoreAllMocks.
 */
function fakePaintEngine() {
  const observers = new Set<() => void>();
  let painted = false;
  class FakeObserver {
    static supportedEntryTypes = ["paint", "mark"];
    constructor(private readonly callback: () => void) {}
    observe() {
      observers.add(this.callback);
    }
    disconnect() {
      observers.delete(this.callback);
    }
  }
  vi.stubGlobal("PerformanceObserver", FakeObserver);
  vi.spyOn(performance, "getEntriesByName").mockImplementation((name) =>
    name === "first-contentful-paint" && painted ? ([{ name }] as PerformanceEntryList) : [],
  );
  return {
    paint(name = "first-contentful-paint") {
      if (name === "first-contentful-paint") painted = true;
      for (const callback of [...observers]) callback();
    },
    watching: () => observers.size,
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("after the first screen", () => {
  it("goes on at once where the engine has no paint entries", () => {
    vi.stubGlobal("PerformanceObserver", undefined);
    const then = vi.fn();
    afterFirstScreen(then);
    expect(firstScreenShown()).toBe(true);
    expect(then).toHaveBeenCalledOnce();
  });

  it("waits for the first contentful paint, not for the first paint of the background", () => {
    const engine = fakePaintEngine();
    const then = vi.fn();
    afterFirstScreen(then);
    engine.paint("first-paint");
    expect(then).not.toHaveBeenCalled();
    engine.paint();
    engine.paint();
    expect(then).toHaveBeenCalledOnce();
    expect(engine.watching()).toBe(0);
    vi.advanceTimersByTime(FIRST_PAINT_WAIT_MS);
    expect(then).toHaveBeenCalledOnce();
    // once shown, later callers go on at once
    const later = vi.fn();
    afterFirstScreen(later);
    expect(later).toHaveBeenCalledOnce();
  });

  it("goes on after the longest wait when nothing is painted (a window started hidden)", () => {
    const engine = fakePaintEngine();
    const then = vi.fn();
    afterFirstScreen(then);
    vi.advanceTimersByTime(FIRST_PAINT_WAIT_MS - 1);
    expect(then).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(then).toHaveBeenCalledOnce();
    expect(engine.watching()).toBe(0);
  });

  it("a cancelled wait never goes on", () => {
    const engine = fakePaintEngine();
    const then = vi.fn();
    afterFirstScreen(then)();
    engine.paint();
    vi.advanceTimersByTime(FIRST_PAINT_WAIT_MS);
    expect(then).not.toHaveBeenCalled();
  });
});
