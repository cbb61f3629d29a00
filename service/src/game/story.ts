// Story progress made in the rooms: pieces reached and touched, and melodies played at the step's piece.
import {
  currentChapter,
  currentStep,
  type GamePayload,
  type InstrumentId,
  type RoomItem,
} from "./game-schemas.ts";
import type { GameSender } from "./game-sender.ts";
import type { GameHomes } from "./homes.ts";
import type { Cat, Room } from "./live-room.ts";
import type { GameRooms } from "./rooms.ts";

/** How near a cat must be to a piece for the story to count it. */
export const STORY_REACH = 2.2;

export class GameStory {
  constructor(
    private readonly homes: GameHomes,
    private readonly rooms: GameRooms,
    private readonly sender: GameSender,
  ) {}

  /** A note played in the room: it may complete the melody of the current step. */
  melodyNote(room: Room, cat: Cat, instrument: InstrumentId, note: number): void {
    const story = this.homes.get(cat.userId).story;
    const step = currentStep(story);
    if (step?.kind !== "melody" || step.place !== room.ownerId || !step.item || !step.notes) return;
    if (step.instrument && step.instrument !== instrument) return;
    const piece = this.rooms.pieceIn(room, step.item);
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

  at(room: Room, cat: Cat, itemId: string): void {
    const story = this.homes.get(cat.userId).story;
    const step = currentStep(story);
    if (!step || step.place !== room.ownerId || step.kind === "melody") return;
    const piece = this.rooms.pieceIn(room, itemId);
    if (!piece || !this.near(cat, piece)) return;
    if (step.kind === "touch") {
      if (!step.items?.includes(itemId) || story.marks.includes(itemId)) return;
      const marks = [...story.marks, itemId];
      if (marks.length < step.items.length) {
        this.homes.change(cat.userId, (home) => void (home.story = { ...home.story, marks }));
        this.sender.toUser(cat.userId, {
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
    const frame = this.homes.change(userId, (home): GamePayload<"story:state"> | null => {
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
    });
    if (frame) this.sender.toUser(userId, { t: "story:state", d: frame });
  }
}
