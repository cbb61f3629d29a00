// The room's video as the user sees it: which streams are fetched (watched, or peeked at for a preview), and
// each person's camera and screen track.
import {
  Track,
  type RemoteParticipant,
  type RemoteTrackPublication,
  type TrackPublication,
} from "livekit-client";
import { baseIdentity } from "../identity.ts";
import type { EngineState } from "./engine-state.ts";

export function isStreamSource(publication: TrackPublication): boolean {
  return (
    publication.source === Track.Source.ScreenShare || publication.source === Track.Source.ScreenShareAudio
  );
}

export class Streams {
  readonly watchingIds = new Set<string>();
  readonly peekingIds = new Set<string>();

  constructor(private readonly state: EngineState) {}

  /** Streams are fetched only while watched (video also for a peek); the own share's audio never. */
  applySubscription(publication: RemoteTrackPublication, participant: RemoteParticipant): void {
    if (!isStreamSource(publication)) return;
    const { source } = publication;
    const base = baseIdentity(participant.identity);
    const video = source === Track.Source.ScreenShare;
    const wanted =
      base === this.state.room?.localParticipant.identity
        ? video
        : this.watchingIds.has(base) || (video && this.peekingIds.has(base));
    publication.setSubscribed(wanted);
  }

  /** Every publication already in the room, as it is found on joining. */
  applyAll(): void {
    const room = this.state.room;
    if (!room) return;
    for (const participant of room.remoteParticipants.values()) {
      for (const publication of participant.trackPublications.values())
        this.applySubscription(publication, participant);
    }
  }

  /** Whether that user's stream audio may play: never the own share's (it would echo), and only while watched. */
  hears(userId: string): boolean {
    return userId !== this.state.room?.localParticipant.identity && this.watchingIds.has(userId);
  }

  watch(userId: string, on: boolean): void {
    if (on) this.watchingIds.add(userId);
    else this.watchingIds.delete(userId);
    this.reapply(userId);
  }

  peek(userId: string, on: boolean): void {
    if (on) this.peekingIds.add(userId);
    else this.peekingIds.delete(userId);
    this.reapply(userId);
  }

  /** The rule again for every publication of that user, the native share's participant included. */
  private reapply(userId: string): void {
    const room = this.state.room;
    if (!room) return;
    for (const participant of room.remoteParticipants.values()) {
      if (baseIdentity(participant.identity) !== userId) continue;
      for (const publication of participant.trackPublications.values())
        this.applySubscription(publication, participant);
    }
    this.state.emit("roomChanged");
  }

  isWatching(userId: string): boolean {
    return this.watchingIds.has(userId);
  }

  /** A user's video of that source; their native share's "#screen" participant counts as theirs. */
  videoTrackOf(userId: string, source: Track.Source): Track | null {
    const room = this.state.room;
    if (!room) return null;
    if (userId === room.localParticipant.identity) {
      const own = room.localParticipant.getTrackPublication(source)?.track ?? null;
      if (own || source !== Track.Source.ScreenShare) return own;
    }
    for (const participant of room.remoteParticipants.values()) {
      if (baseIdentity(participant.identity) !== userId) continue;
      const track = participant.getTrackPublication(source)?.track;
      if (track) return track;
    }
    return null;
  }

  screenTrackOf(userId: string): Track | null {
    return this.videoTrackOf(userId, Track.Source.ScreenShare);
  }

  cameraTrackOf(userId: string): Track | null {
    const track = this.videoTrackOf(userId, Track.Source.Camera);
    return track && !track.isMuted ? track : null;
  }
}
