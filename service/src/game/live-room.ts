// What the service holds in memory for a room in use: its cats, its lamps and, in an arena, its foes.
import type { ArenaBoss, ArenaMonster, MonsterKind } from "./game-schemas.ts";
import type { Connection } from "../gateway/hub.ts";

export interface Cat {
  /** The user's sockets showing this room: a second tab shares the cat, and each stays live. */
  connections: Set<Connection>;
  userId: string;
  x: number;
  y: number;
  notes: { tokens: number; at: number };
  /** The latest notes played near the current melody step's piece. */
  melody: number[];
}

export interface Foe {
  monster: ArenaMonster | ArenaBoss;
  kind: MonsterKind | null;
  spawnedAt: number;
}

export interface Arena {
  foes: Map<string, Foe>;
  stage: number;
  cleared: boolean;
  counter: number;
}

export interface Room {
  ownerId: string;
  cats: Map<string, Cat>;
  litOff: Set<string>;
  arena: Arena | null;
}

export interface GameClock {
  now(): number;
}
