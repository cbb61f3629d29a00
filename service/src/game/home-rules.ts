// The service's own rules behind the /game endpoints: prices from its catalogue, the daily prize's streak, the
// loot box, crafting and the cabin's arrangement. Refusals are HttpErrors with a message the user reads.
import { HttpError } from "../http/errors.ts";
import {
  baseOutfit,
  cabinLayouts,
  craftEndsAt,
  craftRecipes,
  craftSupplies,
  DAILY_BASE,
  DAILY_CYCLE,
  dailyCoinsFor,
  EARNED_PER_DAY_MAX,
  furnitureCatalog,
  OutfitId,
  RecipeId,
  saoPauloClock,
  starterKit,
  streakDay,
  validateRoomItems,
  type CatLook,
  type FurnitureKind,
  type GameHome,
  type LayoutId,
  type LootEntry,
  type RoomItem,
  type ThemeId,
} from "./game-schemas.ts";
import type { SavedHome } from "./homes.ts";

const DAY_MS = 86_400_000;
const LOOT_HOUR = 21;
/** The surprise piece of the tenth day of the daily cycle. */
export const DAILY_PRIZE: FurnitureKind = "cattree";
/** The season the service announces; none in this stand-in. */
export const SEASON: string | null = null;

const refuse = (message: string, code = "refused") =>
  new HttpError(409, code, message);

export const today = (now: number): string => saoPauloClock(now).date;
const yesterday = (now: number): string => saoPauloClock(now - DAY_MS).date;
/** The box rerolls at 21:00 in São Paulo: the loot day is the date of the moment 21 hours earlier. */
export const lootDay = (now: number): string =>
  saoPauloClock(now - LOOT_HOUR * 3_600_000).date;

function nextStreak(home: SavedHome, now: number): number {
  return home.lastDaily === yesterday(now) ? home.streak + 1 : 1;
}

/** The home as the client reads it, at this moment. */
export function homeAnswer(home: SavedHome, now: number): GameHome {
  const dailyReady = home.lastDaily !== today(now);
  // While ready, the streak answered is the one the prize being collected continues: after a missed day that is
  // none, so the client's day (streak + 1) is the day 1 whose coins it pays.
  const streak = dailyReady ? nextStreak(home, now) : home.streak;
  const lootReady = home.lootDay !== lootDay(now);
  return {
    look: home.look,
    outfits: home.outfits,
    coins: home.coins,
    items: home.items,
    inventory: home.inventory,
    layout: home.layout,
    layouts: home.layouts,
    story: home.story,
    theme: home.theme,
    themes: home.themes,
    builder: home.builder,
    settled: home.settled,
    kitTaken: home.kitTaken,
    visitsOpen: home.visitsOpen,
    dailyReady,
    dailyCoins: dailyCoinsFor(DAILY_BASE, streak),
    streak: dailyReady ? streak - 1 : streak,
    ...(streakDay(streak) === DAILY_CYCLE ? { dailyPrize: DAILY_PRIZE } : {}),
    known: home.known,
    made: home.made,
    supplies: home.supplies,
    earnedToday: home.earnedDate === today(now) ? home.earnedToday : 0,
    lootReady,
    loot: lootReady ? [] : home.loot,
    season: SEASON,
  };
}

function pay(home: SavedHome, price: number): void {
  if (home.coins < price)
    throw refuse("Moedas insuficientes.", "not_enough_coins");
  home.coins -= price;
}

const addPiece = (home: SavedHome, kind: FurnitureKind, count = 1) => {
  home.inventory[kind] = (home.inventory[kind] ?? 0) + count;
};

/** No shop, quest, loot or prize gives an outfit: the ones not in a player's record are the team's, and staff own them all. */
export function ownedOutfits(home: SavedHome, staff: boolean): OutfitId[] {
  return staff ? [...OutfitId.options] : home.outfits;
}

export function setLook(
  home: SavedHome,
  look: CatLook,
  owned: readonly OutfitId[],
): void {
  if (!owned.includes(baseOutfit(look.outfit)))
    throw refuse("Você não tem esse traje.", "not_owned");
  home.look = look;
}

/** Bought at the catalogue's price; whatever price the client named is not used. */
export function buy(home: SavedHome, kind: FurnitureKind): void {
  const spec = furnitureCatalog[kind];
  if (
    spec.price <= 0 ||
    spec.scenery ||
    spec.preview ||
    (spec.season && spec.season !== SEASON)
  )
    throw refuse("Esse móvel não está à venda.", "not_for_sale");
  pay(home, spec.price);
  addPiece(home, kind);
}

