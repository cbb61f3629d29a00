import { describe, expect, it } from "vitest";
import { saoPauloClock, todayInSaoPaulo } from "./clock.ts";

describe("São Paulo clock", () => {
  it("runs in the zone its suite was started in, not São Paulo's", () => {
    // The suite is run under UTC and Asia/Tokyo; a run without a zone set would prove nothing.
    expect(["UTC", "Asia/Tokyo"]).toContain(process.env.TZ);
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(
      process.env.TZ === "UTC" ? "UTC" : "Asia/Tokyo",
    );
  });

  it.each([
    ["2026-11-28T02:59:59Z", "2026-11-27", "23:59", 23 + 59 / 60],
    ["2026-11-28T03:00:00Z", "2026-11-28", "00:00", 0],
    ["2026-01-01T00:30:00Z", "2025-12-31", "21:30", 21.5],
    ["2026-06-15T15:07:00Z", "2026-06-15", "12:07", 12 + 7 / 60],
  ])("%s is %s %s in São Paulo", (instant, date, time, hour) => {
    const at = Date.parse(instant);
    expect(todayInSaoPaulo(at)).toBe(date);
    expect(saoPauloClock(at)).toEqual({ date, time, hour: expect.closeTo(hour, 9) });
    expect(saoPauloClock(new Date(at)).date).toBe(date);
  });
});
