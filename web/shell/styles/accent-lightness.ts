// Each style keeps a custom accent readable on its own background by bounding its OKLCH lightness: at least 0.7
// over the dark aurora, at most 0.58 over the light mist. The desktop engine has no relative colours, so the
// bounded colours are worked out here and handed to the style sheet as hex.
import { hexToOklab, oklabToHex } from "./oklab.ts";

/** The colour with its lightness moved into [min, max]; hue and chroma stay. */
export function boundLightness(hex: string, min: number, max: number): string {
  const [lightness, a, b] = hexToOklab(hex);
  const bounded = Math.min(max, Math.max(min, lightness));
  return bounded === lightness ? hex.toLowerCase() : oklabToHex([bounded, a, b]);
}

/** A custom accent as each style shows it. */
export function accentPerStyle(hex: string): { aurora: string; nevoa: string } {
  return { aurora: boundLightness(hex, 0.7, 1), nevoa: boundLightness(hex, 0, 0.58) };
}
