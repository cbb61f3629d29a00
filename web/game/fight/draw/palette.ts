// The fight's colours: the blades of each outfit and minion, and the sparks of deaths, shields, bolts and fire.
import type { MinionUnit } from "../../core/arena.ts";
import type { MonsterKind } from "../../core/enums.ts";
import type { FightCat } from "../../core/fight.ts";

export interface BladeStyle {
  blade: string;
  tip: string;
  under: string;
  trail: readonly string[];
  spray?: readonly string[];
}

export const RED: BladeStyle = {
  blade: "#c2182f",
  tip: "#ff6b7d",
  under: "#1c0a10",
  trail: ["#ffd0d6", "#ff4d67", "#8f0f24"],
  spray: ["#e11d48", "#c2182f", "#b3122a", "#7f0a1c", "#ff5a6e"],
};
export const SILVER: BladeStyle = {
  blade: "#d8e0ea",
  tip: "#ffffff",
  under: "#1c1622",
  trail: ["#ffffff", "#e9dcff", "#a98bea"],
};

export const styleOf = (cat: FightCat | null): BladeStyle => (cat?.look?.outfit === "shadow" ? RED : SILVER);

export const NECRO = ["#d8ccff", "#8b5cf6", "#5b21b6"] as const;
export const SOLDIERS = ["#cfe6ff", "#4f8cff", "#1f3fa0"] as const;
export const CUT_STYLE: Record<MinionUnit, BladeStyle> = {
  soldier: { blade: "", tip: "", under: "#0b0c15", trail: SOLDIERS },
  mage: { blade: "", tip: "", under: "#09070f", trail: NECRO },
  blade: { blade: "", tip: "", under: "#09070f", trail: NECRO },
  giant: { blade: "", tip: "", under: "#09070f", trail: NECRO },
};

export const DEATH_COLOURS: Record<MonsterKind | "boss", readonly string[]> = {
  zombie: ["#a83246", "#6d1a2a", "#5f7d58", "#9df0a4", "#a83246"],
  skeleton: ["#ecebe0", "#ecebe0", "#b9b6a3", "#ffffff"],
  slime: ["#4fc264", "#8ee89a", "#2f9550", "#e2ffe4"],
  boss: ["#ecebe0", "#ecebe0", "#b9b6a3", "#ff7a3c", "#e5b84a", "#7a1f33"],
};
export const GOLD = ["#fff6d6", "#ffd66b", "#ffd66b", "#c98a1e"];
export const BOLT_SPARKS = ["#d8ccff", "#8b5cf6", "#8b5cf6", "#5b21b6"];
export const FIRE = ["#fff3c4", "#ffd27a", "#ffb347", "#ff7a3c", "#e5484d", "#b3261e", "#7a1f1a", "#4a1a1a"];