export function collectDaily(home: SavedHome, now: number): void {
  if (home.lastDaily === today(now))
    throw refuse("O presente de hoje já foi pego.", "daily_taken");
  home.streak = nextStreak(home, now);
  home.lastDaily = today(now);
  home.coins += dailyCoinsFor(DAILY_BASE, home.streak);
  if (streakDay(home.streak) === DAILY_CYCLE) addPiece(home, DAILY_PRIZE);
}

/** Coins always, fertilizer often, a common piece now and then. */
export function openLoot(
  home: SavedHome,
  now: number,
  random: () => number,
): void {
  if (home.lootDay === lootDay(now))
    throw refuse("A caixa já foi aberta. Volta às 21h.", "loot_taken");
  const loot: LootEntry[] = [];
  const coins = 20 + Math.floor(random() * 41);
  home.coins += coins;
  loot.push({ kind: "coins", label: `+${coins} moedas`, amount: coins });
  if (random() < 0.6) {
    const amount = 1 + Math.floor(random() * 2);
    home.supplies.fertilizer = (home.supplies.fertilizer ?? 0) + amount;
    loot.push({
      kind: "supply",
      id: "fertilizer",
      label: `${amount}× ${craftSupplies.fertilizer.name}`,
      amount,
    });
  }
  if (random() < 0.2) {
    const commons = (Object.keys(furnitureCatalog) as FurnitureKind[]).filter(
      (kind) => {
        const spec = furnitureCatalog[kind];
        return (
          spec.rarity === "common" &&
          spec.price > 0 &&
          !spec.scenery &&
          !spec.preview &&
          !spec.season
        );
      },
    );
    const kind = commons[Math.floor(random() * commons.length)]!;
    addPiece(home, kind);
    loot.push({
      kind: "furniture",
      id: kind,
      label: furnitureCatalog[kind].name,
      amount: 1,
    });
  }
  home.lootDay = lootDay(now);
  home.loot = loot;
}

export function buyLayout(home: SavedHome, layout: LayoutId): void {
  if (home.layouts.includes(layout))
    throw refuse("Você já tem essa planta.", "owned");
  pay(home, cabinLayouts[layout].price);
  home.layouts.push(layout);
}

/** Pieces that no longer fit the new layout go back to storage. */
export function useLayout(home: SavedHome, layout: LayoutId): void {
  if (!home.layouts.includes(layout))
    throw refuse("Você não tem essa planta.", "not_owned");
  const kept: RoomItem[] = [];
  for (const item of home.items) {
    if (validateRoomItems([...kept, item], home.inventory, layout) === null)
      kept.push(item);
  }
  home.layout = layout;
  home.items = kept;
}

export function useTheme(home: SavedHome, theme: ThemeId): void {
  if (!home.themes.includes(theme))
    throw refuse("Esse visual não está liberado.", "not_owned");
  home.theme = theme;
}

export function settle(home: SavedHome, theme: ThemeId): void {
  if (home.settled) throw refuse("Sua cabana já tem um visual.", "settled");
  useTheme(home, theme);
  home.settled = true;
}

export function takeKit(home: SavedHome, kind: FurnitureKind): void {
  if (home.kitTaken)
    throw refuse("O presente de boas-vindas já foi pego.", "kit_taken");
  if (!starterKit.includes(kind))
    throw refuse("Esse móvel não faz parte do presente.", "not_in_kit");
  addPiece(home, kind);
  home.kitTaken = true;
}

function ownPiece(home: SavedHome, itemId: string): RoomItem {
  const item = home.items.find((piece) => piece.id === itemId);
  if (!item)
    throw new HttpError(404, "not_found", "Esse móvel não está na sua cabana.");
  return item;
}

export function startCraft(
  home: SavedHome,
  itemId: string,
  craft: RecipeId,
  now: number,
): RoomItem {
  const item = ownPiece(home, itemId);
  const station = furnitureCatalog[item.kind].station;
  if (!station || craftRecipes[craft].station !== station)
    throw refuse("Essa receita não é desse móvel.", "wrong_station");
  if (!home.known.includes(craft))
    throw refuse("Você ainda não conhece essa receita.", "not_known");
  if (item.job) throw refuse("Já tem alguma coisa aqui.", "busy");
  item.job = { craft, start: now, boost: 0 };
  return item;
}

