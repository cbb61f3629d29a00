// The server buttons are painted in oklch(40% 0.1 hue). The desktop engine has no oklch(), so the rail also
// hands the style sheet this colour in hex as --hue-color.
import { oklabToHex } from "./oklab.ts";

export function oklchToHex(lightness: number, chroma: number, hueDegrees: number): string {
  const h = (hueDegrees * Math.PI) / 180;
  return oklabToHex([lightness, chroma * Math.cos(h), chroma * Math.sin(h)]);
}

/** The background of a server button without an image, for a hue in degrees (24 when unset). */
export const serverHueColor = (hue = 24) => oklchToHex(0.4, 0.1, hue);
