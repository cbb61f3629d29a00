// The game's live half: rooms and who is in them, parties, arenas and story progress, all in memory, with the
// frames each audience receives. The players' own records live in SQLite (homes.ts). Each concern is a module of
// its own; this one routes the frames to them and answers the /game endpoints.
import type Database from "better-sqlite3";
import { isStaff, type StaffPorts } from "../auth/staff.ts";
import type { Connection } from "../gateway/hub.ts";
import type { Users } from "../store/users.ts";
import { GameFights } from "./fights.ts";
import type { CatLook, GameClientFrame, GamePayload, RoomItem } from "./game-schemas.ts";
import { GameSender, type GameSenderPorts } from "./game-sender.ts";
import { earn, homeAnswer, ownedOutfits } from "./home-rules.ts";
import { GameHomes, type SavedHome } from "./homes.ts";
import { GameInstruments } from "./instruments.ts";
import type { GameClock } from "./live-room.ts";
import { GameParties } from "./parties.ts";
import { GameRooms, type GameRoomsPorts } from "./rooms.ts";
import { GameStory } from "./story.ts";

export interface GameServicePorts extends GameRoomsPorts, GameSenderPorts, StaffPorts {
  db: Database.Database;
  users: Users;
}

const EARN_EVERY_MS = 60_000;
const EARN_COINS = 2;

export class GameService {
  readonly homes: GameHomes;
  private readonly sender: GameSender;
  private readonly rooms: GameRooms;
  private readonly parties: GameParties;
  private readonly fights: GameFights;
  private readonly story: GameStory;
  private readonly instruments: GameInstruments;
  private readonly earner: ReturnType<typeof setInterval>;

  constructor(
    private readonly ctx: GameServicePorts,
    readonly clock: GameClock & { shift: number },
    readonly random: () => number = Math.random,
  ) {
    this.homes = new GameHomes(ctx.db);
    this.sender = new GameSender(ctx);
    this.rooms = new GameRooms(ctx, this.homes, clock, this.sender, {
      inPartyOf: (ownerId, userId) => this.parties.inPartyOf(ownerId, userId),
      presenceChanged: (userId) => this.parties.changed(userId),
      arenaEntered: (connection, room) => this.fights.entered(connection, room),
    });
    this.parties = new GameParties(this.homes, this.rooms, this.sender, clock);
    this.fights = new GameFights(this.rooms, this.sender, clock, random);
    this.story = new GameStory(this.homes, this.rooms, this.sender);
    this.instruments = new GameInstruments(this.homes, this.rooms, this.story, this.sender, clock);
    this.earner = setInterval(() => this.earnAll(), EARN_EVERY_MS);
    this.earner.unref();
  }

  close(): void {
    clearInterval(this.earner);
  }

  reset(): void {
    this.rooms.reset();
    this.parties.reset();
    this.clock.shift = 0;
  }

  headcount(ownerId: string): number {
    return this.rooms.headcount(ownerId);
  }

  /** Whether a cat of the user is in the room (from any of the user's tabs). */
  isIn(userId: string, ownerId: string): boolean {
    return this.rooms.isIn(userId, ownerId);
  }

  /** The socket closed: out of the room; a pending invitation of a user with no game left stays until it expires. */
  disconnected(connection: Connection): void {
    this.rooms.leave(connection);
  }

  /** Every game frame a signed-in socket sends; a frame that does not apply where the cat is changes nothing. */
  handle(connection: Connection, frame: GameClientFrame): void {
    const d = (frame.d ?? {}) as Record<string, unknown>;
    if (frame.t === "dravon:enter") return this.rooms.enter(connection, d.ownerId as string);
    if (frame.t === "dravon:leave") return this.rooms.leave(connection);
    if (frame.t.startsWith("party:")) return this.parties.handle(connection, frame);
    const at = this.rooms.here(connection);
    if (!at) return;
    const { room, cat } = at;
    switch (frame.t) {
      case "dravon:move":
        return this.rooms.move(connection, room, cat, frame.d);
      case "dravon:say":
        return this.rooms.say(room, cat, frame.d.text);
      case "dravon:play":
        return this.instruments.play(connection, room, cat, frame.d.itemId, frame.d.note);
      case "dravon:strike":
        return this.rooms.strike(connection, room, cat, frame.d);
      case "dravon:light":
        return this.rooms.light(room, frame.d.itemId);
      case "arena:spawn":
        return this.fights.spawn(room, frame.d.kind);
      case "arena:clear":
        return this.fights.clear(room);
      case "arena:hit":
        return this.fights.hit(room, cat, frame.d.hits);
      case "arena:advance":
        return this.fights.advance(room);
      case "story:at":
        return this.story.at(room, cat, frame.d.itemId);
      default:
        return;
    }
  }

  // Changes made through the /game endpoints that the room sees.

  /** A cabin's or place's pieces changed: everyone inside gets them. */
  itemsChanged(ownerId: string): void {
    this.rooms.itemsChanged(ownerId);
  }

  acted(ownerId: string, userId: string, item: RoomItem, act: GamePayload<"dravon:acted">["act"]): void {
    this.rooms.acted(ownerId, userId, item, act);
  }

  lookChanged(userId: string, look: CatLook): void {
    this.rooms.lookChanged(userId, look);
  }

  /** Test runs set the weather of a room. */
  setWeather(ownerId: string, type: GamePayload<"dravon:weather">["type"]): number {
    return this.rooms.setWeather(ownerId, type);
  }

  /** Time in a room earns coins, up to the day's limit; only the earner hears of it. */
  earnAll(): void {
    const now = this.clock.now();
    const seen = new Set<string>();
    for (const room of this.rooms.all()) {
      for (const cat of room.cats.values()) {
        if (seen.has(cat.userId)) continue;
        seen.add(cat.userId);
        const earned = this.homes.change(cat.userId, (home: SavedHome) => earn(home, EARN_COINS, now));
        if (earned)
          this.sender.toUser(cat.userId, {
            t: "dravon:earned",
            d: { ownerId: room.ownerId, userId: cat.userId, ...earned },
          });
      }
    }
  }

  /** Staff build the public places; a home's own mark is kept for test runs. */
  isBuilder(userId: string): boolean {
    const account = this.ctx.users.byId(userId);
    return this.homes.get(userId).builder || (!!account && isStaff(this.ctx, account));
  }

  answer(userId: string) {
    const home = this.homes.get(userId);
    const builder = this.isBuilder(userId);
    return {
      ...homeAnswer(home, this.clock.now()),
      outfits: ownedOutfits(home, builder),
      builder,
    };
  }
}
