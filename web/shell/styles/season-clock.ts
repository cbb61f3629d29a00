import { PAGE_EVENTS, dispatchPageEvent } from "../prefs/keys.ts";
import { applySeason } from "./seasons.ts";

let started = false;
let rememberedDay = 0;

function seasonChanged(): void {
  applySeason();
  dispatchPageEvent(PAGE_EVENTS.season);
}

/** Milliseconds until 00:00:05 local time of the day after `now`. */
export function msUntilNextDay(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 0, 0, 5);
  return next.getTime() - now.getTime();
}

function scheduleMidnight(): void {
  setTimeout(() => {
    rememberedDay = new Date().getDate();
    seasonChanged();
    scheduleMidnight();
  }, msUntilNextDay(new Date()));
}

/** Applies the season now; the first call also follows the calendar across midnights and sleeps. */
export function startSeasonClock(): void {
  applySeason();
  if (started) return;
  started = true;
  rememberedDay = new Date().getDate();
  scheduleMidnight();
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState !== "visible") return;
    const day = new Date().getDate();
    if (day === rememberedDay) return;
    rememberedDay = day;
    seasonChanged();
  });
}
