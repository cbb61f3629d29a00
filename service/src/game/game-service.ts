// The game's live half: rooms and who is in them, parties, arenas and story progress, all in memory, with the
// frames each audience receives. The players' own records live in SQLite (homes.ts).
import { isStaff } from "../auth/staff.ts";
import type { Context } from "../context.ts";
import type { Connection } from "../gateway/hub.ts";
import {
  ARENA_MONSTERS_MAX,
  arenaBoss,
  arenaMonsters,
  cabinLayouts,
  CARRIED_PREFIX,
  carriedInstruments,
  currentChapter,
  currentStep,
  entranceTile,
  furnitureCatalog,
  HORDE_SIZE,
  InstrumentId,
  instrumentSpecs,
  lightKinds,
  NOTE_BUCKET,
  NOTES_PER_SECOND,
  PARTY_MAX,
  placeFor,
  type ArenaBoss,
  type ArenaMonster,
  type CatLook,
  type GameClientFrame,
  type GamePayload,
  type GameServerFrame,
  type GamePlace,
  type LayoutId,
  type MonsterKind,
  type Occupant,
  type Party,
  type RoomItem,
  type ThemeId,
} from "./game-schemas.ts";
import { earn, homeAnswer } from "./home-rules.ts";
import { GameHomes, type SavedHome } from "./homes.ts";

/** How near a cat must be to a piece for the story to count it. */
export const STORY_REACH = 2.2;
/** Cats in one room at most. */
export const ROOM_CAPACITY = 40;
const INVITE_MS = 5 * 60_000;
const EARN_EVERY_MS = 60_000;
const EARN_COINS = 2;
const DUNGEON_BOSS_EVERY = 4;

interface Cat {
  /** The user's sockets showing this room: a second tab shares the cat, and each stays live. */
  connections: Set<Connection>;
  userId: string;
  x: number;
  y: number;
  notes: { tokens: number; at: number };
  /** The latest notes played near the current melody step's piece. */
  melody: number[];
}

interface Foe {
  monster: ArenaMonster | ArenaBoss;
  kind: MonsterKind | null;
  spawnedAt: number;
}

interface Arena {
  foes: Map<string, Foe>;
  stage: number;
  cleared: boolean;
  counter: number;
}

interface Room {
  ownerId: string;
  cats: Map<string, Cat>;
  litOff: Set<string>;
  arena: Arena | null;
}

interface PartyRecord {
  id: string;
  leaderId: string;
  members: string[];
  pending: Map<string, number>;
}

export interface GameClock {
  now(): number;
}

export class GameService {
  readonly homes: GameHomes;
  private readonly rooms = new Map<string, Room>();
  private readonly roomOf = new Map<Connection, string>();
  private readonly parties = new Map<string, PartyRecord>();
  private readonly partyOf = new Map<string, string>();
  private partyCounter = 0;
  private readonly earner: ReturnType<typeof setInterval>;

  constructor(
    private readonly ctx: Context,
    readonly clock: GameClock & { shift: number },
    readonly random: () => number = Math.random,
  ) {
    this.homes = new GameHomes(ctx.db);
    this.earner = setInterval(() => this.earnAll(), EARN_EVERY_MS);
    this.earner.unref();
  }

  close(): void {
    clearInterval(this.earner);
  }

  reset(): void {
    this.rooms.clear();
    this.roomOf.clear();
    this.parties.clear();
    this.partyOf.clear();
    this.clock.shift = 0;
  }

  // Sending.

  private send(connection: Connection, frame: GameServerFrame): void {
    if (connection.ws.readyState === connection.ws.OPEN)
      connection.ws.send(JSON.stringify(frame));
  }

  private sendToUser(userId: string, frame: GameServerFrame): void {
    for (const connection of this.ctx.hub.connectionsOf(userId))
      this.send(connection, frame);
  }

  /** To every socket in the room but the sender's own, so a second tab of the sender hears it too. */
  private sendToRoom(
    room: Room,
    frame: GameServerFrame,
    except?: Connection,
  ): void {
    for (const cat of room.cats.values())
      for (const connection of cat.connections)
        if (connection !== except) this.send(connection, frame);
  }

