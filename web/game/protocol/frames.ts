// The game's gateway frames, both ways. They join the gateway's catalogues only when the game's chunk loads (and
// when the local service starts), so the session's own bundle carries none of them.
import { z } from "zod";
import { clientMessages, frame, serverMessages, type FrameCatalogue } from "../../core/gateway-messages.ts";
import { text, trimmedText } from "../../core/text-length.ts";
import {
  ActKind,
  InstrumentId,
  LayoutId,
  MonsterKind,
  PartyNoticeCode,
  PowerId,
  ThemeId,
  Weather,
} from "../core/enums.ts";
import {
  ArenaBoss,
  ArenaMonster,
  CatLook,
  HIT_DAMAGE_MAX,
  HITS_PER_REPORT_MAX,
  LAND_MAX,
  MONSTER_ID_MAX,
  Occupant,
  Party,
  PIECE_ID_MAX,
  RoomCoord,
  RoomItem,
  SPEECH_MAX,
  StoryProgress,
  UserRef,
} from "../core/records.ts";

/** The largest strike seed: a positive 32-bit integer. */
export const SEED_MAX = 2_147_483_647;
/** The highest note index any instrument plays. */
export const NOTE_MAX = 63;

// A payload declared {} may be left out.
const empty = z.object({}).default(() => ({}));
const id = text(1, 64);
const pieceRef = text(1, PIECE_ID_MAX);
const count = z.int().min(0);

export const SpawnKind = z.enum([...MonsterKind.options, "horde", "boss"]);
export type SpawnKind = z.infer<typeof SpawnKind>;

export const gameClientFrames = [
  frame("dravon:enter", z.object({ ownerId: id })),
  frame("dravon:leave", empty),
  frame(
    "dravon:move",
    z.object({ x: RoomCoord, y: RoomCoord, warp: z.boolean().optional(), door: z.boolean().optional() }),
  ),
  frame("dravon:say", z.object({ text: trimmedText(1, SPEECH_MAX) })),
  frame("dravon:play", z.object({ itemId: pieceRef, note: z.int().min(0).max(NOTE_MAX) })),
  frame(
    "dravon:strike",
    z.object({ power: PowerId.optional(), seed: z.int().min(0).max(SEED_MAX).optional() }),
  ),
  frame("dravon:light", z.object({ itemId: pieceRef })),
  frame("arena:spawn", z.object({ kind: SpawnKind })),
  frame("arena:clear", empty),
  frame(
    "arena:hit",
    z.object({
      hits: z
        .array(z.object({ id: text(1, MONSTER_ID_MAX), damage: z.int().min(1).max(HIT_DAMAGE_MAX) }))
        .min(1)
        .max(HITS_PER_REPORT_MAX),
    }),
  ),
  frame("arena:advance", empty),
  frame("party:invite", z.object({ userId: id })),
  frame("party:answer", z.object({ partyId: id, accept: z.boolean() })),
  frame("party:leave", empty),
  frame("party:kick", z.object({ userId: id })),
  frame("party:lead", z.object({ userId: id })),
  frame("party:call", empty),
  frame("story:at", z.object({ itemId: pieceRef })),
] as const;

export const RoomState = z.object({
  ownerId: z.string(),
  ownerName: z.string(),
  layout: LayoutId,
  theme: ThemeId.default("cabin"),
  items: z.array(RoomItem),
  occupants: z.array(Occupant),
  litOff: z.array(z.string()).default(() => []),
  land: z.int().min(0).max(LAND_MAX).default(0),
});
export type RoomState = z.infer<typeof RoomState>;

export const ArenaState = z.object({
  ownerId: z.string(),
  monsters: z.array(ArenaMonster),
  boss: ArenaBoss.nullable().default(null),
  stage: count.default(0),
  cleared: z.boolean().default(false),
});
export type ArenaState = z.infer<typeof ArenaState>;

export const ArenaHurt = z.object({
  ownerId: z.string(),
  by: z.string(),
  hits: z.array(z.object({ id: z.string(), damage: z.int(), life: count })),
});
export type ArenaHurt = z.infer<typeof ArenaHurt>;

