// The connection to one media room: joining (a newer join or a leave cancels one under way), the library's own
// reconnecting, and leaving, by the user's word or the room's.
import {
  ConnectionState,
  DisconnectReason,
  RoomEvent,
  Track,
  type LocalTrackPublication,
  type RemoteParticipant,
  type RemoteTrack,
  type RemoteTrackPublication,
  type Room,
  type RoomOptions,
} from "livekit-client";
import { ignoreFailure } from "../../core/failures.ts";
import type { RoomToken } from "../../core/records.ts";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readPref } from "../../shell/prefs/storage.ts";
import type { MicConstraints } from "../audio-probe.ts";
import type { EngineState } from "./engine-state.ts";

/** The rejection of a join that a leave or a newer join ended. */
export class JoinCancelled extends Error {
  constructor() {
    super("join cancelled");
    this.name = "JoinCancelled";
  }
}

/** A join in progress; a leave or a newer join cancels it. */
interface JoinAttempt {
  roomId: string;
  room: Room | null;
  /** The join already left the room the session still shows the user in. */
  leftPrevious: boolean;
  cancelled: boolean;
  done: Promise<void>;
}

/** What the rest of the engine does at each step of a room's life. */
export interface RoomParts {
  /** Before anything is awaited, while the user's press still lets the page start audio. */
  prepare(): void;
  captureOptions(): MicConstraints;
  /** Whether remote audio is mixed through web audio in the room about to be made. */
  webAudioMix(): boolean;
  made(room: Room, webAudioMix: boolean): void;
  /** Connected: the parts take up what the room already holds. */
  connected(): Promise<void>;
  /** The call is up. */
  started(): void;
  trackSubscribed(
    track: RemoteTrack,
    publication: RemoteTrackPublication,
    participant: RemoteParticipant,
  ): void;
  trackUnsubscribed(
    track: RemoteTrack,
    publication: RemoteTrackPublication,
    participant: RemoteParticipant,
  ): void;
  trackPublished(publication: RemoteTrackPublication, participant: RemoteParticipant): void;
  /** A remote track reached the page; the room hands it over as subscribed only once it is (re)connected. */
  trackArrived(track: MediaStreamTrack): void;
  /** The engine itself is taking the own share down. */
  stoppingShare(): boolean;
  /** The room is gone: each part lets go of what it held of it. */
  ended(): void;
}

export interface CallRoomDeps {
  createRoom(options: RoomOptions): Room;
  getRoomToken(roomId: string): Promise<RoomToken>;
  sounds: { join(): void; leave(): void };
}

/** The error with the room token taken out of its text; it keeps its kind for callers that look at it. */
function withoutSecret(error: unknown, secret: string): unknown {
  if (!secret || !(error instanceof Error)) return error;
  const hide = (text: string) => text.split(secret).join("<token>");
  try {
    error.message = hide(error.message);
    if (error.stack) error.stack = hide(error.stack);
    return error;
  } catch {
    return new Error(hide(error.message));
  }
}

/** The room's connection engine's event of a track that reached the page, before the room has looked at it. */
const kMediaTrackAdded = "mediaTrackAdded";
interface TrackArrivals {
  on(event: typeof kMediaTrackAdded, listener: (track: MediaStreamTrack) => void): unknown;
}

export class CallRoom {
  #joining: JoinAttempt | null = null;

  constructor(
    private readonly state: EngineState,
    private readonly deps: CallRoomDeps,
    private readonly parts: RoomParts,
  ) {}

