// A media room without a network, for the engine's tests. It speaks with livekit-client's own event names,
// sources and disconnect reasons, and keeps the habits the engine relies on: a muted microphone keeps its
// publication, a failed connect disconnects the room before it rejects, a connect cut short by `disconnect`
// rejects, and a plain element refuses a volume above 1 when remote audio is not mixed through web audio.
import {
  ConnectionState,
  DisconnectReason,
  RoomEvent,
  Track,
  type AudioCaptureOptions,
  type ScreenShareCaptureOptions,
  type TrackPublishOptions,
  type VideoCaptureOptions,
  type Room,
  type RoomOptions,
} from "livekit-client";

type Listener = (...args: never[]) => void;

class Emitter {
  private readonly listeners = new Map<string, Listener[]>();

  on(event: string, listener: Listener): this {
    this.listeners.set(event, [...(this.listeners.get(event) ?? []), listener]);
    return this;
  }

  off(event: string, listener: Listener): this {
    this.listeners.set(
      event,
      (this.listeners.get(event) ?? []).filter((l) => l !== listener),
    );
    return this;
  }

  emit(event: string, ...args: unknown[]): boolean {
    const listeners = this.listeners.get(event) ?? [];
    for (const listener of listeners) (listener as (...a: unknown[]) => void)(...args);
    return listeners.length > 0;
  }
}

let nextId = 1;
const newId = (prefix: string) => `${prefix}_${nextId++}`;

/** The bits of a browser media track the engine reads. */
export class FakeMediaTrack {
  readonly id = newId("MT");
  enabled = true;
  readyState: "live" | "ended" = "live";
  constructor(
    readonly kind: "audio" | "video",
    readonly label: string,
    private readonly settings: MediaTrackSettings = {},
  ) {}
  contentHint = "";
  readonly constraints: MediaTrackConstraints[] = [];
  refuseConstraints = false;
  private readonly endListeners: (() => void)[] = [];
  getSettings(): MediaTrackSettings {
    return { ...this.settings };
  }
  async applyConstraints(constraints: MediaTrackConstraints): Promise<void> {
    if (this.refuseConstraints) throw new DOMException("Cannot satisfy constraints", "OverconstrainedError");
    this.constraints.push(constraints);
  }
  addEventListener(event: string, listener: () => void): void {
    if (event === "ended") this.endListeners.push(listener);
  }
  stop(): void {
    this.readyState = "ended";
  }
  /** The user ends the capture from the browser's own bar. */
  endByUser(): void {
    this.readyState = "ended";
    for (const listener of this.endListeners) listener();
  }
}

/** A display capture as the browser's chooser answers it. */
export class FakeCaptureStream {
  constructor(readonly tracks: FakeMediaTrack[]) {}
  getTracks(): FakeMediaTrack[] {
    return [...this.tracks];
  }
  getVideoTracks(): FakeMediaTrack[] {
    return this.tracks.filter((t) => t.kind === "video");
  }
  getAudioTracks(): FakeMediaTrack[] {
    return this.tracks.filter((t) => t.kind === "audio");
  }
}

function captureSettings(options: AudioCaptureOptions): MediaTrackSettings {
  const flag = (value: unknown, fallback: boolean) => (typeof value === "boolean" ? value : fallback);
  return {
    deviceId: typeof options.deviceId === "string" ? options.deviceId : "default",
    echoCancellation: flag(options.echoCancellation, true),
    noiseSuppression: flag(options.noiseSuppression, true),
    autoGainControl: flag(options.autoGainControl, true),
  };
}

