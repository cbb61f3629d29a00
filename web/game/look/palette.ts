// The colours of a cat: the named furs and eyes, and the palette a look derives from them.
import type { Collar, EyeColour, Fur } from "../core/enums.ts";
import type { CatLook } from "../core/records.ts";
import { luminance, shadeColor } from "./pixel-canvas.ts";

export const furColors: Record<Fur, string> = {
  orange: "#e8913a",
  black: "#3a3742",
  white: "#f3efe6",
  gray: "#9097a6",
  brown: "#8f5f40",
  cream: "#edd3a2",
  pink: "#f2a3c0",
  blue: "#7fb2e8",
};

export const eyeColors: Record<EyeColour, string> = {
  green: "#5fd08a",
  yellow: "#f2cf4a",
  blue: "#6cc3f5",
  brown: "#b9763f",
  purple: "#b48cff",
  orange: "#f2903a",
};

export const collarColors: Record<Exclude<Collar, "none">, string> = {
  red: "#d92d2d",
  blue: "#3f7fd6",
  bell: "#d92d2d",
};

export const patchColors: Record<Fur, string> = {
  orange: "#f3efe6",
  black: "#f3efe6",
  white: "#e8913a",
  gray: "#f3efe6",
  brown: "#edd3a2",
  cream: "#8f5f40",
  pink: "#fbf8f1",
  blue: "#fbf8f1",
};

export const OUTLINE = "#1c1622";
export const PINK = "#f29bb0";
export const EYE_DARK = "#1e1a26";
export const WHITE = "#fbf8f1";

/** A fur is dark below this luminance: its accents and stripes go lighter instead of darker. */
const DARK_FUR = 0.3;

export interface CatPalette {
  /** The fur (S). */
  fur: string;
  /** The eyes (K). */
  eyes: string;
  dark: boolean;
  accent: string;
  light: string;
  points: string;
  paws: string;
  stripes: string;
  patch: string;
}

export type LookColours = Pick<CatLook, "fur" | "pattern" | "eyes" | "furColor" | "eyeColor">;

export function catPalette(look: LookColours): CatPalette {
  const fur = look.furColor ?? furColors[look.fur];
  const eyes = look.eyeColor ?? eyeColors[look.eyes];
  const dark = luminance(fur) < DARK_FUR;
  const tuxedo = look.pattern === "tuxedo";
  const points = shadeColor(fur, dark ? 0.45 : -0.58);
  return {
    fur,
    eyes,
    dark,
    accent: shadeColor(fur, dark ? 0.22 : -0.24),
    light: tuxedo ? WHITE : shadeColor(fur, 0.28),
    points,
    paws: tuxedo ? WHITE : look.pattern === "siamese" ? points : fur,
    stripes: shadeColor(fur, dark ? 0.3 : -0.36),
    patch: patchColors[look.fur],
  };
}
