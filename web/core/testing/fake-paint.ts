import { vi } from "vitest";

/**
 * An engine with paint entries, whose first contentful paint happens when the test says. Undone by
 * vi.unstubAllGlobals and vi.restoreAllMocks.
 */
export function fakePaintEngine() {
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