export class FakeLocalAudioTrack {
  readonly kind = Track.Kind.Audio;
  readonly source = Track.Source.Microphone;
  isMuted = false;
  mediaStreamTrack: FakeMediaTrack;
  constructor(
    private readonly room: FakeRoom,
    public constraints: AudioCaptureOptions,
  ) {
    this.mediaStreamTrack = new FakeMediaTrack("audio", room.rooms.micLabel, captureSettings(constraints));
  }
  get id(): string {
    return this.mediaStreamTrack.id;
  }
  getSourceTrackSettings(): MediaTrackSettings {
    return this.mediaStreamTrack.getSettings();
  }
  async restartTrack(options?: AudioCaptureOptions): Promise<void> {
    this.room.rooms.restarts.push(options ?? {});
    this.mediaStreamTrack.stop();
    if (options) this.constraints = options;
    this.mediaStreamTrack = new FakeMediaTrack(
      "audio",
      this.room.rooms.micLabel,
      captureSettings(this.constraints),
    );
    this.mediaStreamTrack.enabled = !this.isMuted;
  }
  async getRTCStatsReport(): Promise<RTCStatsReport | undefined> {
    return this.room.rooms.stats ?? undefined;
  }
  processor: FakeProcessor | undefined;
  /** Like the real track: the processor is initialised first, and one that fails is never set. */
  async setProcessor(processor: FakeProcessor): Promise<void> {
    await processor.init({ track: this.mediaStreamTrack });
    if (this.processor) await this.processor.destroy();
    this.processor = processor;
  }
  async stopProcessor(): Promise<void> {
    const processor = this.processor;
    this.processor = undefined;
    await processor?.destroy();
  }
  getProcessor(): FakeProcessor | undefined {
    return this.processor;
  }
}

interface FakeProcessor {
  init(options: { track: FakeMediaTrack }): Promise<void>;
  destroy(): Promise<void>;
}

/** A local camera, screen or screen-audio track. */
export class FakeLocalMediaTrack {
  isMuted = false;
  currentBitrate = 0;
  stats: RTCStatsReport | null = null;
  constructor(
    readonly source: Track.Source,
    readonly mediaStreamTrack: FakeMediaTrack,
    readonly options: unknown = undefined,
  ) {}
  get kind(): Track.Kind {
    return this.mediaStreamTrack.kind === "audio" ? Track.Kind.Audio : Track.Kind.Video;
  }
  async getRTCStatsReport(): Promise<RTCStatsReport | undefined> {
    return this.stats ?? undefined;
  }
}

export class FakeLocalPublication {
  readonly trackSid = newId("TR");
  constructor(readonly track: FakeLocalAudioTrack | FakeLocalMediaTrack) {}
  get source() {
    return this.track.source;
  }
  get kind() {
    return this.track.kind;
  }
  get isMuted() {
    return this.track.isMuted;
  }
}

export class FakeLocalParticipant {
  identity = "";
  readonly trackPublications = new Map<string, FakeLocalPublication>();
  constructor(private readonly room: FakeRoom) {}

  getTrackPublication(source: Track.Source): FakeLocalPublication | undefined {
    return [...this.trackPublications.values()].find((publication) => publication.source === source);
  }

  get isScreenShareEnabled(): boolean {
    return this.getTrackPublication(Track.Source.ScreenShare) !== undefined;
  }

  get isCameraEnabled(): boolean {
    const publication = this.getTrackPublication(Track.Source.Camera);
    return publication !== undefined && !publication.isMuted;
  }

  private add(track: FakeLocalMediaTrack): FakeLocalPublication {
    const publication = new FakeLocalPublication(track);
    this.trackPublications.set(publication.trackSid, publication);
    this.room.emit(RoomEvent.LocalTrackPublished, publication, this);
    return publication;
  }

  private remove(source: Track.Source): void {
    const publication = this.getTrackPublication(source);
    if (!publication) return;
    this.trackPublications.delete(publication.trackSid);
    publication.track.mediaStreamTrack.stop();
    this.room.emit(RoomEvent.LocalTrackUnpublished, publication, this);
  }

  async setScreenShareEnabled(
    enabled: boolean,
    capture?: ScreenShareCaptureOptions,
    publish?: TrackPublishOptions,
  ): Promise<unknown> {
    const rooms = this.room.rooms;
    rooms.shareCalls.push({ enabled, capture, publish });
    if (!enabled) {
      this.remove(Track.Source.ScreenShare);
      this.remove(Track.Source.ScreenShareAudio);
      return undefined;
    }
    if (this.isScreenShareEnabled) return this.getTrackPublication(Track.Source.ScreenShare);
    if (rooms.shareFailure) throw rooms.shareFailure;
    const video = new FakeMediaTrack("video", "tela");
    video.refuseConstraints = rooms.refuseConstraints;
    const publication = this.add(new FakeLocalMediaTrack(Track.Source.ScreenShare, video, publish));
    if (capture?.audio)
      this.add(
        new FakeLocalMediaTrack(Track.Source.ScreenShareAudio, new FakeMediaTrack("audio", "som da tela")),
      );
    return publication;
  }

