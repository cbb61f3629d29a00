// Every date and time of the game is São Paulo's, whatever zone the machine runs in: the clock on screen, the
// watering date, the day tint and weather, the daily prize and the loot box's 21:00 reroll.
export const GAME_TIME_ZONE = "America/Sao_Paulo";

let formatter: Intl.DateTimeFormat | null = null;

function parts(at: number): Record<"year" | "month" | "day" | "hour" | "minute", number> {
  formatter ??= new Intl.DateTimeFormat("en-CA", {
    timeZone: GAME_TIME_ZONE,
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  });
  const out = { year: 0, month: 0, day: 0, hour: 0, minute: 0 };
  for (const part of formatter.formatToParts(at)) {
    if (part.type in out) out[part.type as keyof typeof out] = Number(part.value);
  }
  return out;
}

const pad = (value: number, width = 2) => String(value).padStart(width, "0");

export interface SaoPauloClock {
  /** "YYYY-MM-DD". */
  date: string;
  /** Hours since midnight with the minutes as a fraction: 21.5 is half past nine in the evening. */
  hour: number;
  /** "HH:MM". */
  time: string;
}

export function saoPauloClock(at: number | Date = Date.now()): SaoPauloClock {
  const p = parts(typeof at === "number" ? at : at.getTime());
  // Some engines answer hour 24 at midnight even with h23.
  const hour = p.hour % 24;
  return {
    date: `${pad(p.year, 4)}-${pad(p.month)}-${pad(p.day)}`,
    hour: hour + p.minute / 60,
    time: `${pad(hour)}:${pad(p.minute)}`,
  };
}

/** Today's date in São Paulo, "YYYY-MM-DD". */
export const todayInSaoPaulo = (at: number | Date = Date.now()): string => saoPauloClock(at).date;
