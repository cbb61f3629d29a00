// The shapes of a room's fight state: foes, cats, powers in flight, the boss's turns and the events the state
// tells whatever draws it.
import type { BeamState, BossBeat, BossSpecial, MinionUnit, Point, PulseState, SummonKind } from "./arena.ts";
import type { LayoutId, MonsterKind, OutfitId, PowerId, SeatFacing } from "./enums.ts";
import type { PowerBook, Swing } from "./power-book.ts";

export interface Foe {
  id: string;
  kind: MonsterKind | "boss";
  /** The spawn point. */
  x: number;
  y: number;
  seed: number;
  /** Local time of spawn: when first seen, less the frame's age. */
  born: number;
  life: number;
  max: number;
  reach: number;
  at: Point;
  lift: number;
  heading: Point;
  hurtAt: number | null;
  goneAt: number | null;
}

export interface FightCat {
  userId: string;
  x: number;
  y: number;
  facing: SeatFacing;
  look: { outfit?: OutfitId } | null;
}

/** The cats of the room, as the world holds them. */
export interface FightCats {
  cat(userId: string): FightCat | null;
  all(): Iterable<FightCat>;
}

export interface FightRoom {
  layout: LayoutId;
  land: number;
  canStandOn(x: number, y: number): boolean;
  /** Where the own cat is put back at a tile, beside the cats standing there; the tile itself when not given. */
  arrivalNear?(tile: Point): Point;
}

export interface Hit {
  id: string;
  damage: number;
}

export type BossEvent =
  "blow" | "meteors" | "hunt" | "beam" | "pulse" | "beam-warn" | "pulse-warn" | "hunt-warn";

/** One-off moments for whatever draws the fight. */
export type FightEffect =
  | { type: "swing"; userId: string; power: PowerId }
  | { type: "cut"; x: number; y: number; unit: MinionUnit }
  | { type: "slam"; x: number; y: number }
  | { type: "bolt-landed"; x: number; y: number }
  | { type: "wave-ended"; x: number; y: number; blocked: boolean }
  | { type: "meteor"; x: number; y: number; big: boolean }
  | { type: "shield-broke"; userId: string }
  | { type: "hurt"; damage: number };

export interface FightEvents {
  /** The local user's hits, at most 24 a report, every report of an update in order. */
  hit?(hits: Hit[]): void;
  life?(life: number, max: number): void;
  /** The own cat fell: the world puts it at (x, y) with its path cleared and tells the screen. */
  fall?(x: number, y: number): void;
  gate?(): void;
  boss?(event: BossEvent): void;
  shake?(power: number, ms: number): void;
  effect?(effect: FightEffect): void;
}

export interface FightOptions {
  selfId: string | null;
  room: FightRoom;
  cats: FightCats;
  now: () => number;
  /** [0, 1): strike seeds and minion timing jitter, which clients need not agree on. */
  random: () => number;
  events?: FightEvents;
  /** What each power does, and which powers each outfit has. */
  powers: PowerBook;
}

export interface Strike {
  power: PowerId;
  swing: Swing;
  at: number;
  landed: boolean;
}

export interface Shadows {
  at: number;
  burst: boolean;
}

export interface Wave {
  x: number;
  y: number;
  dx: number;
  dy: number;
  flown: number;
  by: string;
  through: Set<string>;
}

export interface Minion {
  index: number;
  unit: MinionUnit;
  /** The offset from the owner at full length. */
  ox: number;
  oy: number;
  x: number;
  y: number;
  phase: number;
  nextAt: number;
}

export interface Summon {
  owner: string;
  kind: SummonKind;
  seed: number;
  born: number;
  until: number;
  /** The last cast that summoned or extended it. */
  called: number;
  minions: Minion[];
}

export interface Bolt {
  x: number;
  y: number;
  foeId: string;
  born: number;
  by: string;
}

export interface Meteor {
  x: number;
  y: number;
  landAt: number;
  big: boolean;
  landed: boolean;
}

export interface HuntMark {
  x: number;
  y: number;
  born: number;
  landAt: number;
  mine: boolean;
  reach: number;
  done: boolean;
}

export interface BossNow {
  foe: Foe;
  beat: BossBeat;
  enraged: boolean;
}

export interface BossSpecialNow {
  foe: Foe;
  special: BossSpecial;
  enraged: boolean;
  beam: BeamState | null;
  pulse: PulseState | null;
}

export interface HurtOutcome {
  foe: Foe;
  damage: number;
  killed: boolean;
}

/** The tile a point stands on. */
export const rounded = (p: Point): Point => ({ x: Math.round(p.x), y: Math.round(p.y) });

/** What each part of the fight state works in: the own user, the room and its cats, time, randomness and events. */
export interface FightSetting {
  readonly selfId: string | null;
  readonly cats: FightCats;
  room(): FightRoom;
  now(): number;
  random(): number;
  readonly events: FightEvents;
  readonly powers: PowerBook;
  /** A hit on a foe by a cat: kept for the service when the cat is the own. */
  hit(by: string, foe: Foe, damage: number): void;
}

/** The own cat, when the user has one in the room. */
export const selfCat = (setting: FightSetting): FightCat | null =>
  setting.selfId === null ? null : setting.cats.cat(setting.selfId);
