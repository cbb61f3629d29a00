import { randomBytes } from "node:crypto";
import {
  DisconnectReason,
  ParticipantInfo,
  ParticipantInfo_State,
  ParticipantUpdate,
  Room as RoomInfo,
  SpeakerInfo,
  SpeakersChanged,
  protoInt64,
} from "@livekit/protocol";
import { kNoRoomEvents, type RoomEvents } from "./webhooks.ts";

/** What a room asks of each participant in it. */
export interface RoomMember<M> {
  readonly identity: string;
  readonly sid: string;
  readonly tracks: ReadonlyMap<string, unknown>;
  readonly primaryConnected: boolean;
  info(): ParticipantInfo;
  send(message: RoomMessage): void;
  close(reason: DisconnectReason, why: string, comeBack?: boolean): void;
  unsubscribeFrom(publisher: M): void;
  audioLevel(now: number, staleMs: number): number;
}

type RoomMessage =
  | { case: "update"; value: ParticipantUpdate }
  | { case: "speakersChanged"; value: SpeakersChanged };

export const newSid = (prefix: string) => `${prefix}_${randomBytes(9).toString("base64url")}`;

const kSpeakerIntervalMs = 300;
// Below this smoothed level (about -45 dBov) a participant is no longer heard as speaking.
const kSpeakingLevel = 0.006;
const kLevelStaleMs = 1000;

/** One room: who is in it, in the order they came, and who is speaking. */
export class Room<M extends RoomMember<M>> {
  readonly sid = newSid("RM");
  readonly createdAt = Date.now();
  readonly participants = new Map<string, M>();
  private readonly speaking = new Map<string, number>();
  private readonly speakerTimer: NodeJS.Timeout;

  constructor(
    readonly name: string,
    private readonly onEmpty: (room: Room<M>) => void,
    private readonly events: RoomEvents = kNoRoomEvents,
  ) {
    this.speakerTimer = setInterval(() => this.updateSpeakers(), kSpeakerIntervalMs);
    this.speakerTimer.unref();
  }

  info(): RoomInfo {
    return new RoomInfo({
      sid: this.sid,
      name: this.name,
      creationTime: protoInt64.parse(Math.floor(this.createdAt / 1000)),
      creationTimeMs: protoInt64.parse(this.createdAt),
      emptyTimeout: 300,
      numParticipants: this.participants.size,
      numPublishers: [...this.participants.values()].filter((p) => p.tracks.size > 0).length,
    });
  }

  /**
   * Adds a participant; one already here with the same identity is taken over and leaves. The newcomer is in
   * before the other goes, so the room never looks empty in between and the application hears of neither: the
   * identity stayed.
   */
  add(participant: M): void {
    const previous = this.participants.get(participant.identity);
    this.participants.set(participant.identity, participant);
    if (previous) {
      previous.close(DisconnectReason.DUPLICATE_IDENTITY, "another connection joined with this identity");
      this.departed(previous, participant);
    } else {
      this.events.participantJoined(this.info(), participant.info());
    }
    this.broadcast([participant.info()], participant);
  }

  remove(participant: M): void {
    // One taken over has already gone in `add`.
    if (this.participants.get(participant.identity) !== participant) return;
    this.participants.delete(participant.identity);
    this.departed(participant);
    this.events.participantLeft(this.info(), participant.info());
    if (this.participants.size === 0) {
      clearInterval(this.speakerTimer);
      this.onEmpty(this);
    }
  }

  /** The others see it leave and stop receiving its tracks; the one taking its place has not started yet. */
  private departed(participant: M, successor?: M): void {
    this.speaking.delete(participant.sid);
    const info = participant.info();
    info.state = ParticipantInfo_State.DISCONNECTED;
    this.broadcast([info], successor);
    for (const other of this.participants.values()) if (other !== successor) other.unsubscribeFrom(participant);
  }

  others(participant: M): M[] {
    return [...this.participants.values()].filter((other) => other !== participant);
  }

  /** Tells everyone else in the room about changed participants. */
  broadcast(infos: ParticipantInfo[], except?: M): void {
    for (const other of this.participants.values()) {
      if (other === except) continue;
      other.send({ case: "update", value: new ParticipantUpdate({ participants: infos }) });
    }
  }

  /** Ends everyone's connection; `comeBack` asks their clients to join again, as a server going down for a restart does. */
  close(reason: DisconnectReason, message: string, comeBack = false): void {
    for (const participant of [...this.participants.values()]) participant.close(reason, message, comeBack);
  }

  /** Sends who started and who stopped speaking since the last round, to those whose connection is up. */
  private updateSpeakers(): void {
    const now = Date.now();
    const changes: SpeakerInfo[] = [];
    const current = new Map<string, number>();
    for (const participant of this.participants.values()) {
      const level = participant.audioLevel(now, kLevelStaleMs);
      if (level >= kSpeakingLevel) current.set(participant.sid, level);
    }
    for (const [sid, level] of current) {
      const before = this.speaking.get(sid);
      if (before === undefined || Math.abs(before - level) > 0.05) {
        changes.push(new SpeakerInfo({ sid, level: Math.min(1, level * 10), active: true }));
      }
    }
    for (const sid of this.speaking.keys()) {
      if (!current.has(sid)) changes.push(new SpeakerInfo({ sid, level: 0, active: false }));
    }
    for (const change of changes) {
      if (change.active) this.speaking.set(change.sid, current.get(change.sid)!);
      else this.speaking.delete(change.sid);
    }
    if (changes.length === 0) return;
    for (const participant of this.participants.values()) {
      if (participant.primaryConnected)
        participant.send({ case: "speakersChanged", value: new SpeakersChanged({ speakers: changes }) });
    }
  }
}

/** Every room of the server, made on the first join and dropped when the last one leaves. */
export class Rooms<M extends RoomMember<M>> {
  private readonly rooms = new Map<string, Room<M>>();

  constructor(private readonly events: RoomEvents = kNoRoomEvents) {}

  get(name: string): Room<M> | undefined {
    return this.rooms.get(name);
  }

  getOrCreate(name: string): Room<M> {
    let room = this.rooms.get(name);
    if (!room) {
      room = new Room<M>(
        name,
        (empty) => {
          if (this.rooms.get(empty.name) === empty) this.rooms.delete(empty.name);
        },
        this.events,
      );
      this.rooms.set(name, room);
    }
    return room;
  }

  all(): Room<M>[] {
    return [...this.rooms.values()];
  }
}
