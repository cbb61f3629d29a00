import { useCallback, useState } from "react";
import { LOOK_EVENTS, LOOK_KEYS, readPref, removePref, writePref } from "./look-prefs.ts";
import { raisePageEvent, usePageEvents } from "./page-events.ts";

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
  return uiStyleOf(readPref(LOOK_KEYS.uiVersion) ?? "")?.id ?? "aurora";
}

export const isUiStyleChosen = () => readPref(LOOK_KEYS.uiVersionChosen) === "1";
export const isPerformanceMode = () => readPref(LOOK_KEYS.performance) === "1";
export const isReduceTransparency = () => readPref(LOOK_KEYS.reduceTransparency) === "1";
export const isMotionOff = () => readPref(LOOK_KEYS.motionOff) === "1";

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
  raisePageEvent(LOOK_EVENTS.uiVersion, currentUiStyle());
}

export function setUiStyle(id: UiStyleId): void {
  writePref(LOOK_KEYS.uiVersion, id);
  writePref(LOOK_KEYS.uiVersionChosen, "1");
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

export const setPerformanceMode = switchSetter(LOOK_KEYS.performance);
export const setReduceTransparency = switchSetter(LOOK_KEYS.reduceTransparency);
export const setMotionOff = switchSetter(LOOK_KEYS.motionOff);

export function markUiStyleChosen(): void {
  writePref(LOOK_KEYS.uiVersionChosen, "1");
  notifyUiStyleChange();
}

const UI_VERSION_EVENTS = [LOOK_EVENTS.uiVersion] as const;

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
