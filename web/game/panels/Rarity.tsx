// A piece's rarity written with its name in its colour.
import { rarityNames } from "../core/catalogues.ts";
import type { Rarity as RarityId } from "../core/enums.ts";
import { rarityColours } from "./colours.ts";

export function Rarity({ rarity, limited }: { rarity: RarityId; limited?: boolean }) {
  return (
    <span className="text-[11px] font-semibold" style={{ color: rarityColours[rarity] }}>
      {rarityNames[rarity]}
      {limited ? " · Edição limitada" : ""}
    </span>
  );
}
