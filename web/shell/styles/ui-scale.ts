// The UI scale the user chose: its steps, its preference, the page zoom it sets and the keys that change it.
import { useEffect } from "react";
import { PAGE_EVENTS, PREF_KEYS, dispatchPageEvent } from "../prefs/keys.ts";
import { readPref, writePref } from "../prefs/storage.ts";
import { pageScale, setPageScale } from "../ui/page-geometry.ts";

export const UI_SCALES: readonly { value: number; label: string }[] = [
  { value: 0.9, label: "Compacto (90%)" },
  { value: 1, label: "Normal (100%)" },
  { value: 1.1, label: "Grande (110%)" },
  { value: 1.25, label: "Maior (125%)" },
];

export function currentUiScale(): number {
  const stored = readPref(PREF_KEYS.uiScale);
  const value = stored === null || stored.trim() === "" ? NaN : Number(stored);
  return UI_SCALES.some((entry) => entry.value === value) ? value : 1;
}

export function setUiScale(value: number): void {
  setPageScale(value);
  writePref(PREF_KEYS.uiScale, String(value));
  const root = document.documentElement;
  root.style.setProperty("--ui-scale", String(value));
  root.style.setProperty("zoom", String(value));
  dispatchPageEvent(PAGE_EVENTS.uiScale, value);
}

export function stepUiScale(delta: number): number {
  const index = UI_SCALES.findIndex((entry) => entry.value === pageScale());
  const from = index === -1 ? UI_SCALES.findIndex((entry) => entry.value === 1) : index;
  const next = UI_SCALES[Math.min(UI_SCALES.length - 1, Math.max(0, from + delta))].value;
  setUiScale(next);
  return next;
}

/** Ctrl+0, Ctrl+= (or +) and Ctrl+- set and step the UI scale anywhere in the window. */
export function handleUiZoomKey(event: KeyboardEvent): boolean {
  if (!event.ctrlKey || event.altKey) return false;
  if (event.key === "0") setUiScale(1);
  else if (event.key === "=" || event.key === "+") stepUiScale(1);
  else if (event.key === "-") stepUiScale(-1);
  else return false;
  event.preventDefault();
  return true;
}

export function useUiZoomKeys(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => void handleUiZoomKey(event);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
