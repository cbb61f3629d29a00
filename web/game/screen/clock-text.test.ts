import { expect, it } from "vitest";
import { gameClockText } from "./GameClock.tsx";

it("the game's clock reads São Paulo's time in whatever zone the machine is", () => {
  // 15:05 UTC is 12:05 in São Paulo; a minute before midnight there is 02:59 UTC
  expect(gameClockText(Date.UTC(2026, 5, 1, 15, 5))).toBe("12:05");
  expect(gameClockText(Date.UTC(2026, 5, 2, 2, 59))).toBe("23:59");
  expect(gameClockText(Date.UTC(2026, 5, 2, 3, 0))).toBe("00:00");
});