  // Rooms.

  private nameOf(userId: string): string {
    return this.ctx.users.byId(userId)?.name ?? userId;
  }

  /** Who may enter a cabin: its owner, the owner's party, and, while it is open, friends and co-members. */
  mayEnter(userId: string, ownerId: string): boolean {
    if (userId === ownerId) return true;
    if (!this.ctx.users.byId(ownerId) || !this.homes.has(ownerId)) return false;
    const partyId = this.partyOf.get(ownerId);
    if (
      partyId !== undefined &&
      this.parties.get(partyId)?.members.includes(userId)
    )
      return true;
    return this.homes.get(ownerId).visitsOpen && this.knows(userId, ownerId);
  }

  /** Friends, or people who share a community. */
  knows(userId: string, otherId: string): boolean {
    const friends = this.ctx.friends
      .listsOf(userId)
      .friends.some((link) => link.user.id === otherId);
    return friends || this.ctx.servers.coMemberIds(userId).includes(otherId);
  }

  private roomShape(ownerId: string): {
    place: GamePlace | null;
    layout: LayoutId;
    theme: ThemeId;
    items: RoomItem[];
    name: string;
  } {
    const place = placeFor(ownerId);
    if (place) {
      return {
        place,
        layout: place.layout,
        theme: place.theme ?? "cabin",
        items: this.homes.placeItems(ownerId) ?? [...place.items],
        name: place.name,
      };
    }
    const home = this.homes.get(ownerId);
    return {
      place: null,
      layout: home.layout,
      theme: home.theme,
      items: home.items,
      name: this.nameOf(ownerId),
    };
  }

  headcount(ownerId: string): number {
    return this.rooms.get(ownerId)?.cats.size ?? 0;
  }

  /** Whether a cat of the user is in the room (from any of the user's tabs). */
  isIn(userId: string, ownerId: string): boolean {
    return this.rooms.get(ownerId)?.cats.has(userId) ?? false;
  }

  roomOfUser(userId: string): string | null {
    for (const [connection, ownerId] of this.roomOf)
      if (connection.userId === userId) return ownerId;
    return null;
  }

  private occupant(cat: Cat): Occupant {
    const home = this.homes.get(cat.userId);
    return {
      userId: cat.userId,
      name: this.nameOf(cat.userId),
      x: cat.x,
      y: cat.y,
      look: home.look,
    };
  }

  private stateFor(room: Room): GameServerFrame {
    const shape = this.roomShape(room.ownerId);
    return {
      t: "dravon:state",
      d: {
        ownerId: room.ownerId,
        ownerName: shape.name,
        layout: shape.layout,
        theme: shape.theme,
        items: shape.items,
        occupants: [...room.cats.values()].map((cat) => this.occupant(cat)),
        litOff: [...room.litOff],
        land: 0,
      },
    };
  }

  enter(connection: Connection, ownerId: string): void {
    const place = placeFor(ownerId);
    if (!place && !this.mayEnter(connection.userId, ownerId)) return;
    const before = this.rooms.get(ownerId);
    if (
      (before?.cats.size ?? 0) >= ROOM_CAPACITY &&
      !before?.cats.has(connection.userId)
    )
      return;
    // Entering the room this socket is already in only answers its state again.
    if (this.here(connection)?.room.ownerId !== ownerId) this.leave(connection);
    // Leaving may have dropped the room; a cat is only ever put in a room that is kept.
    const target = this.rooms.get(ownerId) ?? this.openRoom(ownerId, place);
    const earlier = target.cats.get(connection.userId);
    const start = entranceTile(this.roomShape(ownerId).layout);
    const cat: Cat = earlier ?? {
      connections: new Set(),
      userId: connection.userId,
      x: start.x,
      y: start.y,
      notes: { tokens: NOTE_BUCKET, at: this.clock.now() },
      melody: [],
    };
    cat.connections.add(connection);
    target.cats.set(connection.userId, cat);
    this.roomOf.set(connection, ownerId);
    this.send(connection, this.stateFor(target));
    if (!earlier)
      this.sendToRoom(
        target,
        { t: "dravon:joined", d: { ownerId, occupant: this.occupant(cat) } },
        connection,
      );
    if (target.arena) {
      this.ensureStage(ownerId);
      this.send(connection, this.arenaState(target));
    }
    this.partyChanged(connection.userId);
  }

