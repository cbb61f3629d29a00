// The inventory's armour choices and its storage lists.
import { baseOutfit, craftSupplies, furnitureCatalog, lookNames, outfitForms } from "../core/catalogues.ts";
import type { FurnitureKind, OutfitId, SupplyId } from "../core/enums.ts";
import type { GameHome } from "../core/records.ts";

export interface ArmourChoice {
  outfit: OutfitId;
  label: string;
}

/** The forms of the base outfit and the base itself, those the user owns; a choice only when more than one. */
export function armourChoices(outfit: OutfitId, owned: readonly OutfitId[]): ArmourChoice[] {
  const base = baseOutfit(outfit);
  const all: ArmourChoice[] = [
    ...(outfitForms[base] ?? []).map((form) => ({ outfit: form, label: lookNames.outfit[form] })),
    { outfit: base, label: base === "monarch" ? "Sobretudo" : "Padrão" },
  ];
  const kept = all.filter((choice) => owned.includes(choice.outfit));
  return kept.length > 1 ? kept : [];
}

/** The armour slot's label: the current choice's, "Padrão" when none matches, "Nenhuma" without choices. */
export function armourLabel(outfit: OutfitId, choices: readonly ArmourChoice[]): string {
  if (choices.length === 0) return "Nenhuma";
  return choices.find((choice) => choice.outfit === outfit)?.label ?? "Padrão";
}

export function armourEmptyText(outfit: OutfitId): string {
  const tail = " O Rei das Sombras vem com a Armadura das Sombras.";
  const base = baseOutfit(outfit);
  return (
    (base === "none"
      ? "Seu gato está sem traje."
      : `${lookNames.outfit[base]} não tem armadura pra trocar.`) + tail
  );
}

const collator = new Intl.Collator("pt-BR");

export interface StoredPiece {
  kind: FurnitureKind;
  name: string;
  count: number;
  title: string;
}

/** Furniture kinds waiting in storage, by name in Portuguese order. */
export function storedFurniture(home: Pick<GameHome, "inventory" | "items">): StoredPiece[] {
  const placed: Partial<Record<FurnitureKind, number>> = {};
  for (const item of home.items) placed[item.kind] = (placed[item.kind] ?? 0) + 1;
  return (Object.keys(home.inventory) as FurnitureKind[])
    .map((kind) => {
      const count = (home.inventory[kind] ?? 0) - (placed[kind] ?? 0);
      const name = furnitureCatalog[kind].name;
      const there = placed[kind] ?? 0;
      const title = `${name}: ${count} guardado${count === 1 ? "" : "s"}${there > 0 ? `, ${there} na cabana` : ""}`;
      return { kind, name, count, title };
    })
    .filter((piece) => piece.count > 0)
    .sort((a, b) => collator.compare(a.name, b.name));
}

export function storedSupplies(
  home: Pick<GameHome, "supplies">,
): { id: SupplyId; name: string; count: number }[] {
  return (Object.keys(home.supplies) as SupplyId[])
    .map((id) => ({ id, name: craftSupplies[id].name, count: home.supplies[id] ?? 0 }))
    .filter((supply) => supply.count > 0);
}
