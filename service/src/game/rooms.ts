// Rooms and who is in them: entering and leaving, what a cat does that the room sees, and the room's own state.
import type { Connection } from "../gateway/hub.ts";
import type { Friends } from "../store/friends.ts";
import type { Servers } from "../store/servers.ts";
import type { Users } from "../store/users.ts";
import {
  entranceTile,
  lightKinds,
  NOTE_BUCKET,
  placeFor,
  roomGrid,
  type CatLook,
  type GameClientFrame,
  type GamePayload,
  type GamePlace,
  type GameServerFrame,
  type LayoutId,
  type Occupant,
  type RoomItem,
  type ThemeId,
} from "./game-schemas.ts";
import type { GameSender } from "./game-sender.ts";
import type { GameHomes } from "./homes.ts";
import type { Cat, GameClock, Room } from "./live-room.ts";

export interface GameRoomsPorts {
  users: Users;
  servers: Servers;
  friends: Friends;
}

/** Cats in one room at most. */
export const ROOM_CAPACITY = 40;

/** What the rooms ask of the parties and the arenas. */
export interface RoomNeighbours {
  /** Whether the owner's party holds the user. */
  inPartyOf(ownerId: string, userId: string): boolean;
  /** The user came or went: the party shows where its members are. */
  presenceChanged(userId: string): void;
  /** A socket entered a room with an arena. */
  arenaEntered(connection: Connection, room: Room): void;
}

export interface RoomShape {
  place: GamePlace | null;
  layout: LayoutId;
  theme: ThemeId;
  items: RoomItem[];
  name: string;
}

export class GameRooms {
  private readonly rooms = new Map<string, Room>();
  private readonly roomOf = new Map<Connection, string>();

  constructor(
    private readonly ctx: GameRoomsPorts,
    private readonly homes: GameHomes,
    private readonly clock: GameClock,
    private readonly sender: GameSender,
    private readonly neighbours: RoomNeighbours,
  ) {}

  reset(): void {
    this.rooms.clear();
    this.roomOf.clear();
  }

  get(ownerId: string): Room | undefined {
    return this.rooms.get(ownerId);
  }

  all(): Iterable<Room> {
    return this.rooms.values();
  }

  /** Who may enter a cabin: its owner, the owner's party, and, while it is open, friends and co-members. */
  mayEnter(userId: string, ownerId: string): boolean {
    if (userId === ownerId) return true;
    if (!this.ctx.users.byId(ownerId) || !this.homes.has(ownerId)) return false;
    if (this.neighbours.inPartyOf(ownerId, userId)) return true;
    return this.homes.get(ownerId).visitsOpen && this.knows(userId, ownerId);
  }

  /** Friends, or people who share a community. */
  knows(userId: string, otherId: string): boolean {
    const friends = this.ctx.friends.listsOf(userId).friends.some((link) => link.user.id === otherId);
    return friends || this.ctx.servers.coMemberIds(userId).includes(otherId);
  }

  shape(ownerId: string): RoomShape {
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
      name: this.sender.nameOf(ownerId),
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
    for (const [connection, ownerId] of this.roomOf) if (connection.userId === userId) return ownerId;
    return null;
  }

  roomOfConnection(connection: Connection): string | undefined {
    return this.roomOf.get(connection);
  }

  private occupant(cat: Cat): Occupant {
    const home = this.homes.get(cat.userId);
    return {
      userId: cat.userId,
      name: this.sender.nameOf(cat.userId),
      x: cat.x,
      y: cat.y,
      look: home.look,
    };
  }

  stateFor(room: Room): GameServerFrame {
    const shape = this.shape(room.ownerId);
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
    if ((before?.cats.size ?? 0) >= ROOM_CAPACITY && !before?.cats.has(connection.userId)) return;
    // Entering the room this socket is already in only answers its state again.
    if (this.here(connection)?.room.ownerId !== ownerId) this.leave(connection);
    // Leaving may have dropped the room; a cat is only ever put in a room that is kept.
    const target = this.rooms.get(ownerId) ?? this.openRoom(ownerId, place);
    const earlier = target.cats.get(connection.userId);
    const start = earlier ? null : this.arrivalTile(target, connection.userId);
    const cat: Cat = earlier ?? {
      connections: new Set(),
      userId: connection.userId,
      x: start!.x,
      y: start!.y,
      notes: { tokens: NOTE_BUCKET, at: this.clock.now() },
      melody: [],
    };
    cat.connections.add(connection);
    target.cats.set(connection.userId, cat);
    this.roomOf.set(connection, ownerId);
    this.sender.send(connection, this.stateFor(target));
    if (!earlier)
      this.sender.toRoom(
        target,
        { t: "dravon:joined", d: { ownerId, occupant: this.occupant(cat) } },
        connection,
      );
    if (target.arena) this.neighbours.arenaEntered(connection, target);
    this.neighbours.presenceChanged(connection.userId);
  }