export function buySupply(home: SavedHome): void {
  pay(home, craftSupplies.fertilizer.price);
  home.supplies.fertilizer = (home.supplies.fertilizer ?? 0) + 1;
}

const duration = (craft: RecipeId) => craftRecipes[craft].minutes * 60_000;

/** Fertilizer takes a quarter off a growing job. */
export function fertilize(home: SavedHome, itemId: string): RoomItem {
  const item = ownPiece(home, itemId);
  if (furnitureCatalog[item.kind].station !== "pot" || !item.job)
    throw refuse("Não tem nada crescendo aqui.", "no_job");
  if (item.job.fed) throw refuse("Esse vaso já foi adubado.", "fed");
  if ((home.supplies.fertilizer ?? 0) < 1)
    throw refuse("Você não tem adubo.", "no_supply");
  home.supplies.fertilizer = (home.supplies.fertilizer ?? 0) - 1;
  item.job = {
    ...item.job,
    fed: true,
    boost: item.job.boost + Math.round(duration(item.job.craft) / 4),
  };
  return item;
}

/** A finished job gives its coins; the first of each recipe teaches the next one of its station. */
export function collectCraft(
  home: SavedHome,
  itemId: string,
  now: number,
): { coins: number; learned: RecipeId | null; item: RoomItem } {
  const item = ownPiece(home, itemId);
  const job = item.job;
  if (!job) throw refuse("Não tem nada pra pegar aqui.", "no_job");
  if (craftEndsAt(job) > now)
    throw refuse("Ainda não ficou pronto.", "not_ready");
  const recipe = craftRecipes[job.craft];
  delete item.job;
  home.coins += recipe.coins;
  const made = (home.made[job.craft] ?? 0) + 1;
  home.made[job.craft] = made;
  let learned: RecipeId | null = null;
  if (made === 1) {
    learned =
      RecipeId.options.find(
        (id) =>
          craftRecipes[id].station === recipe.station &&
          !home.known.includes(id),
      ) ?? null;
    if (learned) home.known.push(learned);
  }
  return { coins: recipe.coins, learned, item };
}

/** Watering takes a tenth off a growing job, once a São Paulo day. */
export function water(home: SavedHome, itemId: string, now: number): RoomItem {
  const item = home.items.find((piece) => piece.id === itemId);
  if (!item || furnitureCatalog[item.kind].station !== "pot" || !item.job)
    throw refuse("Não tem nada crescendo aqui.", "no_job");
  if (item.job.watered === today(now))
    throw refuse("Esse vaso já foi regado hoje.", "watered");
  item.job = {
    ...item.job,
    watered: today(now),
    boost: item.job.boost + Math.round(duration(item.job.craft) / 10),
  };
  return item;
}

/** A new arrangement of the own cabin; jobs stay with their pieces and never come from the client. */
export function arrangeRoom(home: SavedHome, items: RoomItem[]): void {
  const jobs = new Map(home.items.map((item) => [item.id, item.job]));
  const arranged = items.map(({ job: _sent, ...item }) => {
    const job = jobs.get(item.id);
    return job ? { ...item, job } : item;
  });
  const refusal = validateRoomItems(arranged, home.inventory, home.layout);
  if (refusal)
    throw new HttpError(400, "invalid_room", roomRefusalText[refusal]);
  home.items = arranged;
}

export const roomRefusalText: Record<
  NonNullable<ReturnType<typeof validateRoomItems>>,
  string
> = {
  "too many items": "Cabem no máximo 240 móveis.",
  "duplicate item id": "Dois móveis com o mesmo id.",
  "item outside the room": "Tem móvel fora da cabana.",
  "scenery is not furniture": "Isso não é um móvel.",
  "two items on the same tile": "Dois móveis no mesmo lugar.",
  "item blocks the door": "Tem móvel bloqueando a porta.",
  "item not owned": "Você não tem todos esses móveis.",
};

/** Coins earned by time in a room, up to the day's limit; the new balance and the day's total. */
export function earn(
  home: SavedHome,
  coins: number,
  now: number,
): { coins: number; earnedToday: number } | null {
  const day = today(now);
  const before = home.earnedDate === day ? home.earnedToday : 0;
  const gain = Math.min(coins, EARNED_PER_DAY_MAX - before);
  if (gain <= 0) return null;
  home.coins += gain;
  home.earnedDate = day;
  home.earnedToday = before + gain;
  return { coins: home.coins, earnedToday: home.earnedToday };
}
