import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  calendarSeason,
  christmasCountdownText,
  getSeasonState,
  isSeasonArrivalSeen,
  markSeasonArrivalSeen,
  seasonYear,
  setSeasonFlag,
  applySeason,
} from "./seasons.ts";

const day = (year: number, month: number, date: number) => new Date(year, month - 1, date, 12);

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  document.documentElement.removeAttribute("data-season");
});

describe("season calendar", () => {
  it.each([
    [day(2026, 11, 25), null, 2026],
    [day(2026, 11, 26), "xmas", 2026],
    [day(2026, 12, 31), "xmas", 2026],
    [day(2027, 1, 3), "xmas", 2026],
    [day(2027, 1, 6), "xmas", 2026],
    [day(2027, 1, 7), null, 2027],
    [day(2027, 6, 15), null, 2027],
  ])("%s is in season %s of year %i", (date, season, year) => {
    expect(calendarSeason(date)).toBe(season);
    expect(seasonYear("xmas", date)).toBe(year);
  });

  it.each([
    [day(2026, 12, 1), "Faltam 24 dias pro Natal 🎄"],
    [day(2026, 12, 23), "Faltam 2 dias pro Natal 🎄"],
    [day(2026, 12, 24), "Feliz Natal! 🎄"],
    [day(2026, 12, 25), "Feliz Natal! 🎄"],
    [day(2026, 12, 26), null],
    [day(2026, 12, 31), "Feliz Ano Novo! 🎆"],
    [day(2027, 1, 1), "Feliz Ano Novo! 🎆"],
    [day(2027, 1, 2), null],
    [day(2026, 11, 30), null],
  ])("countdown on %s is %j", (date, text) => {
    expect(christmasCountdownText(date)).toBe(text);
  });
});

describe("season state", () => {
  it("stays off from 30 December to 6 January once turned off, and comes back the next November", () => {
    vi.setSystemTime(day(2026, 12, 30));
    setSeasonFlag("xmas", "off", true);
    expect(localStorage.getItem("dravo.season.xmas.off")).toBe("2026");
    expect(getSeasonState()).toEqual({ calendar: "xmas", active: null, effects: false, sounds: false });
    expect(document.documentElement.hasAttribute("data-season")).toBe(false);

    vi.setSystemTime(day(2027, 1, 6));
    expect(getSeasonState().active).toBeNull();
    vi.setSystemTime(day(2027, 11, 26));
    expect(getSeasonState().active).toBe("xmas");
  });

  it("turns the snow off in performance mode but leaves the sounds, and follows the effect flags", () => {
    vi.setSystemTime(day(2026, 12, 10));
    expect(getSeasonState()).toEqual({ calendar: "xmas", active: "xmas", effects: true, sounds: true });
    localStorage.setItem("dravo.performance", "1");
    expect(getSeasonState()).toMatchObject({ effects: false, sounds: true });
    localStorage.removeItem("dravo.performance");
    setSeasonFlag("xmas", "sfxOff", true);
    setSeasonFlag("xmas", "fxOff", true);
    expect(getSeasonState()).toMatchObject({ active: "xmas", effects: false, sounds: false });
    setSeasonFlag("xmas", "fxOff", false);
    expect(localStorage.getItem("dravo.season.xmas.fxOff")).toBeNull();
    expect(getSeasonState().effects).toBe(true);
  });

  it("obeys the override: off hides the season, a season id forces it, anything else leaves the calendar", () => {
    vi.setSystemTime(day(2026, 12, 10));
    localStorage.setItem("dravo.seasonOverride", "off");
    expect(getSeasonState().calendar).toBeNull();
    vi.setSystemTime(day(2026, 7, 10));
    localStorage.setItem("dravo.seasonOverride", "xmas");
    expect(getSeasonState().active).toBe("xmas");
    localStorage.setItem("dravo.seasonOverride", "pascoa");
    expect(getSeasonState().calendar).toBeNull();
  });

  it("marks the arrival seen for one season year only, and points the icon at the season's logo", () => {
    const link = document.createElement("link");
    link.rel = "icon";
    link.type = "image/svg+xml";
    link.href = "/logo.svg";
    document.head.append(link);
    vi.setSystemTime(day(2026, 12, 28));
    markSeasonArrivalSeen("xmas");
    vi.setSystemTime(day(2027, 1, 4));
    expect(isSeasonArrivalSeen("xmas")).toBe(true);
    applySeason();
    expect(document.documentElement.getAttribute("data-season")).toBe("xmas");
    expect(link.getAttribute("href")).toBe("/logo-xmas.svg");
    vi.setSystemTime(day(2027, 11, 27));
    expect(isSeasonArrivalSeen("xmas")).toBe(false);
    vi.setSystemTime(day(2027, 2, 1));
    applySeason();
    expect(link.getAttribute("href")).toBe("/logo.svg");
    link.remove();
  });
});