  /** A cat coming in stands at the entrance, or beside it when another cat already stands there. */
  arrivalTile(room: Room, userId: string): { x: number; y: number } {
    const { layout, items } = this.shape(room.ownerId);
    const others = [...room.cats.values()].filter((cat) => cat.userId !== userId);
    return roomGrid(items, layout).arrivalNear(entranceTile(layout), (x, y) =>
      others.some((cat) => Math.round(cat.x) === x && Math.round(cat.y) === y),
    );
  }

  private openRoom(ownerId: string, place: GamePlace | null): Room {
    const room: Room = {
      ownerId,
      cats: new Map(),
      litOff: new Set(),
      arena: place?.arena ? { foes: new Map(), stage: 0, cleared: false, counter: 0 } : null,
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
    this.sender.toRoom(room, {
      t: "dravon:left",
      d: { ownerId, userId: connection.userId },
    });
    if (room.cats.size === 0) this.rooms.delete(ownerId);
    this.neighbours.presenceChanged(connection.userId);
  }

  here(connection: Connection): { room: Room; cat: Cat } | null {
    const ownerId = this.roomOf.get(connection);
    const room = ownerId === undefined ? undefined : this.rooms.get(ownerId);
    const cat = room?.cats.get(connection.userId);
    return room && cat?.connections.has(connection) ? { room, cat } : null;
  }

  pieceIn(room: Room, itemId: string): RoomItem | undefined {
    return this.shape(room.ownerId).items.find((item) => item.id === itemId);
  }

  // What a cat does that the room sees.

  move(
    connection: Connection,
    room: Room,
    cat: Cat,
    move: Extract<GameClientFrame, { t: "dravon:move" }>["d"],
  ): void {
    cat.x = move.x;
    cat.y = move.y;
    cat.melody = [];
    this.sender.toRoom(
      room,
      {
        t: "dravon:moved",
        d: { ownerId: room.ownerId, userId: cat.userId, ...move },
      },
      connection,
    );
  }

  say(room: Room, cat: Cat, text: string): void {
    this.sender.toRoom(room, {
      t: "dravon:said",
      d: { ownerId: room.ownerId, userId: cat.userId, text: text.trim() },
    });
  }

  strike(
    connection: Connection,
    room: Room,
    cat: Cat,
    strike: Extract<GameClientFrame, { t: "dravon:strike" }>["d"],
  ): void {
    this.sender.toRoom(
      room,
      {
        t: "dravon:struck",
        d: { ownerId: room.ownerId, userId: cat.userId, ...strike },
      },
      connection,
    );
  }

  light(room: Room, itemId: string): void {
    const piece = this.pieceIn(room, itemId);
    if (!piece || !lightKinds.includes(piece.kind)) return;
    const on = room.litOff.has(piece.id);
    if (on) room.litOff.delete(piece.id);
    else room.litOff.add(piece.id);
    this.sender.toRoom(room, {
      t: "dravon:lit",
      d: { ownerId: room.ownerId, itemId: piece.id, on },
    });
  }

  // Changes made through the /game endpoints that the room sees.

  /** A cabin's or place's pieces changed: everyone inside gets them. */
  itemsChanged(ownerId: string): void {
    const room = this.rooms.get(ownerId);
    if (room)
      this.sender.toRoom(room, {
        t: "dravon:items",
        d: { ownerId, items: this.shape(ownerId).items },
      });
  }

  acted(ownerId: string, userId: string, item: RoomItem, act: GamePayload<"dravon:acted">["act"]): void {
    const room = this.rooms.get(ownerId);
    if (room)
      this.sender.toRoom(room, {
        t: "dravon:acted",
        d: { ownerId, userId, itemId: item.id, act, x: item.x, y: item.y },
      });
  }

  lookChanged(userId: string, look: CatLook): void {
    const ownerId = this.roomOfUser(userId);
    const room = ownerId === null ? undefined : this.rooms.get(ownerId);
    if (room)
      this.sender.toRoom(room, {
        t: "dravon:look",
        d: { ownerId: room.ownerId, userId, look },
      });
    this.neighbours.presenceChanged(userId);
  }

  /** Test runs set the weather of a room. */
  setWeather(ownerId: string, type: GamePayload<"dravon:weather">["type"]): number {
    const room = this.rooms.get(ownerId);
    if (room) this.sender.toRoom(room, { t: "dravon:weather", d: { type } });
    return room?.cats.size ?? 0;
  }
}
