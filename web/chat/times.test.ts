import { describe, expect, it } from "vitest";
import { dayLabel, messageTime } from "./times.ts";

const now = new Date(2025, 2, 6, 10, 0).getTime();

describe("times", () => {
  it.each([
    ["today", new Date(2025, 2, 6, 0, 1).getTime(), "Hoje"],
    ["yesterday late", new Date(2025, 2, 5, 23, 59).getTime(), "Ontem"],
    ["two days ago", new Date(2025, 2, 4, 12, 0).getTime(), "04 de março de 2025"],
    ["a year before", new Date(2024, 2, 6, 12, 0).getTime(), "06 de março de 2024"],
  ])("%s", (_why, time, label) => {
    expect(dayLabel(time, now)).toBe(label);
  });

  it("shows hour and minute in two digits", () => {
    expect(messageTime(new Date(2025, 0, 1, 7, 5).getTime())).toBe("07:05");
  });
});
