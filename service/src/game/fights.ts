// The arenas' fights: the training arena's monsters on call, and the dungeon's stages with their gate and boss.
import type { Connection } from "../gateway/hub.ts";
import {
  ARENA_MONSTERS_MAX,
  arenaBoss,
  arenaMonsters,
  cabinLayouts,
  HORDE_SIZE,
  placeFor,
  type ArenaBoss,
  type ArenaMonster,
  type GameClientFrame,
  type GameServerFrame,
  type MonsterKind,
} from "./game-schemas.ts";
import type { GameSender } from "./game-sender.ts";
import type { Arena, Cat, Foe, GameClock, Room } from "./live-room.ts";
import type { GameRooms } from "./rooms.ts";

const DUNGEON_BOSS_EVERY = 4;

type SpawnKind = Extract<GameClientFrame, { t: "arena:spawn" }>["d"]["kind"];

export class GameFights {
  constructor(
    private readonly rooms: GameRooms,
    private readonly sender: GameSender,
    private readonly clock: GameClock,
    private readonly random: () => number,
  ) {}

  /** A socket entered the room: the dungeon is ready and the newcomer sees the foes. */
  entered(connection: Connection, room: Room): void {
    this.ensureStage(room.ownerId);
    this.sender.send(connection, this.arenaState(room));
  }

  private arenaState(room: Room): GameServerFrame {
    const arena = room.arena!;
    const now = this.clock.now();
    const monsters: ArenaMonster[] = [];
    let boss: ArenaBoss | null = null;
    for (const foe of arena.foes.values()) {
      const age = Math.max(0, now - foe.spawnedAt);
      if (foe.kind) monsters.push({ ...(foe.monster as ArenaMonster), age });
      else boss = { ...foe.monster, age };
    }
    return {
      t: "arena:state",
      d: {
        ownerId: room.ownerId,
        monsters,
        boss,
        stage: arena.stage,
        cleared: arena.cleared,
      },
    };
  }

  private newFoe(room: Room, kind: MonsterKind | null): Foe {
    const arena = room.arena!;
    const { cols, rows } = cabinLayouts[this.rooms.shape(room.ownerId).layout];
    const id = kind ? `m${(arena.counter++).toString(36)}` : "boss";
    const spot = (size: number) => 2 + Math.floor(this.random() * Math.max(1, size - 4));
    const base = {
      id,
      x: kind ? spot(cols) : Math.floor(cols / 2),
      y: kind ? spot(rows) : Math.floor(rows / 2),
      seed: Math.floor(this.random() * 2 ** 31),
      age: 0,
      life: kind ? arenaMonsters[kind].life : arenaBoss.life,
    };
    return {
      monster: kind ? { ...base, kind } : base,
      kind,
      spawnedAt: this.clock.now(),
    };
  }

  private monsterCount(arena: Arena): number {
    let count = 0;
    for (const foe of arena.foes.values()) if (foe.kind) count++;
    return count;
  }

  spawn(room: Room, kind: SpawnKind): void {
    const arena = room.arena;
    if (!arena || placeFor(room.ownerId)?.dungeon) return;
    if (kind === "boss") {
      if (arena.foes.has("boss")) return;
      arena.foes.set("boss", this.newFoe(room, null));
    } else {
      const kinds: MonsterKind[] = kind === "horde" ? ["zombie", "slime", "skeleton"] : [kind];
      const wanted = kind === "horde" ? HORDE_SIZE : 1;
      // A horde brings what fits.
      const room_ = Math.max(0, ARENA_MONSTERS_MAX - this.monsterCount(arena));
      const count = Math.min(wanted, room_);
      if (count === 0) return;
      for (let i = 0; i < count; i++) {
        const foe = this.newFoe(room, kinds[i % kinds.length]!);
        arena.foes.set(foe.monster.id, foe);
      }
    }
    this.sender.toRoom(room, this.arenaState(room));
  }

  /** The training arena is emptied on request; a dungeon's foes only go down fighting. */
  clear(room: Room): void {
    const arena = room.arena;
    if (!arena || placeFor(room.ownerId)?.dungeon) return;
    arena.foes.clear();
    this.sender.toRoom(room, this.arenaState(room));
  }

  hit(room: Room, cat: Cat, hits: { id: string; damage: number }[]): void {
    const arena = room.arena;
    if (!arena) return;
    const answered: { id: string; damage: number; life: number }[] = [];
    for (const { id, damage } of hits) {
      const foe = arena.foes.get(id);
      if (!foe || foe.monster.life <= 0) continue;
      foe.monster.life = Math.max(0, foe.monster.life - damage);
      answered.push({ id, damage, life: foe.monster.life });
      if (foe.monster.life === 0) arena.foes.delete(id);
    }
    if (answered.length === 0) return;
    this.sender.toRoom(room, {
      t: "arena:hurt",
      d: { ownerId: room.ownerId, by: cat.userId, hits: answered },
    });
    if (placeFor(room.ownerId)?.dungeon && arena.foes.size === 0 && !arena.cleared) {
      arena.cleared = true;
      this.sender.toRoom(room, this.arenaState(room));
    }
  }

  /** The dungeon's stage `arena.stage` (from 1): its foes, and the boss every fourth stage. */
  private fillStage(room: Room): void {
    const arena = room.arena!;
    arena.foes.clear();
    arena.cleared = false;
    if (arena.stage % DUNGEON_BOSS_EVERY === 0) arena.foes.set("boss", this.newFoe(room, null));
    else {
      const kinds: MonsterKind[] = ["zombie", "slime", "skeleton"];
      const count = Math.min(ARENA_MONSTERS_MAX, 1 + arena.stage * 2);
      for (let i = 0; i < count; i++) {
        const foe = this.newFoe(room, kinds[i % kinds.length]!);
        arena.foes.set(foe.monster.id, foe);
      }
    }
  }

  advance(room: Room): void {
    const arena = room.arena;
    if (!arena || !placeFor(room.ownerId)?.dungeon || !arena.cleared) return;
    arena.stage++;
    this.fillStage(room);
    // one by one, each beside the cats already put back
    for (const cat of room.cats.values()) Object.assign(cat, { x: -1, y: -1 });
    for (const cat of room.cats.values()) Object.assign(cat, this.rooms.arrivalTile(room, cat.userId));
    this.sender.toRoom(room, this.rooms.stateFor(room));
    this.sender.toRoom(room, this.arenaState(room));
  }

  /** The first cat in an empty dungeon finds its first stage waiting. Stage 0 is the training arena's: clients
   * show no gate in it, so the dungeon starts at 1. */
  private ensureStage(ownerId: string): void {
    const room = this.rooms.get(ownerId);
    if (
      room?.arena &&
      placeFor(ownerId)?.dungeon &&
      room.arena.foes.size === 0 &&
      !room.arena.cleared &&
      room.arena.stage === 0
    ) {
      room.arena.stage = 1;
      this.fillStage(room);
    }
  }
}