  private openRoom(ownerId: string, place: GamePlace | null): Room {
    const room: Room = {
      ownerId,
      cats: new Map(),
      litOff: new Set(),
      arena: place?.arena
        ? { foes: new Map(), stage: 0, cleared: false, counter: 0 }
        : null,
    };
    this.rooms.set(ownerId, room);
    return room;
  }

  leave(connection: Connection): void {
    const ownerId = this.roomOf.get(connection);
    if (ownerId === undefined) return;
    this.roomOf.delete(connection);
    const room = this.rooms.get(ownerId);
    const cat = room?.cats.get(connection.userId);
    if (!room || !cat?.connections.delete(connection)) return;
    // The cat stays while another tab of its user still shows the room.
    if (cat.connections.size > 0) return;
    room.cats.delete(connection.userId);
    this.sendToRoom(room, {
      t: "dravon:left",
      d: { ownerId, userId: connection.userId },
    });
    if (room.cats.size === 0) this.rooms.delete(ownerId);
    this.partyChanged(connection.userId);
  }

  /** The socket closed: out of the room; a pending invitation of a user with no game left stays until it expires. */
  disconnected(connection: Connection): void {
    this.leave(connection);
  }

  private here(connection: Connection): { room: Room; cat: Cat } | null {
    const ownerId = this.roomOf.get(connection);
    const room = ownerId === undefined ? undefined : this.rooms.get(ownerId);
    const cat = room?.cats.get(connection.userId);
    return room && cat?.connections.has(connection) ? { room, cat } : null;
  }

  private pieceIn(room: Room, itemId: string): RoomItem | undefined {
    return this.roomShape(room.ownerId).items.find(
      (item) => item.id === itemId,
    );
  }

  /** Every game frame a signed-in socket sends; a frame that does not apply where the cat is changes nothing. */
  handle(connection: Connection, frame: GameClientFrame): void {
    const d = (frame.d ?? {}) as Record<string, unknown>;
    if (frame.t === "dravon:enter")
      return this.enter(connection, d.ownerId as string);
    if (frame.t === "dravon:leave") return this.leave(connection);
    if (frame.t.startsWith("party:"))
      return this.handleParty(connection, frame);
    const at = this.here(connection);
    if (!at) return;
    const { room, cat } = at;
    const ownerId = room.ownerId;
    switch (frame.t) {
      case "dravon:move": {
        const move = frame.d;
        cat.x = move.x;
        cat.y = move.y;
        cat.melody = [];
        this.sendToRoom(
          room,
          { t: "dravon:moved", d: { ownerId, userId: cat.userId, ...move } },
          connection,
        );
        return;
      }
      case "dravon:say":
        this.sendToRoom(room, {
          t: "dravon:said",
          d: { ownerId, userId: cat.userId, text: frame.d.text.trim() },
        });
        return;
      case "dravon:play":
        return this.play(
          connection,
          room,
          cat,
          frame.d.itemId,
          frame.d.note,
        );
      case "dravon:strike":
        this.sendToRoom(
          room,
          {
            t: "dravon:struck",
            d: { ownerId, userId: cat.userId, ...frame.d },
          },
          connection,
        );
        return;
      case "dravon:light": {
        const piece = this.pieceIn(room, frame.d.itemId);
        if (!piece || !lightKinds.includes(piece.kind)) return;
        const on = room.litOff.has(piece.id);
        if (on) room.litOff.delete(piece.id);
        else room.litOff.add(piece.id);
        this.sendToRoom(room, {
          t: "dravon:lit",
          d: { ownerId, itemId: piece.id, on },
        });
        return;
      }
      case "arena:spawn":
        return this.spawn(room, frame.d.kind);
      case "arena:clear": {
        const arena = room.arena;
        if (!arena || placeFor(ownerId)?.dungeon) return;
        arena.foes.clear();
        this.sendToRoom(room, this.arenaState(room));
        return;
      }
      case "arena:hit":
        return this.hit(room, cat, frame.d.hits);
      case "arena:advance":
        return this.advance(room);
      case "story:at":
        return this.storyAt(room, cat, frame.d.itemId);
      default:
        return;
    }
  }