  async publishTrack(track: FakeMediaTrack, options: TrackPublishOptions = {}): Promise<unknown> {
    const rooms = this.room.rooms;
    rooms.published.push({ track, options });
    if (rooms.publishFailure?.(track)) throw new Error("publish failed");
    return this.add(new FakeLocalMediaTrack(options.source ?? Track.Source.Unknown, track, options));
  }

  async setCameraEnabled(enabled: boolean, options?: VideoCaptureOptions): Promise<unknown> {
    const rooms = this.room.rooms;
    rooms.cameraCalls.push({ enabled, options });
    if (rooms.cameraFailure) throw rooms.cameraFailure;
    if (enabled)
      return (
        this.getTrackPublication(Track.Source.Camera) ??
        this.add(new FakeLocalMediaTrack(Track.Source.Camera, new FakeMediaTrack("video", "câmera"), options))
      );
    this.remove(Track.Source.Camera);
    return undefined;
  }

  async setMicrophoneEnabled(enabled: boolean, options?: AudioCaptureOptions): Promise<unknown> {
    this.room.rooms.micCalls.push({ enabled, options });
    const failure = this.room.rooms.micFailure;
    if (failure) throw failure;
    let publication = this.getTrackPublication(Track.Source.Microphone);
    if (enabled) {
      if (publication) {
        // An existing publication is only unmuted: options given now are not used.
        publication.track.isMuted = false;
        publication.track.mediaStreamTrack.enabled = true;
        this.room.emit(RoomEvent.TrackUnmuted, publication, this);
      } else {
        const constraints = { ...this.room.options.audioCaptureDefaults, ...options };
        publication = new FakeLocalPublication(new FakeLocalAudioTrack(this.room, constraints));
        this.trackPublications.set(publication.trackSid, publication);
        this.room.emit(RoomEvent.LocalTrackPublished, publication, this);
      }
    } else if (publication) {
      publication.track.isMuted = true;
      publication.track.mediaStreamTrack.enabled = false;
      this.room.emit(RoomEvent.TrackMuted, publication, this);
    }
    return publication;
  }
}

export class FakeRemoteTrack {
  readonly sid = newId("TR");
  readonly mediaStreamTrack: FakeMediaTrack;
  readonly attachedElements: HTMLMediaElement[] = [];
  private volume: number | undefined;
  isMuted = false;
  currentBitrate = 0;
  stats: RTCStatsReport | null = null;
  constructor(
    readonly kind: Track.Kind,
    readonly source: Track.Source,
    private readonly webAudioMix: boolean,
  ) {
    this.mediaStreamTrack = new FakeMediaTrack(kind === Track.Kind.Audio ? "audio" : "video", source);
  }
  attach(): HTMLMediaElement {
    const element = document.createElement(this.kind === Track.Kind.Audio ? "audio" : "video");
    if (this.webAudioMix) {
      // Mixed playback: the element stays silent and the gain lives in the graph.
      element.volume = 0;
      element.muted = true;
    }
    this.attachedElements.push(element);
    if (this.volume !== undefined) this.setVolume(this.volume);
    return element;
  }
  detach(element?: HTMLMediaElement): HTMLMediaElement[] {
    const gone = element ? [element] : [...this.attachedElements];
    for (const el of gone) this.attachedElements.splice(this.attachedElements.indexOf(el), 1);
    return gone;
  }
  setVolume(volume: number): void {
    // Without the mix the element's own volume is set, which throws outside [0, 1] like Chromium's.
    if (!this.webAudioMix) for (const element of this.attachedElements) element.volume = volume;
    this.volume = volume;
  }
  getVolume(): number {
    return this.volume ?? 1;
  }
  async getRTCStatsReport(): Promise<RTCStatsReport | undefined> {
    return this.stats ?? undefined;
  }
}

