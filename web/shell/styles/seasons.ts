import { useCallback, useState } from "react";
import { PAGE_EVENTS, PREF_KEYS, dispatchPageEvent, seasonFlagKey } from "../prefs/keys.ts";
import { readPref, removePref, writePref } from "../prefs/storage.ts";
import { usePageEvents } from "./page-events.ts";
import { isPerformanceMode } from "./ui-style.ts";

export type SeasonId = "xmas";

export interface Season {
  id: SeasonId;
  /** (month, day), both days included; a start after the end wraps the new year. */
  start: readonly [number, number];
  end: readonly [number, number];
}

export const SEASONS: readonly Season[] = [{ id: "xmas", start: [11, 26], end: [1, 6] }];

export interface SeasonState {
  calendar: SeasonId | null;
  active: SeasonId | null;
  effects: boolean;
  sounds: boolean;
}

export const SEASON_TEXTS: Record<
  SeasonId,
  {
    section: string;
    cardLabel: string;
    cardBlurb: string;
    fxTitle: string;
    fxHint: string;
    sfxTitle: string;
    sfxHint: string;
    arrivalTitle: string;
    arrivalBody: string;
  }
> = {
  xmas: {
    section: "Natal",
    cardLabel: "Natal",
    cardBlurb: "Neve, pisca-pisca e a Murvela de gorro sobre o estilo {style}, até 6 de janeiro.",
    fxTitle: "Neve caindo",
    fxHint: "Flocos por cima da tela. Some sozinha quando tem vídeo na sala.",
    sfxTitle: "Sons de Natal",
    sfxHint: "Sininhos ao entrar e sair da sala, nas mensagens e no toque de chamada.",
    arrivalTitle: "O Natal chegou na Murvela 🎄",
    arrivalBody:
      "Neve, pisca-pisca, a Murvela de gorro e sininhos nas salas, até 6 de janeiro. Dá pra voltar pro seu estilo de sempre, ou desligar só a neve ou os sons, em Configurações › Aparência.",
  },
};

const calendarKey = (date: Date) => (date.getMonth() + 1) * 100 + date.getDate();
const keyOf = ([month, day]: readonly [number, number]) => month * 100 + day;
const wraps = (season: Season) => keyOf(season.start) > keyOf(season.end);

function seasonById(id: string): Season | undefined {
  return SEASONS.find((season) => season.id === id);
}

export function calendarSeason(date: Date): SeasonId | null {
  const key = calendarKey(date);
  for (const season of SEASONS) {
    const start = keyOf(season.start);
    const end = keyOf(season.end);
    const inside = wraps(season) ? key >= start || key <= end : key >= start && key <= end;
    if (inside) return season.id;
  }
  return null;
}

/** The year a season started in: 3 January still belongs to the season that began in the previous November. */
export function seasonYear(id: string, date: Date = new Date()): number {
  const season = seasonById(id);
  const year = date.getFullYear();
  return season && wraps(season) && calendarKey(date) <= keyOf(season.end) ? year - 1 : year;
}

export function getSeasonState(): SeasonState {
  const override = readPref(PREF_KEYS.seasonOverride);
  const calendar =
    override === "off"
      ? null
      : override !== null && seasonById(override)
        ? (override as SeasonId)
        : calendarSeason(new Date());
  const turnedOff =
    calendar !== null && readPref(seasonFlagKey(calendar, "off")) === String(seasonYear(calendar));
  const active = calendar !== null && !turnedOff ? calendar : null;
  return {
    calendar,
    active,
    effects: active !== null && readPref(seasonFlagKey(active, "fxOff")) !== "1" && !isPerformanceMode(),
    sounds: active !== null && readPref(seasonFlagKey(active, "sfxOff")) !== "1",
  };
}

export function activeSoundSeason(): SeasonId | null {
  const state = getSeasonState();
  return state.sounds ? state.active : null;
}

export function applySeason(): void {
  const { active } = getSeasonState();
  const root = document.documentElement;
  if (active === null) root.removeAttribute("data-season");
  else root.setAttribute("data-season", active);
  const icon = document.querySelector<HTMLLinkElement>('link[rel="icon"][type="image/svg+xml"]');
  if (icon) icon.href = active === "xmas" ? "/logo-xmas.svg" : "/logo.svg";
}

export function setSeasonFlag(id: SeasonId, flag: "off" | "fxOff" | "sfxOff", on: boolean): void {
  const key = seasonFlagKey(id, flag);
  if (on) writePref(key, flag === "off" ? String(seasonYear(id)) : "1");
  else removePref(key);
  applySeason();
  dispatchPageEvent(PAGE_EVENTS.season);
}

export function isSeasonArrivalSeen(id: SeasonId): boolean {
  return readPref(seasonFlagKey(id, "seen")) === String(seasonYear(id));
}

export function markSeasonArrivalSeen(id: SeasonId): void {
  writePref(seasonFlagKey(id, "seen"), String(seasonYear(id)));
}

export function christmasCountdownText(date: Date = new Date()): string | null {
  const month = date.getMonth() + 1;
  const day = date.getDate();
  if (month === 12 && day < 24) return `Faltam ${25 - day} dias pro Natal 🎄`;
  if (month === 12 && (day === 24 || day === 25)) return "Feliz Natal! 🎄";
  if ((month === 12 && day === 31) || (month === 1 && day === 1)) return "Feliz Ano Novo! 🎆";
  return null;
}

const SEASON_HOOK_EVENTS = [PAGE_EVENTS.season, PAGE_EVENTS.uiVersion] as const;

export function useSeason(): SeasonState {
  const [state, setState] = useState(getSeasonState);
  const onEvent = useCallback(() => setState(getSeasonState()), []);
  usePageEvents(SEASON_HOOK_EVENTS, onEvent);
  return state;
}
