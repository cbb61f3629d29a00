// The 21:00 loot box in the game screen's top row: its button while it is ready, else what it rolled today.
import { Package, PackageOpen } from "lucide-react";
import type { GameHome } from "../core/records.ts";
import { Pill } from "../ui/Pill.tsx";

export function LootPill({ home, onOpen }: { home: Pick<GameHome, "lootReady" | "loot">; onOpen(): void }) {
  if (home.lootReady)
    return (
      <button
        type="button"
        className="m2-press rounded-full"
        title="A caixa das 21h: rola de novo todo dia, com moedas, suprimentos e às vezes um móvel"
        onClick={onOpen}
      >
        <Pill>
          <PackageOpen size={14} aria-hidden />
          <span>Abrir a caixa das 21h</span>
        </Pill>
      </button>
    );
  if (home.loot.length === 0) return null;
  return (
    <Pill title="O que a caixa das 21h rolou hoje. A próxima vira às 21h.">
      <Package size={14} aria-hidden />
      <span>{home.loot.map((entry) => entry.label).join(" · ")}</span>
    </Pill>
  );
}
