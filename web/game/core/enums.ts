// The game's closed value sets, in catalogue order. Kept apart from the text catalogues so that the frame schemas
// can load with the session while everything else waits for the game's own chunk.
import { z } from "zod";

export const FurnitureKind = z.enum([
  "sofa",
  "armchair",
  "cushion",
  "bed",
  "table",
  "plant",
  "lamp",
  "bookshelf",
  "scratcher",
  "tv",
  "rug",
  "stove",
  "pot",
  "garden",
  "fireplace",
  "piano",
  "throne",
  "tree",
  "gift",
  "snowman",
  "rugblue",
  "grass",
  "deck",
  "cattree",
  "basket",
  "bowls",
  "beanbag",
  "aquarium",
  "pool",
  "sunbed",
  "palm",
  "fountain",
  "bench",
  "ocarina",
  "bongo",
  "guitar",
  "rugdark",
  "pedestal",
  "brazier",
  "candelabra",
  "crystal",
  "banner",
  "gargoyle",
  "chest",
  "portal",
  "pine",
  "boulder",
  "bush",
  "stump",
  "watcher",
  "notestone",
  "stonegate",
  "trailhead",
  "cabinboard",
  "shopstall",
  "signpost",
  "npcbuilder",
  "npcseller",
  "npcguide",
  "darkthrone",
]);
export type FurnitureKind = z.infer<typeof FurnitureKind>;

export const LayoutId = z.enum(["cozy", "long", "big", "hall"]);
export type LayoutId = z.infer<typeof LayoutId>;

export const ThemeId = z.enum(["cabin", "beach", "night", "cave", "forest", "plaza"]);
export type ThemeId = z.infer<typeof ThemeId>;

export const RecipeId = z.enum([
  "toast",
  "soup",
  "fishpie",
  "lasagna",
  "feast",
  "daisy",
  "catnip",
  "tomato",
  "moonflower",
]);
export type RecipeId = z.infer<typeof RecipeId>;

export const SupplyId = z.enum(["fertilizer"]);
export type SupplyId = z.infer<typeof SupplyId>;

export const ActKind = z.enum(["plant", "water", "feed", "harvest", "cook", "serve"]);
export type ActKind = z.infer<typeof ActKind>;

export const InstrumentId = z.enum(["keys", "ocarina", "bongo", "guitar"]);
export type InstrumentId = z.infer<typeof InstrumentId>;

export const MonsterKind = z.enum(["zombie", "slime", "skeleton"]);
export type MonsterKind = z.infer<typeof MonsterKind>;

export const OutfitId = z.enum([
  "none",
  "shadow",
  "bat",
  "gerald",
  "monarch",
  "umbra",
  "fireTunic",
  "forestTunic",
  "waterTunic",
]);
export type OutfitId = z.infer<typeof OutfitId>;

export const PowerId = z.enum(["wave", "summon", "shadows", "slash", "shield"]);
export type PowerId = z.infer<typeof PowerId>;

export const Rarity = z.enum(["common", "uncommon", "rare", "legendary"]);
export type Rarity = z.infer<typeof Rarity>;

export const Weather = z.enum(["clear", "fog", "rain", "thunder"]);
export type Weather = z.infer<typeof Weather>;

export const PartyNoticeCode = z.enum(["away", "busy", "full", "declined", "expired", "removed", "invited"]);
export type PartyNoticeCode = z.infer<typeof PartyNoticeCode>;

export const LootKind = z.enum(["coins", "supply", "furniture"]);
export type LootKind = z.infer<typeof LootKind>;

/** Where a seat faces, indexed by the piece's rotation 0..3. */
export const SeatFacing = z.enum(["sw", "se", "ne", "nw"]);
export type SeatFacing = z.infer<typeof SeatFacing>;

// The value sets of a cat's look.
export const Fur = z.enum(["orange", "black", "white", "gray", "brown", "cream", "pink", "blue"]);
export type Fur = z.infer<typeof Fur>;
export const FurPattern = z.enum(["solid", "tabby", "tuxedo", "patches", "siamese"]);
export type FurPattern = z.infer<typeof FurPattern>;
export const EyeColour = z.enum(["green", "yellow", "blue", "brown", "purple", "orange"]);
export type EyeColour = z.infer<typeof EyeColour>;
export const Hat = z.enum(["none", "santa", "beanie", "crown", "bow"]);
export type Hat = z.infer<typeof Hat>;
export const EyeShape = z.enum(["round", "sleepy", "wide", "sharp"]);
export type EyeShape = z.infer<typeof EyeShape>;
export const Ears = z.enum(["pointy", "folded", "tufted"]);
export type Ears = z.infer<typeof Ears>;
export const Tail = z.enum(["plain", "fluffy", "short"]);
export type Tail = z.infer<typeof Tail>;
export const Collar = z.enum(["none", "red", "blue", "bell"]);
export type Collar = z.infer<typeof Collar>;
