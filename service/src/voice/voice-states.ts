import type { Connection } from "../gateway/hub.ts";
import type { VoiceState } from "../schemas.ts";
import type { Room } from "./rooms.ts";

/**
 * A user's place in a room, held by the one device that joined it; none while only the media server has said that
 * the user is back in the room, until their device says so itself.
 */
export interface Seat {
  room: Room;
  connection: Connection | null;
  muted: boolean;
  deafened: boolean;
  sharing: boolean;
}

/** Who is in which room right now; nothing of it outlives the process, as no call does. */
export class VoiceStates {
  private readonly seats = new Map<string, Seat>();
  /** Per sharer, who watches their stream. */
  private readonly watchers = new Map<string, Set<string>>();

  seatOf(userId: string): Seat | undefined {
    return this.seats.get(userId);
  }

  entries(): [string, Seat][] {
    return [...this.seats.entries()];
  }

  sit(userId: string, seat: Seat): void {
    this.seats.set(userId, seat);
  }

  stand(userId: string): Seat | undefined {
    const seat = this.seats.get(userId);
    this.seats.delete(userId);
    this.stopWatchingAll(userId);
    return seat;
  }

  /** A reset of the service's data leaves nobody in any room. */
  clear(): void {
    this.seats.clear();
    this.watchers.clear();
  }

  watch(sharerId: string, viewerId: string): boolean {
    const set = this.watchers.get(sharerId) ?? new Set<string>();
    this.watchers.set(sharerId, set);
    const added = !set.has(viewerId);
    set.add(viewerId);
    return added;
  }

  unwatch(sharerId: string, viewerId: string): boolean {
    return this.watchers.get(sharerId)?.delete(viewerId) ?? false;
  }

  /** A stream that ended has no viewers left. */
  endStream(sharerId: string): void {
    this.watchers.delete(sharerId);
  }

  /** Someone who left a room watches nothing any more and streams nothing. */
  private stopWatchingAll(userId: string): void {
    this.watchers.delete(userId);
    for (const set of this.watchers.values()) set.delete(userId);
  }
}

export function stateOf(userId: string, seat: Seat | undefined): VoiceState {
  return seat
    ? { userId, roomId: seat.room.roomId, muted: seat.muted, deafened: seat.deafened, sharing: seat.sharing }
    : { userId, roomId: null, muted: false, deafened: false, sharing: false };
}
