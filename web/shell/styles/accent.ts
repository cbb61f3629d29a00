import { PAGE_EVENTS, PREF_KEYS, dispatchPageEvent } from "../prefs/keys.ts";
import { readPref, removePref, writePref } from "../prefs/storage.ts";
import { accentPerStyle } from "./accent-lightness.ts";

export const DEFAULT_ACCENT = "#f28c18";

export const ACCENT_PRESETS: readonly { value: string; label: string }[] = [
  { value: DEFAULT_ACCENT, label: "Padrão (laranja)" },
  { value: "#ef4444", label: "Vermelho" },
  { value: "#ec4899", label: "Rosa" },
  { value: "#a855f7", label: "Roxo" },
  { value: "#60a5fa", label: "Azul" },
  { value: "#22d3ee", label: "Ciano" },
  { value: "#22c55e", label: "Verde" },
  { value: "#eab308", label: "Amarelo" },
  { value: "#ededea", label: "Branco" },
];

const HEX_COLOUR = /^#[0-9a-f]{6}$/i;

export function isHexColour(text: string): boolean {
  return HEX_COLOUR.test(text);
}

export function currentAccent(): string {
  const stored = readPref(PREF_KEYS.accent);
  return stored !== null && isHexColour(stored) ? stored : DEFAULT_ACCENT;
}

/** "242 140 24" for "#f28c18": the style sheet builds accent tints from it. */
export function rgbTriplet(colour: string): string | null {
  if (!isHexColour(colour)) return null;
  const value = parseInt(colour.slice(1), 16);
  return `${(value >> 16) & 255} ${(value >> 8) & 255} ${value & 255}`;
}

// The per-style colours and tint triplets the style sheet reads; a colour the sheet cannot split gives none.
const STYLE_ACCENT_PROPERTIES = [
  "--accent-aurora",
  "--accent-aurora-rgb",
  "--accent-nevoa",
  "--accent-nevoa-rgb",
] as const;

export function applyAccent(colour: string): void {
  const style = document.documentElement.style;
  style.removeProperty("--color-accent");
  const triplet = rgbTriplet(colour);
  if (colour.toLowerCase() === DEFAULT_ACCENT) {
    style.removeProperty("--accent-custom");
    style.removeProperty("--accent-custom-rgb");
    for (const name of STYLE_ACCENT_PROPERTIES) style.removeProperty(name);
    return;
  }
  style.setProperty("--accent-custom", colour);
  // Tints need the triplet; a colour the sheet cannot split keeps the default tints.
  if (triplet === null) {
    style.removeProperty("--accent-custom-rgb");
    for (const name of STYLE_ACCENT_PROPERTIES) style.removeProperty(name);
    return;
  }
  style.setProperty("--accent-custom-rgb", triplet);
  for (const [look, shown] of Object.entries(accentPerStyle(colour))) {
    style.setProperty(`--accent-${look}`, shown);
    style.setProperty(`--accent-${look}-rgb`, rgbTriplet(shown)!);
  }
}

export function setAccent(colour: string): void {
  if (colour.toLowerCase() === DEFAULT_ACCENT) removePref(PREF_KEYS.accent);
  else writePref(PREF_KEYS.accent, colour);
  applyAccent(colour);
  dispatchPageEvent(PAGE_EVENTS.accent, colour);
}
