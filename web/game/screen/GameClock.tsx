// The game's clock: São Paulo's time, as every date of the game is.
import { useEffect, useState } from "react";
import { GAME_TIME_ZONE } from "../core/clock.ts";

const format = new Intl.DateTimeFormat("pt-BR", {
  timeZone: GAME_TIME_ZONE,
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});

export const gameClockText = (now: number): string => format.format(now);

export function GameClock() {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 30_000);
    return () => clearInterval(timer);
  }, []);
  return <span>{gameClockText(now)}</span>;
}
