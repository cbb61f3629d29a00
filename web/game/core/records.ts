// The game's records as client and service exchange them, with the schemas that check them on arrival. Like the
// records of web/core, unknown keys are dropped and the stated defaults filled. Only the value sets are imported
// here, so the frame schemas built on these records stay small.
import { z } from "zod";
import { text } from "../../core/text-length.ts";
import {
  Collar,
  Ears,
  EyeColour,
  EyeShape,
  Fur,
  FurnitureKind,
  FurPattern,
  Hat,
  InstrumentId,
  LayoutId,
  LootKind,
  MonsterKind,
  OutfitId,
  RecipeId,
  SupplyId,
  Tail,
  ThemeId,
} from "./enums.ts";

/** Milliseconds since the Unix epoch. */
const time = z.int();
const count = z.int().min(0);
const colour = z.string().regex(/^#[0-9a-fA-F]{6}$/);

// Fixed limits that both ends enforce.
export const SPEECH_MAX = 120;
export const PIECE_ID_MAX = 24;
export const ROOM_ITEMS_MAX = 240;
export const DAILY_BASE = 50;
export const DAILY_CYCLE = 10;
export const EARNED_PER_DAY_MAX = 120;
export const PARTY_MAX = 5;
export const NOTE_BUCKET = 16;
export const NOTES_PER_SECOND = 10;
export const CARRIED_PREFIX = "carried:";
export const ARENA_MONSTERS_MAX = 24;
export const HORDE_SIZE = 8;
export const HITS_PER_REPORT_MAX = 24;
export const HIT_DAMAGE_MAX = 20;
export const PLAYER_LIFE = 100;
export const MONSTER_ID_MAX = 16;
/** Room coordinates a cat can report: one tile beyond the largest land on either side. */
export const ROOM_COORD_MIN = -1;
export const ROOM_COORD_MAX = 64;
/** The side of the largest land. */
export const LAND_MAX = 64;

export const CatLook = z.object({
  fur: Fur,
  pattern: FurPattern,
  eyes: EyeColour,
  hat: Hat,
  outfit: OutfitId.default("none"),
  eyeShape: EyeShape.default("round"),
  ears: Ears.default("pointy"),
  tail: Tail.default("plain"),
  collar: Collar.default("none"),
  furColor: colour.optional(),
  eyeColor: colour.optional(),
  style: text(0, 16).optional(),
});
export type CatLook = z.infer<typeof CatLook>;

export const CraftJob = z.object({
  craft: RecipeId,
  start: time,
  boost: z.int().default(0),
  watered: z.string().optional(),
  fed: z.boolean().optional(),
});
export type CraftJob = z.infer<typeof CraftJob>;

export const PieceId = text(1, PIECE_ID_MAX);

export const RoomItem = z.object({
  id: PieceId,
  kind: FurnitureKind,
  x: z.int(),
  y: z.int(),
  rot: z.int().min(0).max(3),
  job: CraftJob.optional(),
});
export type RoomItem = z.infer<typeof RoomItem>;

export const emptyStory = (): StoryProgress => ({ done: [], step: 0, marks: [] });

export const StoryProgress = z.object({
  done: z.array(z.string()).default(() => []),
  step: count.default(0),
  marks: z.array(z.string()).default(() => []),
});
export type StoryProgress = z.infer<typeof StoryProgress>;

export const LootEntry = z.object({
  kind: LootKind,
  id: z.string().optional(),
  label: z.string(),
  amount: z.int().optional(),
});
export type LootEntry = z.infer<typeof LootEntry>;

export const GameHome = z.object({
  look: CatLook,
  outfits: z.array(OutfitId).default((): OutfitId[] => ["none"]),
  coins: z.int(),
  items: z.array(RoomItem),
  inventory: z.partialRecord(FurnitureKind, count),
  layout: LayoutId,
  layouts: z.array(LayoutId),
  story: StoryProgress.default(emptyStory),
  theme: ThemeId.default("cabin"),
  themes: z.array(ThemeId).default((): ThemeId[] => ["cabin"]),
  builder: z.boolean().default(false),
  settled: z.boolean().default(true),
  kitTaken: z.boolean().default(true),
  visitsOpen: z.boolean().default(false),
  dailyReady: z.boolean(),
  dailyCoins: z.int(),
  streak: z.int(),
  dailyPrize: FurnitureKind.optional(),
  known: z.array(RecipeId),
  made: z.record(z.string(), z.int()),
  supplies: z.partialRecord(SupplyId, z.int()),
  earnedToday: z.int(),
  lootReady: z.boolean(),
  loot: z.array(LootEntry).default(() => []),
  season: z.string().nullable(),
});
export type GameHome = z.infer<typeof GameHome>;

export const CraftCollectResult = z.object({
  home: z.lazy(() => GameHome),
  coins: z.int(),
  learned: RecipeId.nullable(),
});
export type CraftCollectResult = z.infer<typeof CraftCollectResult>;

export const CabinEntry = z.object({
  userId: z.string(),
  name: z.string(),
  image: z.string().nullish(),
  online: z.boolean(),
  headcount: count,
  friend: z.boolean(),
  layout: LayoutId,
  items: z.array(RoomItem),
  theme: ThemeId.default("cabin"),
});
export type CabinEntry = z.infer<typeof CabinEntry>;

export const PlaceHeadcount = z.object({ id: z.string(), headcount: count });
export type PlaceHeadcount = z.infer<typeof PlaceHeadcount>;

export const RoomsAnswer = z.object({
  rooms: z.array(CabinEntry),
  places: z.array(PlaceHeadcount).default(() => []),
});
export type RoomsAnswer = z.infer<typeof RoomsAnswer>;

/** A coordinate in a room; fractions occur while a cat walks or glides. */
export const RoomCoord = z.number().min(ROOM_COORD_MIN).max(ROOM_COORD_MAX);

export const Occupant = z.object({
  userId: z.string(),
  name: z.string(),
  x: RoomCoord,
  y: RoomCoord,
  look: CatLook,
});
export type Occupant = z.infer<typeof Occupant>;

export const UserRef = z.object({ userId: z.string(), name: z.string() });
export type UserRef = z.infer<typeof UserRef>;

export const PartyMember = z.object({
  userId: z.string(),
  name: z.string(),
  look: CatLook,
  leader: z.boolean(),
  room: z.object({ ownerId: z.string(), ownerName: z.string() }).nullable(),
});
export type PartyMember = z.infer<typeof PartyMember>;

export const Party = z.object({
  id: z.string(),
  members: z.array(PartyMember),
  pending: z.array(UserRef),
});
export type Party = z.infer<typeof Party>;

export const PartyInvite = z.object({ partyId: z.string(), from: UserRef, members: z.int() });
export type PartyInvite = z.infer<typeof PartyInvite>;

const arenaCoord = z.number().min(0).max(63);

export const ArenaBoss = z.object({
  id: text(0, MONSTER_ID_MAX),
  x: arenaCoord,
  y: arenaCoord,
  seed: z.int(),
  age: z.number().min(0),
  life: count,
});
export type ArenaBoss = z.infer<typeof ArenaBoss>;

export const ArenaMonster = ArenaBoss.extend({ kind: MonsterKind });
export type ArenaMonster = z.infer<typeof ArenaMonster>;

/** The piece id under which an instrument the story gave is played. */
export const carriedPieceId = (instrument: InstrumentId): string => CARRIED_PREFIX + instrument;
