// The colours every game panel shares: a piece's rarity and the accents of the game screen.
import type { Rarity } from "../core/enums.ts";

export const rarityColours: Record<Rarity, string> = {
  common: "#9aa3b2",
  uncommon: "#4ade80",
  rare: "#60a5fa",
  legendary: "#f2cf4a",
};

export const accents = {
  party: "#2f9e63",
  life: "#e5484d",
  quest: "#f2cf4a",
  light: "#8ff0c8",
} as const;
