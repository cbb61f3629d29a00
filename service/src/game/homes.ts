// What the service keeps of each player, and of the public places the staff edited, in SQLite as JSON records.
import type Database from "better-sqlite3";
import { z } from "zod";
import {
  CatLook,
  FurnitureKind,
  LayoutId,
  LootEntry,
  OutfitId,
  RecipeId,
  RoomItem,
  StoryProgress,
  SupplyId,
  ThemeId,
  emptyStory,
} from "./game-schemas.ts";

export const SavedHome = z.object({
  look: CatLook,
  outfits: z.array(OutfitId),
  coins: z.int(),
  items: z.array(RoomItem),
  inventory: z.partialRecord(FurnitureKind, z.int()),
  layout: LayoutId,
  layouts: z.array(LayoutId),
  story: StoryProgress,
  theme: ThemeId,
  themes: z.array(ThemeId),
  builder: z.boolean(),
  settled: z.boolean(),
  kitTaken: z.boolean(),
  visitsOpen: z.boolean(),
  streak: z.int(),
  /** São Paulo date of the last daily prize. */
  lastDaily: z.string().nullable(),
  known: z.array(RecipeId),
  made: z.record(z.string(), z.int()),
  supplies: z.partialRecord(SupplyId, z.int()),
  earnedDate: z.string().nullable(),
  earnedToday: z.int(),
  /** The loot day (changes at 21:00 São Paulo time) the box was last opened for. */
  lootDay: z.string().nullable(),
  loot: z.array(LootEntry),
});
export type SavedHome = z.infer<typeof SavedHome>;

export const STARTING_COINS = 200;

export function newHome(): SavedHome {
  return {
    look: {
      fur: "orange",
      pattern: "tabby",
      eyes: "green",
      hat: "none",
      outfit: "none",
      eyeShape: "round",
      ears: "pointy",
      tail: "plain",
      collar: "none",
    },
    outfits: ["none"],
    coins: STARTING_COINS,
    items: [],
    inventory: {},
    layout: "cozy",
    layouts: ["cozy"],
    story: emptyStory(),
    theme: "cabin",
    themes: ["cabin", "beach", "night", "cave", "forest"],
    builder: false,
    settled: false,
    kitTaken: false,
    visitsOpen: false,
    streak: 0,
    lastDaily: null,
    known: ["toast", "daisy"],
    made: {},
    supplies: {},
    earnedDate: null,
    earnedToday: 0,
    lootDay: null,
    loot: [],
  };
}

export class GameHomes {
  constructor(private readonly db: Database.Database) {}

  has(userId: string): boolean {
    return (
      this.db
        .prepare("SELECT 1 FROM game_homes WHERE user_id = ?")
        .get(userId) !== undefined
    );
  }

  /** The user's record; a user who never played gets a fresh one, kept only once something changes. */
  get(userId: string): SavedHome {
    const data = this.db
      .prepare("SELECT data FROM game_homes WHERE user_id = ?")
      .pluck()
      .get(userId);
    return typeof data === "string"
      ? SavedHome.parse(JSON.parse(data))
      : newHome();
  }

  save(userId: string, home: SavedHome): void {
    this.db
      .prepare(
        "INSERT INTO game_homes (user_id, data) VALUES (?, ?) ON CONFLICT(user_id) DO UPDATE SET data = excluded.data",
      )
      .run(userId, JSON.stringify(home));
  }

  /** Reads, changes and writes one record in a transaction. */
  change<T>(userId: string, apply: (home: SavedHome) => T): T {
    return this.db.transaction(() => {
      const home = this.get(userId);
      const result = apply(home);
      this.save(userId, home);
      return result;
    })();
  }

  placeItems(ownerId: string): RoomItem[] | null {
    const data = this.db
      .prepare("SELECT items FROM game_places WHERE owner_id = ?")
      .pluck()
      .get(ownerId);
    return typeof data === "string"
      ? z.array(RoomItem).parse(JSON.parse(data))
      : null;
  }

  savePlace(ownerId: string, items: RoomItem[]): void {
    this.db
      .prepare(
        "INSERT INTO game_places (owner_id, items) VALUES (?, ?) ON CONFLICT(owner_id) DO UPDATE SET items = excluded.items",
      )
      .run(ownerId, JSON.stringify(items));
  }

  resetPlace(ownerId: string): void {
    this.db.prepare("DELETE FROM game_places WHERE owner_id = ?").run(ownerId);
  }
}
