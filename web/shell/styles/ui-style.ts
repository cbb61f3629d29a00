import { useCallback, useState } from "react";
import { PAGE_EVENTS, PREF_KEYS, dispatchPageEvent } from "../prefs/keys.ts";
import { readPref, removePref, writePref } from "../prefs/storage.ts";
import { usePageEvents } from "./page-events.ts";

export type UiStyleId = "aurora" | "nevoa";

export interface UiStyle {
  id: UiStyleId;
  label: string;
  blurb: string;
  background: string;
}

export const UI_STYLES: readonly UiStyle[] = [
  {
    id: "aurora",
    label: "Aurora",
    blurb: "Vidro líquido sobre uma aurora em movimento.",
    background: "#07080d",
  },
  { id: "nevoa", label: "Névoa", blurb: "Modo claro, névoa pastel e vidro branco.", background: "#eef0f6" },
];

export function uiStyleOf(id: string): UiStyle | undefined {
  return UI_STYLES.find((style) => style.id === id);
}

export function currentUiStyle(): UiStyleId {
  return uiStyleOf(readPref(PREF_KEYS.uiVersion) ?? "")?.id ?? "aurora";
}

export const isUiStyleChosen = () => readPref(PREF_KEYS.uiVersionChosen) === "1";
export const isPerformanceMode = () => readPref(PREF_KEYS.performance) === "1";
export const isReduceTransparency = () => readPref(PREF_KEYS.reduceTransparency) === "1";
export const isMotionOff = () => readPref(PREF_KEYS.motionOff) === "1";

function setRootAttribute(name: string, value: string | null): void {
  const root = document.documentElement;
  if (value === null) root.removeAttribute(name);
  else root.setAttribute(name, value);
}

export function applyUiStyle(id: string = currentUiStyle()): void {
  const style = uiStyleOf(id) ?? UI_STYLES[0];
  const root = document.documentElement;
  root.setAttribute("data-version", style.id);
  root.style.colorScheme = style.id === "nevoa" ? "light" : "dark";
  root.style.background = style.background;
  const performance = isPerformanceMode();
  setRootAttribute("data-transparency", performance || isReduceTransparency() ? "reduce" : null);
  setRootAttribute("data-motion", performance || isMotionOff() ? "off" : null);
}

export function notifyUiStyleChange(): void {
  dispatchPageEvent(PAGE_EVENTS.uiVersion, currentUiStyle());
}

export function setUiStyle(id: UiStyleId): void {
  writePref(PREF_KEYS.uiVersion, id);
  writePref(PREF_KEYS.uiVersionChosen, "1");
  applyUiStyle(id);
  notifyUiStyleChange();
}

function switchSetter(key: string) {
  return (on: boolean) => {
    if (on) writePref(key, "1");
    else removePref(key);
    applyUiStyle();
    notifyUiStyleChange();
  };
}

export const setPerformanceMode = switchSetter(PREF_KEYS.performance);
export const setReduceTransparency = switchSetter(PREF_KEYS.reduceTransparency);
export const setMotionOff = switchSetter(PREF_KEYS.motionOff);

export function markUiStyleChosen(): void {
  writePref(PREF_KEYS.uiVersionChosen, "1");
  notifyUiStyleChange();
}

const UI_VERSION_EVENTS = [PAGE_EVENTS.uiVersion] as const;

export function useUiStyle(): string {
  const [style, setStyle] = useState<string>(currentUiStyle);
  const onEvent = useCallback((event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail === "string") setStyle(detail);
  }, []);
  usePageEvents(UI_VERSION_EVENTS, onEvent);
  return style;
}

export function usePerformanceMode(): boolean {
  const [on, setOn] = useState(isPerformanceMode);
  const onEvent = useCallback(() => setOn(isPerformanceMode()), []);
  usePageEvents(UI_VERSION_EVENTS, onEvent);
  return on;
}
