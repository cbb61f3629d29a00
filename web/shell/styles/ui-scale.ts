import { useEffect } from "react";
import { PAGE_EVENTS, PREF_KEYS, dispatchPageEvent } from "../prefs/keys.ts";
import { readPref, writePref } from "../prefs/storage.ts";

export const UI_SCALES: readonly { value: number; label: string }[] = [
  { value: 0.9, label: "Compacto (90%)" },
  { value: 1, label: "Normal (100%)" },
  { value: 1.1, label: "Grande (110%)" },
  { value: 1.25, label: "Maior (125%)" },
];

let scale = 1;
// Engines differ on the boxes they report inside a zoomed page: newer ones give window pixels, as pointer events
// do, older ones (the desktop's) the page's own units. A box of known size tells which, once per scale.
let boxUnits: number | null = null;

export function currentUiScale(): number {
  const stored = readPref(PREF_KEYS.uiScale);
  const value = stored === null || stored.trim() === "" ? NaN : Number(stored);
  return UI_SCALES.some((entry) => entry.value === value) ? value : 1;
}

export function setUiScale(value: number): void {
  scale = value;
  boxUnits = null;
  writePref(PREF_KEYS.uiScale, String(value));
  const root = document.documentElement;
  root.style.setProperty("--ui-scale", String(value));
  root.style.setProperty("zoom", String(value));
  dispatchPageEvent(PAGE_EVENTS.uiScale, value);
}

export function stepUiScale(delta: number): number {
  const index = UI_SCALES.findIndex((entry) => entry.value === scale);
  const from = index === -1 ? UI_SCALES.findIndex((entry) => entry.value === 1) : index;
  const next = UI_SCALES[Math.min(UI_SCALES.length - 1, Math.max(0, from + delta))].value;
  setUiScale(next);
  return next;
}

/** The viewport in the page's own units, which the zoom makes smaller than the window's pixels. */
export function viewportSize(): { width: number; height: number } {
  return { width: window.innerWidth / scale, height: window.innerHeight / scale };
}

export interface Point {
  x: number;
  y: number;
}

/**
 * A point as the window reports it (a pointer event's clientX and clientY, in window pixels) in the page's own
 * units, where a fixed element's left and top are: the zoom multiplies those, not the pointer's.
 */
export function pagePoint(at: Point): Point {
  return { x: at.x / scale, y: at.y / scale };
}

/** The inverse of `pagePoint`: a point of the page where a pointer event would report it. */
export function windowPoint(at: Point): Point {
  return { x: at.x * scale, y: at.y * scale };
}

export interface PageRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

function boxPixelsPerPagePixel(): number {
  if (scale === 1) return 1;
  if (boxUnits !== null) return boxUnits;
  const probe = document.createElement("div");
  probe.style.cssText =
    "position:fixed;left:0;top:0;width:100px;height:0;visibility:hidden;pointer-events:none";
  document.body.appendChild(probe);
  const measured = probe.getBoundingClientRect().width / 100;
  probe.remove();
  // Without a layout (a test's document) every box is empty: count them as the page's units.
  boxUnits = measured > 0 ? measured : 1;
  return boxUnits;
}

/** An element's box in the page's own units, whichever units the engine reports it in. */
export function pageRect(element: Element): PageRect {
  const box = element.getBoundingClientRect();
  const k = boxPixelsPerPagePixel();
  return {
    left: box.left / k,
    top: box.top / k,
    right: box.right / k,
    bottom: box.bottom / k,
    width: box.width / k,
    height: box.height / k,
  };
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
