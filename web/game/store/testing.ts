// Records for the game's tests.
import { GameHome } from "../core/records.ts";

export function homeRecord(change: Partial<GameHome> = {}): GameHome {
  return GameHome.parse({
    look: { fur: "orange", pattern: "tabby", eyes: "green", hat: "none" },
    coins: 100,
    items: [],
    inventory: {},
    layout: "cozy",
    layouts: ["cozy"],
    dailyReady: false,
    dailyCoins: 50,
    streak: 0,
    known: ["toast"],
    made: {},
    supplies: {},
    earnedToday: 0,
    lootReady: false,
    season: null,
    ...change,
  });
}
