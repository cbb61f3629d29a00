// The daily prize's ten cells: which are done, which is today's, and what each pays.
import { DAILY_BASE, DAILY_CYCLE, type GameHome } from "../core/records.ts";
import { dailyCoinsFor, streakDay } from "../core/rules.ts";

export interface DailyCell {
  day: number;
  done: boolean;
  today: boolean;
  /** The gift of the cycle's last day, while it is not done. */
  gift: boolean;
  /** The coins shown under the icon; none under the gift. */
  coins: number | null;
}

export interface DailyView {
  /** The day of the cycle being collected, or the last one collected. */
  day: number;
  cells: DailyCell[];
  /** The collect button's label, when the prize is ready. */
  collect: string | null;
}

export function dailyView(home: Pick<GameHome, "streak" | "dailyReady" | "dailyCoins">): DailyView {
  const n = home.dailyReady ? home.streak + 1 : home.streak;
  const r = streakDay(n);
  const first = n - r + 1;
  const cells: DailyCell[] = [];
  for (let d = 1; d <= DAILY_CYCLE; d++) {
    const done = d < r || (d === r && !home.dailyReady);
    const gift = d === DAILY_CYCLE && !done;
    cells.push({
      day: d,
      done,
      today: d === r && home.dailyReady,
      gift,
      coins: gift ? null : dailyCoinsFor(DAILY_BASE, first + d - 1),
    });
  }
  const collect = home.dailyReady
    ? `Pegar ${home.dailyCoins} moedas${r === DAILY_CYCLE ? " e o móvel" : ""}`
    : null;
  return { day: r, cells, collect };
}