  // Instruments and the melody step.

  private play(
    connection: Connection,
    room: Room,
    cat: Cat,
    itemId: string,
    note: number,
  ): void {
    let instrument: InstrumentId | undefined;
    if (itemId.startsWith(CARRIED_PREFIX)) {
      const carried = InstrumentId.safeParse(
        itemId.slice(CARRIED_PREFIX.length),
      );
      if (
        carried.success &&
        carriedInstruments(this.homes.get(cat.userId).story).includes(
          carried.data,
        )
      )
        instrument = carried.data;
    } else {
      const piece = this.pieceIn(room, itemId);
      instrument = piece ? furnitureCatalog[piece.kind].instrument : undefined;
    }
    if (!instrument || note >= instrumentSpecs[instrument].notes) return;
    // A bucket of notes refilled at a steady rate keeps one cat from flooding the room.
    const now = this.clock.now();
    const bucket = cat.notes;
    bucket.tokens = Math.min(
      NOTE_BUCKET,
      bucket.tokens + ((now - bucket.at) / 1000) * NOTES_PER_SECOND,
    );
    bucket.at = now;
    if (bucket.tokens < 1) return;
    bucket.tokens -= 1;
    this.sendToRoom(
      room,
      {
        t: "dravon:played",
        d: {
          ownerId: room.ownerId,
          userId: cat.userId,
          itemId,
          instrument,
          note,
        },
      },
      connection,
    );
    this.melodyNote(room, cat, instrument, note);
  }

  private melodyNote(
    room: Room,
    cat: Cat,
    instrument: InstrumentId,
    note: number,
  ): void {
    const story = this.homes.get(cat.userId).story;
    const step = currentStep(story);
    if (
      step?.kind !== "melody" ||
      step.place !== room.ownerId ||
      !step.item ||
      !step.notes
    )
      return;
    if (step.instrument && step.instrument !== instrument) return;
    const piece = this.pieceIn(room, step.item);
    if (!piece || !this.near(cat, piece)) {
      cat.melody = [];
      return;
    }
    cat.melody = [...cat.melody, note].slice(-step.notes.length);
    if (cat.melody.join(",") === step.notes.join(",")) {
      cat.melody = [];
      this.finishStep(cat.userId);
    }
  }

  private near(cat: Cat, piece: RoomItem): boolean {
    return Math.hypot(cat.x - piece.x, cat.y - piece.y) <= STORY_REACH + 1e-9;
  }

  // The story.

  private storyAt(room: Room, cat: Cat, itemId: string): void {
    const story = this.homes.get(cat.userId).story;
    const step = currentStep(story);
    if (!step || step.place !== room.ownerId || step.kind === "melody") return;
    const piece = this.pieceIn(room, itemId);
    if (!piece || !this.near(cat, piece)) return;
    if (step.kind === "touch") {
      if (!step.items?.includes(itemId) || story.marks.includes(itemId)) return;
      const marks = [...story.marks, itemId];
      if (marks.length < step.items.length) {
        this.homes.change(
          cat.userId,
          (home) => void (home.story = { ...home.story, marks }),
        );
        this.sendToUser(cat.userId, {
          t: "story:state",
          d: { story: this.homes.get(cat.userId).story },
        });
        return;
      }
    } else if (step.item !== itemId) return;
    this.finishStep(cat.userId);
  }