  join(roomId: string): Promise<void> {
    if (roomId === this.state.roomId) return Promise.resolve();
    if (this.#joining?.roomId === roomId) return this.#joining.done;
    const previous = this.#joining;
    if (previous) previous.cancelled = true;
    const attempt: JoinAttempt = {
      roomId,
      room: null,
      leftPrevious: previous?.leftPrevious ?? false,
      cancelled: false,
      done: Promise.resolve(),
    };
    this.#joining = attempt;
    attempt.done = this.runJoin(attempt);
    return attempt.done;
  }

  private async runJoin(attempt: JoinAttempt): Promise<void> {
    const { state } = this;
    const { roomId } = attempt;
    let secret = "";
    try {
      this.parts.prepare();
      if (state.room) {
        if (state.roomId !== null) attempt.leftPrevious = true;
        await this.teardown();
        // The end of the room closed the audio context made above; the new room's is made now.
        this.parts.prepare();
      }
      this.throwIfCancelled(attempt);
      const { livekitUrl, token } = await this.deps.getRoomToken(roomId);
      secret = token;
      this.throwIfCancelled(attempt);

      const webAudioMix = this.parts.webAudioMix();
      const speakerId = readPref(PREF_KEYS.speakerId);
      const room = this.deps.createRoom({
        adaptiveStream: { pixelDensity: "screen" },
        dynacast: true,
        webAudioMix,
        audioCaptureDefaults: this.parts.captureOptions(),
        ...(speakerId && { audioOutput: { deviceId: speakerId } }),
      });
      attempt.room = room;
      state.room = room;
      this.parts.made(room, webAudioMix);
      this.listenTo(room);

      await room.connect(livekitUrl, token);
      this.throwIfCancelled(attempt);
      if (room.state === ConnectionState.Disconnected) throw new Error("a sala caiu enquanto entrava");
      state.roomId = roomId;

      await this.parts.connected();
      this.throwIfCancelled(attempt);
      try {
        await room.startAudio();
      } catch {
        state.emit("audioBlocked", true);
      }
      this.throwIfCancelled(attempt);

      this.#joining = null;
      this.parts.started();
      this.deps.sounds.join();
      state.emit("connected", roomId);
    } catch (error) {
      if (attempt.cancelled || this.#joining !== attempt) throw new JoinCancelled();
      this.#joining = null;
      if (attempt.room && state.room === attempt.room) await this.teardown();
      // The room the session still shows was left on the way: it must hear of it, once.
      if (attempt.leftPrevious) state.emit("disconnected", null);
      throw withoutSecret(error, secret);
    }
  }

  private throwIfCancelled(attempt: JoinAttempt): void {
    if (attempt.cancelled) throw new JoinCancelled();
  }

  /** Leaves the room with the leave sound; a join under way ends too. Not in a room and not joining: nothing. */
  async leave(reason?: string): Promise<void> {
    const joining = this.#joining;
    if (this.state.roomId === null && !joining) return;
    // A join that has left the previous room still counts as that room for the session.
    const inRoom = this.state.roomId !== null || (joining?.leftPrevious ?? false);
    if (inRoom) this.deps.sounds.leave();
    await this.disconnect(inRoom, reason);
  }

  /** Ends the room and any join under way; `emit` tells the session so. */
  async disconnect(emit: boolean, reason?: string): Promise<void> {
    if (this.#joining) {
      this.#joining.cancelled = true;
      this.#joining = null;
    }
    await this.teardown();
    if (emit) this.state.emit("disconnected", reason ?? null);
  }

  private cleanup(reason?: string): void {
    void this.disconnect(true, reason);
  }

  /** Ends the current room, connected or still connecting, without a word to anyone. */
  private async teardown(): Promise<void> {
    const room = this.state.room;
    this.state.room = null;
    this.state.roomId = null;
    this.parts.ended();
    if (room)
      await room.disconnect().catch(ignoreFailure("a room that cannot say goodbye is left all the same"));
  }

  private listenTo(room: Room): void {
    const { state } = this;
    const current = () => room === state.room;
    // The library holds a track back while the room reconnects, which takes as long as its own tracks take to be
    // published again; the media of the held track arrives meanwhile.
    (room.engine as unknown as TrackArrivals | undefined)?.on?.(
      kMediaTrackAdded,
      (track: MediaStreamTrack) => {
        if (current()) this.parts.trackArrived(track);
      },
    );
    const changed = () => {
      if (current()) state.emit("roomChanged");
    };
    room
      .on(RoomEvent.TrackSubscribed, (track, publication, participant) => {
        if (current()) this.parts.trackSubscribed(track, publication, participant);
      })
      .on(RoomEvent.TrackUnsubscribed, (track, publication, participant) => {
        if (current()) this.parts.trackUnsubscribed(track, publication, participant);
      })
      .on(RoomEvent.TrackPublished, (publication, participant) => {
        if (!current()) return;
        this.parts.trackPublished(publication, participant);
        state.emit("roomChanged");
      })
      .on(RoomEvent.TrackUnpublished, changed)
      .on(RoomEvent.ParticipantConnected, changed)
      .on(RoomEvent.ParticipantDisconnected, changed)
      .on(RoomEvent.TrackMuted, changed)
      .on(RoomEvent.TrackUnmuted, changed)
      .on(RoomEvent.LocalTrackPublished, changed)
      .on(RoomEvent.LocalTrackUnpublished, (publication: LocalTrackPublication) => {
        if (!current()) return;
        if (publication.source === Track.Source.ScreenShare && !this.parts.stoppingShare())
          state.emit("shareEnded");
        state.emit("roomChanged");
      })
      .on(RoomEvent.AudioPlaybackStatusChanged, () => {
        if (current()) state.emit("audioBlocked", !room.canPlaybackAudio);
      })
      .on(RoomEvent.Reconnecting, () => this.onReconnecting(room))
      .on(RoomEvent.SignalReconnecting, () => this.onReconnecting(room))
      .on(RoomEvent.Reconnected, () => {
        if (current() && state.roomId !== null) state.emit("reconnected", state.roomId);
      })
      .on(RoomEvent.Disconnected, (reason) => {
        // A connect that fails disconnects the room first; the join reports that failure itself.
        if (!current() || (this.#joining?.room === room && state.roomId === null)) return;
        if (reason === DisconnectReason.DUPLICATE_IDENTITY) return this.cleanup("takeover");
        // The library gave up reconnecting, or the media server put the user out: the call ends as a leave does.
        this.deps.sounds.leave();
        this.cleanup();
      });
  }

  /** The session shows the call as reconnecting until the room is back ("reconnected") or gone ("disconnected"). */
  private onReconnecting(room: Room): void {
    if (room !== this.state.room || this.state.roomId === null) return;
    this.state.emit("reconnecting", this.state.roomId);
  }
}
