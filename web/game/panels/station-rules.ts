// The menu of a stove or a pot: the job it holds and what the user may do with it, by who is looking.
import { craftRecipes, craftSupplies, furnitureCatalog, type Station } from "../core/catalogues.ts";
import type { RecipeId, Rarity } from "../core/enums.ts";
import type { GameHome, RoomItem } from "../core/records.ts";
import { craftEndsAt, craftProgress, formatCraftTime } from "../core/rules.ts";

export type StationAction =
  | { kind: "start"; recipe: RecipeId }
  | { kind: "water" }
  | { kind: "fertilize" }
  | { kind: "buySupply" }
  | { kind: "collect" };

export interface StationEntry {
  label: string;
  detail?: string;
  rarity?: Rarity;
  /** Why it cannot run now. */
  blocked?: string;
  action: StationAction;
  /** The menu stays open after it ran. */
  staysOpen?: boolean;
}

export interface StationView {
  station: Station;
  job: { name: string; rarity: Rarity; progress: number; status: string } | null;
  entries: StationEntry[];
  texts: string[];
}

export function stationView(
  item: RoomItem,
  home: Pick<GameHome, "known" | "supplies" | "coins"> | null,
  mine: boolean,
  now: number,
  today: string,
): StationView {
  const station = furnitureCatalog[item.kind].station ?? "stove";
  const pot = station === "pot";
  const entries: StationEntry[] = [];
  const texts: string[] = [];
  const job = item.job;
  if (!job) {
    if (!mine) {
      texts.push(pot ? "Nada plantado aqui." : "Nada no fogo agora.");
      return { station, job: null, entries, texts };
    }
    const recipes = (Object.keys(craftRecipes) as RecipeId[]).filter(
      (id) => craftRecipes[id].station === station,
    );
    const known = recipes.filter((id) => home?.known.includes(id));
    for (const recipe of known) {
      const spec = craftRecipes[recipe];
      entries.push({
        label: `${pot ? "Plantar" : "Fazer"} ${spec.name}`,
        rarity: spec.rarity,
        detail: `${formatCraftTime(spec.minutes * 60_000)} · ${spec.coins} moedas`,
        action: { kind: "start", recipe },
      });
    }
    const unknown = recipes.length - known.length;
    if (unknown > 0) {
      const noun = pot ? (unknown === 1 ? "semente" : "sementes") : unknown === 1 ? "receita" : "receitas";
      texts.push(`${unknown} ${noun} por descobrir`);
    }
    return { station, job: null, entries, texts };
  }
  const spec = craftRecipes[job.craft];
  const progress = craftProgress(job, now);
  const ready = progress >= 1;
  const status = ready
    ? pot
      ? "pronta pra colher!"
      : "ficou pronto!"
    : `faltam ${formatCraftTime(craftEndsAt(job) - now)}`;
  if (pot && !ready) {
    entries.push({
      label: "Regar",
      detail: "cresce mais rápido",
      blocked: job.watered === today ? "já foi regada hoje" : undefined,
      action: { kind: "water" },
    });
    if (mine && !job.fed) {
      const fertilizer = home?.supplies.fertilizer ?? 0;
      const price = craftSupplies.fertilizer.price;
      entries.push(
        fertilizer > 0
          ? { label: "Adubar", detail: `você tem ${fertilizer}`, action: { kind: "fertilize" } }
          : {
              label: "Comprar adubo",
              detail: `${price} moedas`,
              blocked: (home?.coins ?? 0) < price ? "moedas insuficientes" : undefined,
              action: { kind: "buySupply" },
              staysOpen: true,
            },
      );
    }
  }
  if (ready && mine)
    entries.push({
      label: pot ? "Colher" : "Pegar o prato",
      detail: `+${spec.coins} moedas`,
      action: { kind: "collect" },
    });
  if (!ready && !pot) texts.push("No fogo. É só esperar.");
  if (ready && !mine) texts.push("Esperando o dono vir pegar.");
  return { station, job: { name: spec.name, rarity: spec.rarity, progress, status }, entries, texts };
}