  /** The current step is done: the next step, or the chapter with its coins. */
  private finishStep(userId: string): void {
    const frame = this.homes.change(
      userId,
      (home): GamePayload<"story:state"> | null => {
        const chapter = currentChapter(home.story);
        if (!chapter) return null;
        if (home.story.step + 1 < chapter.steps.length) {
          home.story = { ...home.story, step: home.story.step + 1, marks: [] };
          return { story: home.story };
        }
        home.story = {
          done: [...home.story.done, chapter.id],
          step: 0,
          marks: [],
        };
        home.coins += chapter.coins;
        return {
          story: home.story,
          finished: chapter.id,
          coins: chapter.coins,
          balance: home.coins,
        };
      },
    );
    if (frame) this.sendToUser(userId, { t: "story:state", d: frame });
  }

  // Arenas.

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
    const { cols, rows } = cabinLayouts[this.roomShape(room.ownerId).layout];
    const id = kind ? `m${(arena.counter++).toString(36)}` : "boss";
    const spot = (size: number) =>
      2 + Math.floor(this.random() * Math.max(1, size - 4));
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

  private spawn(
    room: Room,
    kind:
      GamePayload<"arena:state">["monsters"][number]["kind"] | "horde" | "boss",
  ): void {
    const arena = room.arena;
    if (!arena || placeFor(room.ownerId)?.dungeon) return;
    if (kind === "boss") {
      if (arena.foes.has("boss")) return;
      arena.foes.set("boss", this.newFoe(room, null));
    } else {
      const kinds: MonsterKind[] =
        kind === "horde" ? ["zombie", "slime", "skeleton"] : [kind];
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
    this.sendToRoom(room, this.arenaState(room));
  }

  private hit(
    room: Room,
    cat: Cat,
    hits: { id: string; damage: number }[],
  ): void {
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
    this.sendToRoom(room, {
      t: "arena:hurt",
      d: { ownerId: room.ownerId, by: cat.userId, hits: answered },
    });
    if (
      placeFor(room.ownerId)?.dungeon &&
      arena.foes.size === 0 &&
      !arena.cleared
    ) {
      arena.cleared = true;
      this.sendToRoom(room, this.arenaState(room));
    }
  }

  /** The dungeon's stage `arena.stage` (from 1): its foes, and the boss every fourth stage. */
  private fillStage(room: Room): void {
    const arena = room.arena!;
    arena.foes.clear();
    arena.cleared = false;
    if (arena.stage % DUNGEON_BOSS_EVERY === 0)
      arena.foes.set("boss", this.newFoe(room, null));
    else {
      const kinds: MonsterKind[] = ["zombie", "slime", "skeleton"];
      const count = Math.min(ARENA_MONSTERS_MAX, 1 + arena.stage * 2);
      for (let i = 0; i < count; i++) {
        const foe = this.newFoe(room, kinds[i % kinds.length]!);
        arena.foes.set(foe.monster.id, foe);
      }
    }
  }

  private advance(room: Room): void {
    const arena = room.arena;
    if (!arena || !placeFor(room.ownerId)?.dungeon || !arena.cleared) return;
    arena.stage++;
    this.fillStage(room);
    const start = entranceTile(this.roomShape(room.ownerId).layout);
    for (const cat of room.cats.values())
      Object.assign(cat, { x: start.x, y: start.y });
    this.sendToRoom(room, this.stateFor(room));
    this.sendToRoom(room, this.arenaState(room));
  }

  /** The first cat in an empty dungeon finds its first stage waiting. Stage 0 is the training arena's: clients
   * show no gate in it, so the dungeon starts at 1. */
  ensureStage(ownerId: string): void {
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

  // Parties.

  private partyRecord(party: PartyRecord): Party {
    return {
      id: party.id,
      members: party.members.map((userId) => {
        const ownerId = this.roomOfUser(userId);
        return {
          userId,
          name: this.nameOf(userId),
          look: this.homes.get(userId).look,
          leader: userId === party.leaderId,
          room:
            ownerId === null
              ? null
              : { ownerId, ownerName: this.roomShape(ownerId).name },
        };
      }),
      pending: [...party.pending.keys()].map((userId) => ({
        userId,
        name: this.nameOf(userId),
      })),
    };
  }

  private tellParty(party: PartyRecord): void {
    const record = this.partyRecord(party);
    for (const userId of party.members)
      this.sendToUser(userId, { t: "party:state", d: { party: record } });
  }

  private partyChanged(userId: string): void {
    const party = this.parties.get(this.partyOf.get(userId) ?? "");
    if (party) this.tellParty(party);
  }

  private notice(
    userId: string,
    code: GamePayload<"party:notice">["code"],
    name?: string,
  ): void {
    this.sendToUser(userId, {
      t: "party:notice",
      d: name === undefined ? { code } : { code, name },
    });
  }

  private dropExpired(party: PartyRecord): void {
    const now = this.clock.now();
    for (const [userId, until] of party.pending)
      if (until <= now) party.pending.delete(userId);
  }

  private removeMember(party: PartyRecord, userId: string): void {
    party.members = party.members.filter((id) => id !== userId);
    this.partyOf.delete(userId);
    this.sendToUser(userId, { t: "party:state", d: { party: null } });
    if (party.leaderId === userId && party.members.length > 0)
      party.leaderId = party.members[0]!;
    if (
      party.members.length === 0 ||
      (party.members.length === 1 && party.pending.size === 0)
    ) {
      for (const id of party.members) {
        this.partyOf.delete(id);
        this.sendToUser(id, { t: "party:state", d: { party: null } });
      }
      this.parties.delete(party.id);
      return;
    }
    this.tellParty(party);
  }

  private handleParty(connection: Connection, frame: GameClientFrame): void {
    const me = connection.userId;
    const mine = this.parties.get(this.partyOf.get(me) ?? "");
    if (mine) this.dropExpired(mine);
    const d = (frame.d ?? {}) as Record<string, unknown>;
    // A client that still shows a party this service does not know (it restarted) hears that there is none.
    const partyless = ["party:leave", "party:kick", "party:lead", "party:call"];
    if (!mine && partyless.includes(frame.t))
      return this.send(connection, { t: "party:state", d: { party: null } });
    switch (frame.t) {
      case "party:invite": {
        const userId = d.userId as string;
        const myRoom = this.roomOf.get(connection);
        if (
          userId === me ||
          myRoom === undefined ||
          !this.rooms.get(myRoom)?.cats.has(userId)
        ) {
          return this.notice(me, "away", this.nameOf(userId));
        }
        if (this.partyOf.has(userId))
          return this.notice(me, "busy", this.nameOf(userId));
        let party = mine;
        if (!party) {
          party = {
            id: `party-${(++this.partyCounter).toString(36)}`,
            leaderId: me,
            members: [me],
            pending: new Map(),
          };
          this.parties.set(party.id, party);
          this.partyOf.set(me, party.id);
        }
        if (party.pending.has(userId))
          return this.notice(me, "invited", this.nameOf(userId));
        if (party.members.length + party.pending.size >= PARTY_MAX)
          return this.notice(me, "full");
        party.pending.set(userId, this.clock.now() + INVITE_MS);
        this.sendToUser(userId, {
          t: "party:invited",
          d: {
            partyId: party.id,
            from: { userId: me, name: this.nameOf(me) },
            members: party.members.length,
          },
        });
        this.tellParty(party);
        return this.notice(me, "invited", this.nameOf(userId));
      }
      case "party:answer": {
        const party = this.parties.get(d.partyId as string);
        if (party) this.dropExpired(party);
        if (!party || !party.pending.has(me)) return this.notice(me, "expired");
        party.pending.delete(me);
        if (!d.accept) {
          this.notice(party.leaderId, "declined", this.nameOf(me));
          if (party.members.length === 1 && party.pending.size === 0)
            this.removeMember(party, party.leaderId);
          else this.tellParty(party);
          return;
        }
        if (party.members.length >= PARTY_MAX) return this.notice(me, "full");
        if (mine) this.removeMember(mine, me);
        party.members.push(me);
        this.partyOf.set(me, party.id);
        return this.tellParty(party);
      }
      case "party:leave":
        if (mine) this.removeMember(mine, me);
        return;
      case "party:kick": {
        const userId = d.userId as string;
        if (!mine || mine.leaderId !== me || userId === me) return;
        if (mine.pending.delete(userId)) {
          if (mine.members.length === 1 && mine.pending.size === 0)
            this.removeMember(mine, me);
          else this.tellParty(mine);
          return;
        }
        if (!mine.members.includes(userId)) return;
        this.notice(userId, "removed");
        return this.removeMember(mine, userId);
      }
      case "party:lead": {
        const userId = d.userId as string;
        if (!mine || mine.leaderId !== me || !mine.members.includes(userId))
          return;
        mine.leaderId = userId;
        return this.tellParty(mine);
      }
      case "party:call": {
        const ownerId = this.roomOf.get(connection);
        if (!mine || mine.leaderId !== me || ownerId === undefined) return;
        const call: GameServerFrame = {
          t: "party:called",
          d: {
            by: this.nameOf(me),
            ownerId,
            ownerName: this.roomShape(ownerId).name,
          },
        };
        for (const userId of mine.members)
          if (userId !== me) this.sendToUser(userId, call);
        return;
      }
      default:
        return;
    }
  }

  // Changes made through the /game endpoints that the room sees.

  /** A cabin's or place's pieces changed: everyone inside gets them. */
  itemsChanged(ownerId: string): void {
    const room = this.rooms.get(ownerId);
    if (room)
      this.sendToRoom(room, {
        t: "dravon:items",
        d: { ownerId, items: this.roomShape(ownerId).items },
      });
  }

  acted(
    ownerId: string,
    userId: string,
    item: RoomItem,
    act: GamePayload<"dravon:acted">["act"],
  ): void {
    const room = this.rooms.get(ownerId);
    if (room)
      this.sendToRoom(room, {
        t: "dravon:acted",
        d: { ownerId, userId, itemId: item.id, act, x: item.x, y: item.y },
      });
  }

  lookChanged(userId: string, look: CatLook): void {
    const ownerId = this.roomOfUser(userId);
    const room = ownerId === null ? undefined : this.rooms.get(ownerId);
    if (room)
      this.sendToRoom(room, {
        t: "dravon:look",
        d: { ownerId: room.ownerId, userId, look },
      });
    this.partyChanged(userId);
  }

  /** Test runs set the weather of a room. */
  setWeather(
    ownerId: string,
    type: GamePayload<"dravon:weather">["type"],
  ): number {
    const room = this.rooms.get(ownerId);
    if (room) this.sendToRoom(room, { t: "dravon:weather", d: { type } });
    return room?.cats.size ?? 0;
  }

  /** Time in a room earns coins, up to the day's limit; only the earner hears of it. */
  earnAll(): void {
    const now = this.clock.now();
    const seen = new Set<string>();
    for (const room of this.rooms.values()) {
      for (const cat of room.cats.values()) {
        if (seen.has(cat.userId)) continue;
        seen.add(cat.userId);
        const earned = this.homes.change(cat.userId, (home: SavedHome) =>
          earn(home, EARN_COINS, now),
        );
        if (earned)
          this.sendToUser(cat.userId, {
            t: "dravon:earned",
            d: { ownerId: room.ownerId, userId: cat.userId, ...earned },
          });
      }
    }
  }

  /** Staff build the public places; a home's own mark is kept for test runs. */
  isBuilder(userId: string): boolean {
    const account = this.ctx.users.byId(userId);
    return (
      this.homes.get(userId).builder ||
      (!!account && isStaff(this.ctx, account))
    );
  }

  answer(userId: string) {
    return {
      ...homeAnswer(this.homes.get(userId), this.clock.now()),
      builder: this.isBuilder(userId),
    };
  }
}
