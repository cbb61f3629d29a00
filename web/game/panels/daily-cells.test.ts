import { describe, expect, it } from "vitest";
import { dailyCoinsFor } from "../core/rules.ts";
import { dailyView } from "./daily-cells.ts";

describe("the daily prize's cells", () => {
  it("streak 9 with the prize ready: cell 10 is today's gift and the button adds the piece", () => {
    const view = dailyView({ streak: 9, dailyReady: true, dailyCoins: 110 });
    expect(view.day).toBe(10);
    const ten = view.cells[9]!;
    expect(ten).toMatchObject({ today: true, done: false, gift: true, coins: null });
    expect(view.cells.slice(0, 9).every((c) => c.done && !c.today)).toBe(true);
    expect(view.collect).toBe("Pegar 110 moedas e o móvel");
  });

  it("streak 10 not ready: every cell done, cell 10 a check with its coins", () => {
    const view = dailyView({ streak: 10, dailyReady: false, dailyCoins: 110 });
    expect(view.day).toBe(10);
    expect(view.cells[9]).toMatchObject({ done: true, gift: false, coins: dailyCoinsFor(50, 10) });
    expect(view.collect).toBeNull();
  });

  it("streak 0 ready is day 1, today's cell the first", () => {
    const view = dailyView({ streak: 0, dailyReady: true, dailyCoins: 50 });
    expect(view.day).toBe(1);
    expect(view.cells[0]).toMatchObject({ today: true, done: false });
    expect(view.cells.filter((c) => c.done)).toEqual([]);
    expect(view.collect).toBe("Pegar 50 moedas");
  });

  it.each([
    [3, true],
    [12, false],
    [25, true],
  ])("cell coins follow the cycle's streak values (streak %i, ready %s)", (streak, dailyReady) => {
    const view = dailyView({ streak, dailyReady, dailyCoins: 0 });
    const n = dailyReady ? streak + 1 : streak;
    const s = n - view.day + 1;
    for (const cell of view.cells.filter((c) => !c.gift))
      expect(cell.coins).toBe(dailyCoinsFor(50, s + cell.day - 1));
  });
});