export class FakeRemotePublication {
  readonly trackSid = newId("TR");
  track: FakeRemoteTrack | undefined;
  subscribed = false;
  readonly subscriptionRequests: boolean[] = [];
  constructor(
    private readonly room: FakeRoom,
    readonly participant: FakeRemoteParticipant,
    readonly kind: Track.Kind,
    readonly source: Track.Source,
  ) {}
  get isSubscribed(): boolean {
    return this.subscribed && this.track !== undefined;
  }
  /** Like the real client, the answer of the server comes later. */
  setSubscribed(subscribed: boolean): void {
    this.subscriptionRequests.push(subscribed);
    queueMicrotask(() => {
      if (subscribed) this.room.subscribe(this);
      else this.room.unsubscribe(this);
    });
  }
}

export class FakeRemoteParticipant {
  readonly sid = newId("PA");
  readonly trackPublications = new Map<string, FakeRemotePublication>();
  readonly audioTrackPublications = new Map<string, FakeRemotePublication>();
  constructor(readonly identity: string) {}
  getTrackPublication(source: Track.Source): FakeRemotePublication | undefined {
    return [...this.trackPublications.values()].find((publication) => publication.source === source);
  }
}

export class FakeRoom extends Emitter {
  state = ConnectionState.Disconnected;
  readonly remoteParticipants = new Map<string, FakeRemoteParticipant>();
  readonly localParticipant = new FakeLocalParticipant(this);
  canPlaybackAudio = true;
  connectedWith: { url: string; token: string } | null = null;
  readonly activeDevices = new Map<string, string>();
  private cancelConnect: ((error: Error) => void) | null = null;

  constructor(
    readonly options: RoomOptions,
    readonly rooms: FakeRooms,
  ) {
    super();
  }

  private get mixed(): boolean {
    return this.options.webAudioMix !== false;
  }

  async connect(url: string, token: string): Promise<void> {
    if (this.state === ConnectionState.Connected) return;
    this.state = ConnectionState.Connecting;
    const cut = new Promise<never>((_, reject) => (this.cancelConnect = reject));
    try {
      await Promise.race([this.rooms.connect(this, url, token), cut]);
    } catch (error) {
      this.cancelConnect = null;
      this.handleDisconnect(DisconnectReason.UNKNOWN_REASON);
      throw error;
    }
    this.cancelConnect = null;
    this.connectedWith = { url, token };
    this.localParticipant.identity = this.rooms.identity;
    this.state = ConnectionState.Connected;
    this.emit(RoomEvent.Connected);
  }

  async disconnect(): Promise<void> {
    if (this.state === ConnectionState.Disconnected) return;
    if (this.state === ConnectionState.Connecting) {
      this.cancelConnect?.(new Error("Client initiated disconnect"));
      this.cancelConnect = null;
    }
    this.handleDisconnect(DisconnectReason.CLIENT_INITIATED);
  }

  /** The server ends the session, for example because the same identity joined elsewhere. */
  dropByServer(reason: DisconnectReason): void {
    this.handleDisconnect(reason);
  }

  private handleDisconnect(reason: DisconnectReason): void {
    if (this.state === ConnectionState.Disconnected) return;
    for (const participant of this.remoteParticipants.values()) {
      for (const publication of participant.trackPublications.values()) {
        this.unsubscribe(publication);
        this.emit(RoomEvent.TrackUnpublished, publication, participant);
      }
    }
    this.remoteParticipants.clear();
    this.localParticipant.trackPublications.clear();
    this.state = ConnectionState.Disconnected;
    this.emit(RoomEvent.Disconnected, reason);
  }

  async startAudio(): Promise<void> {
    if (this.rooms.audioBlocked) {
      this.canPlaybackAudio = false;
      this.emit(RoomEvent.AudioPlaybackStatusChanged, false);
      throw new DOMException(
        "play() failed because the user didn't interact with the document first.",
        "NotAllowedError",
      );
    }
    const changed = !this.canPlaybackAudio;
    this.canPlaybackAudio = true;
    if (changed) this.emit(RoomEvent.AudioPlaybackStatusChanged, true);
  }