export const StoryState = z.object({
  story: StoryProgress,
  finished: z.string().optional(),
  coins: z.int().optional(),
  balance: z.int().optional(),
});
export type StoryState = z.infer<typeof StoryState>;

const inRoom = { ownerId: z.string() };
const byCat = { ownerId: z.string(), userId: z.string() };

/** The room and arena frames, for the screen's room listener. */
export const roomServerFrames = [
  frame("dravon:state", RoomState),
  frame("dravon:joined", z.object({ ...inRoom, occupant: Occupant })),
  frame("dravon:left", z.object(byCat)),
  frame(
    "dravon:moved",
    z.object({
      ...byCat,
      x: RoomCoord,
      y: RoomCoord,
      warp: z.boolean().optional(),
      door: z.boolean().optional(),
    }),
  ),
  frame("dravon:said", z.object({ ...byCat, text: z.string() })),
  frame("dravon:lit", z.object({ ...inRoom, itemId: z.string(), on: z.boolean() })),
  frame("dravon:struck", z.object({ ...byCat, power: PowerId.optional(), seed: z.int().optional() })),
  frame("dravon:weather", z.object({ type: Weather })),
  frame("dravon:played", z.object({ ...byCat, itemId: z.string(), instrument: InstrumentId, note: z.int() })),
  frame("dravon:look", z.object({ ...byCat, look: CatLook })),
  frame("dravon:acted", z.object({ ...byCat, itemId: z.string(), act: ActKind, x: z.int(), y: z.int() })),
  frame("dravon:earned", z.object({ ...byCat, coins: z.int(), earnedToday: z.int() })),
  frame("dravon:items", z.object({ ...inRoom, items: z.array(RoomItem) })),
  frame("arena:state", ArenaState),
  frame("arena:hurt", ArenaHurt),
] as const;

/** The party and story frames, for the screen's party listener. */
export const partyServerFrames = [
  frame("party:state", z.object({ party: Party.nullable() })),
  frame("party:invited", z.object({ partyId: z.string(), from: UserRef, members: z.int() })),
  frame("party:called", z.object({ by: z.string(), ownerId: z.string(), ownerName: z.string() })),
  frame("party:notice", z.object({ code: PartyNoticeCode, name: z.string().optional() })),
  frame("story:state", StoryState),
] as const;

export const gameServerFrames = [...roomServerFrames, ...partyServerFrames] as const;

export type GameClientFrame = z.input<(typeof gameClientFrames)[number]>;
export type GameServerFrame = z.infer<(typeof gameServerFrames)[number]>;
export type GameServerType = GameServerFrame["t"];
export type GameRoomFrame = z.infer<(typeof roomServerFrames)[number]>;
export type GamePartyFrame = z.infer<(typeof partyServerFrames)[number]>;
export type GamePayload<T extends GameServerType> = Extract<GameServerFrame, { t: T }>["d"];

type PayloadsOf<F extends { t: string; d?: unknown }> = { [K in F as K["t"]]: K["d"] };
type GameClientPayloads = PayloadsOf<GameClientFrame>;
type GameServerPayloads = PayloadsOf<GameServerFrame>;

declare module "../../core/gateway-messages.ts" {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- the game's frames, merged in
  interface ExtraClientPayloads extends GameClientPayloads {}
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- the game's frames, merged in
  interface ExtraServerPayloads extends GameServerPayloads {}
  interface ExtraFamilyFrames {
    dravon: GameRoomFrame;
    party: GamePartyFrame;
  }
}

type CatalogueSchema = z.ZodObject<{ t: z.ZodLiteral<string>; d: z.ZodType }>;

const missingFrom = (catalogue: FrameCatalogue, schemas: readonly CatalogueSchema[]) =>
  schemas.filter((schema) => !catalogue.has(schema.shape.t.value));

/** Adds the game's frames to the gateway's catalogues, each server frame with its listener; a second call changes
 * nothing. */
export function registerGameFrames(): void {
  clientMessages.add(...missingFrom(clientMessages, gameClientFrames));
  serverMessages.addFamily("dravon", ...missingFrom(serverMessages, roomServerFrames));
  serverMessages.addFamily("party", ...missingFrom(serverMessages, partyServerFrames));
}
