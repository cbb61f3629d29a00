import { afterEach, describe, expect, it, vi } from "vitest";
import { msUntilNextDay, startSeasonClock } from "./season-clock.ts";

afterEach(() => vi.useRealTimers());

describe("season clock", () => {
  it("waits until five seconds after the next local midnight", () => {
    expect(msUntilNextDay(new Date(2026, 10, 25, 23, 59, 0))).toBe(65_000);
    expect(msUntilNextDay(new Date(2026, 10, 25, 0, 0, 5))).toBe(24 * 3600_000);
  });

  it("brings the season in at the first midnight of 26 November and tells the views", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 10, 25, 23, 0, 0));
    localStorage.clear();
    const seen = vi.fn();
    window.addEventListener("dravo:season", seen);
    startSeasonClock();
    expect(document.documentElement.hasAttribute("data-season")).toBe(false);
    vi.advanceTimersByTime(3600_000 + 5_000);
    expect(document.documentElement.getAttribute("data-season")).toBe("xmas");
    expect(seen).toHaveBeenCalledTimes(1);
    startSeasonClock();
    vi.advanceTimersByTime(24 * 3600_000);
    expect(seen).toHaveBeenCalledTimes(2);
    window.removeEventListener("dravo:season", seen);
  });
});