  async switchActiveDevice(kind: MediaDeviceKind, deviceId: string): Promise<boolean> {
    this.activeDevices.set(kind, deviceId);
    return true;
  }

  // ---- what the other side of the room does ----

  addParticipant(identity: string): FakeRemoteParticipant {
    const participant = new FakeRemoteParticipant(identity);
    this.remoteParticipants.set(identity, participant);
    this.emit(RoomEvent.ParticipantConnected, participant);
    return participant;
  }

  participantOf(identity: string): FakeRemoteParticipant {
    const participant = this.remoteParticipants.get(identity);
    if (!participant) throw new Error(`no participant ${identity}`);
    return participant;
  }

  removeParticipant(identity: string): void {
    const participant = this.remoteParticipants.get(identity);
    if (!participant) return;
    for (const publication of participant.trackPublications.values()) {
      this.unsubscribe(publication);
      this.emit(RoomEvent.TrackUnpublished, publication, participant);
    }
    this.remoteParticipants.delete(identity);
    this.emit(RoomEvent.ParticipantDisconnected, participant);
  }

  /** Publishes a remote track; the room subscribes to it at once, as automatic subscription does. */
  publish(participant: FakeRemoteParticipant, source: Track.Source): FakeRemotePublication {
    const kind =
      source === Track.Source.Microphone || source === Track.Source.ScreenShareAudio
        ? Track.Kind.Audio
        : Track.Kind.Video;
    const publication = new FakeRemotePublication(this, participant, kind, source);
    participant.trackPublications.set(publication.trackSid, publication);
    if (kind === Track.Kind.Audio) participant.audioTrackPublications.set(publication.trackSid, publication);
    this.emit(RoomEvent.TrackPublished, publication, participant);
    this.subscribe(publication);
    return publication;
  }

  subscribe(publication: FakeRemotePublication): void {
    if (publication.isSubscribed) return;
    publication.subscribed = true;
    publication.track = new FakeRemoteTrack(publication.kind, publication.source, this.mixed);
    this.emit(RoomEvent.TrackSubscribed, publication.track, publication, publication.participant);
  }

  unsubscribe(publication: FakeRemotePublication): void {
    const track = publication.track;
    publication.subscribed = false;
    if (!track) return;
    publication.track = undefined;
    this.emit(RoomEvent.TrackUnsubscribed, track, publication, publication.participant);
  }
}

/** The rooms one engine creates, and how the fake server treats them. */
export class FakeRooms {
  readonly rooms: FakeRoom[] = [];
  identity = "me";
  micLabel = "Microfone de teste";
  micFailure: Error | null = null;
  audioBlocked = false;
  stats: RTCStatsReport | null = null;
  readonly micCalls: { enabled: boolean; options?: AudioCaptureOptions }[] = [];
  readonly restarts: AudioCaptureOptions[] = [];
  readonly shareCalls: {
    enabled: boolean;
    capture?: ScreenShareCaptureOptions;
    publish?: TrackPublishOptions;
  }[] = [];
  readonly published: { track: FakeMediaTrack; options: TrackPublishOptions }[] = [];
  readonly cameraCalls: { enabled: boolean; options?: VideoCaptureOptions }[] = [];
  /** The chooser's answer to a share start: none is a share, an error is a cancel or a refusal. */
  shareFailure: Error | null = null;
  cameraFailure: Error | null = null;
  refuseConstraints = false;
  publishFailure: ((track: FakeMediaTrack) => boolean) | null = null;
  /** How a connect ends; by default it succeeds at once. */
  connect: (room: FakeRoom, url: string, token: string) => Promise<void> = async () => {};

  readonly create = (options: RoomOptions): Room => {
    const room = new FakeRoom(options, this);
    this.rooms.push(room);
    return room as unknown as Room;
  };

  get last(): FakeRoom {
    const room = this.rooms.at(-1);
    if (!room) throw new Error("no room was created");
    return room;
  }
}
