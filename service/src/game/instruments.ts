// Notes played on the room's instruments and on those the story gave, at a steady rate per cat.
import type { Connection } from "../gateway/hub.ts";
import {
  CARRIED_PREFIX,
  carriedInstruments,
  furnitureCatalog,
  InstrumentId,
  instrumentSpecs,
  NOTE_BUCKET,
  NOTES_PER_SECOND,
} from "./game-schemas.ts";
import type { GameSender } from "./game-sender.ts";
import type { GameHomes } from "./homes.ts";
import type { Cat, GameClock, Room } from "./live-room.ts";
import type { GameRooms } from "./rooms.ts";
import type { GameStory } from "./story.ts";

export class GameInstruments {
  constructor(
    private readonly homes: GameHomes,
    private readonly rooms: GameRooms,
    private readonly story: GameStory,
    private readonly sender: GameSender,
    private readonly clock: GameClock,
  ) {}

  play(connection: Connection, room: Room, cat: Cat, itemId: string, note: number): void {
    let instrument: InstrumentId | undefined;
    if (itemId.startsWith(CARRIED_PREFIX)) {
      const carried = InstrumentId.safeParse(itemId.slice(CARRIED_PREFIX.length));
      if (carried.success && carriedInstruments(this.homes.get(cat.userId).story).includes(carried.data))
        instrument = carried.data;
    } else {
      const piece = this.rooms.pieceIn(room, itemId);
      instrument = piece ? furnitureCatalog[piece.kind].instrument : undefined;
    }
    if (!instrument || note >= instrumentSpecs[instrument].notes) return;
    // A bucket of notes refilled at a steady rate keeps one cat from flooding the room.
    const now = this.clock.now();
    const bucket = cat.notes;
    bucket.tokens = Math.min(NOTE_BUCKET, bucket.tokens + ((now - bucket.at) / 1000) * NOTES_PER_SECOND);
    bucket.at = now;
    if (bucket.tokens < 1) return;
    bucket.tokens -= 1;
    this.sender.toRoom(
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
    this.story.melodyNote(room, cat, instrument, note);
  }
}
