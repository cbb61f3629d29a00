// The one connection of the main window to a media room: joining and leaving, the microphone's on/off state,
// remote audio with its volumes, devices, who is speaking and the round-trip time.
import {
  ConnectionState,
  DisconnectReason,
  Room,
  RoomEvent,
  Track,
  type LocalAudioTrack,
  type LocalTrack,
  type RemoteAudioTrack,
  type RemoteParticipant,
  type RemoteTrack,
  type RemoteTrackPublication,
  type RoomOptions,
  type TrackPublication,
} from "livekit-client";
import { ignoreFailure } from "../core/failures.ts";
import type { RoomToken } from "../core/records.ts";
import type { CallEngineEvents } from "../core/session/calls.ts";
import type { ScopedLogger } from "../shell/logging/logging.ts";
import { PREF_KEYS } from "../shell/prefs/keys.ts";
import { readPref, writePref } from "../shell/prefs/storage.ts";
import type { MicConstraints, MicSource, VoiceHooks } from "./audio-probe.ts";
import { baseIdentity } from "./identity.ts";
import {
  deliverLevel,
  micLevelListeners,
  micTestLevelListeners,
  onMicLevel,
  onMicTestLevel,
} from "./mic-levels.ts";
import {
  denoiseOf,
  gateSettings,
  isAiNoiseMode,
  noiseMode,
  normaliseGate,
  preferredAiNoiseMode,
  storeGateSettings,
  storeNoiseMode,
  type Denoise,
  type GateLevel,
  type GateSettings,
  type NoiseMode,
} from "./mic-settings.ts";
import {
  currentPreset,
  getSharePreset,
  preferMonitorCapture,
  setShareAudioPref,
  setShareCodec,
  setShareHwAccel,
  setSharePreset,
  shareAudioOptions,
  shareAudioPref,
  shareCodec,
  shareConstraints,
  shareHwAccel,
} from "./share.ts";
import { sharePublishOptions } from "./share-publish.ts";
import { FrameRates, screenStatsFrom, type ScreenStats, type StatsEntries } from "./stream-stats.ts";
import {
  isRelayed,
  mediaPathOf,
  rttMsOf,
  selectedCandidatePair,
  type StatsEntry,
  type StatsSource,
} from "./latency.ts";
import {
  ANALYSER_FFT_SIZE,
  SPEAKING_TICK_MS,
  holdMsOf,
  rmsOf,
  sameMembers,
  voiceThresholdOf,
} from "./speaking.ts";
import { clampGain, loadVolumeMap, saveVolumeMap } from "./volumes.ts";

/** The engine's events, as the session hears them. */
export type VoiceEvents = CallEngineEvents;

export type AudioDeviceKind = "audioinput" | "audiooutput";
export type { NoiseMode };

/** The microphone chain as the engine drives it; `MicProcessor` in the page, a fake in tests. */
export interface MicChain {
  readonly denoise: Denoise;
  readonly processedTrack?: MediaStreamTrack;
  init(options: { track: MediaStreamTrack }): Promise<void>;
  setGate(settings: GateSettings): void;
  destroy(): Promise<void>;
}

export type MicChainFactory = (options: {
  denoise: Denoise;
  gate: GateSettings;
  onLevel: (level: GateLevel) => void;
}) => MicChain;

interface MicTest {
  stream: MediaStream;
  processor: MicChain | null;
  audio: HTMLAudioElement;
  gen: number;
}

/** What the engine uses of the audio diagnostics. */
export interface EngineProbe {
  applyEchoCancelProbe(constraints: MicConstraints): MicConstraints;
  mixOff(): boolean;
  reportMicSettings(track: MicSource | null): void;
  registerVoiceHooks(hooks: VoiceHooks): void;
  probeLog(text: string): void;
}

export interface VoiceEngineDeps {
  createRoom(options: RoomOptions): Room;
  getRoomToken(roomId: string): Promise<RoomToken>;
  sounds: { join(): void; leave(): void; shareStart(): void; shareStop(): void };
  probe: EngineProbe;
  log: Pick<ScopedLogger, "info" | "warn">;
  /** The speaking analysers' context; may throw where the page has no audio. */
  createAudioContext(): AudioContext;
  now(): number;
  /** The browser's display capture; the page's own unless a test hands one in. */
  displayMedia?(options: DisplayMediaStreamOptions): Promise<MediaStream>;
  /** The microphone chain's code, a separate script loaded at first use. */
  loadMicChain?(): Promise<MicChainFactory>;
  /** The microphone capture of the microphone test. */
  userMedia?(constraints: MediaStreamConstraints): Promise<MediaStream>;
}

const loadBrowserMicChain = async (): Promise<MicChainFactory> => {
  const { MicProcessor } = await import("./mic-processor.ts");
  return (options) => new MicProcessor(options);
};

interface SpeakingAnalyser {
  analyser: AnalyserNode;
  source: MediaStreamAudioSourceNode;
  data: Uint8Array<ArrayBuffer>;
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

/** The rejection of a join that a leave or a newer join ended. */
export class JoinCancelled extends Error {
  constructor() {
    super("join cancelled");
    this.name = "JoinCancelled";
  }
}

const LATENCY_INTERVAL_MS = 2000;
const CHAIN_FAILED = "[mic] cadeia do microfone falhou — seguindo sem filtro";
const TEST_CHAIN_FAILED = "[mic] teste: cadeia falhou — tocando sem filtro";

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

export class VoiceEngine {
  room: Room | null = null;
  roomId: string | null = null;
  muted = false;
  deafened = false;
  readonly userVolumes: Map<string, number> = loadVolumeMap(PREF_KEYS.volumes);
  readonly streamVolumes: Map<string, number> = loadVolumeMap(PREF_KEYS.streamVolumes);
  readonly watchingIds = new Set<string>();
  readonly peekingIds = new Set<string>();
  stoppingShare = false;
  micProcessor: MicChain | null = null;
  micTest: MicTest | null = null;

  static readonly levelListeners = micLevelListeners;
  static readonly micTestLevelListeners = micTestLevelListeners;

  private speakCtx: AudioContext | null = null;
  private readonly speakAnalysers = new Map<string, SpeakingAnalyser>();
  private readonly speakLastVoice = new Map<string, number>();
  private speakEmitted = new Set<string>();
  private speakTimer: ReturnType<typeof setInterval> | null = null;
  private latencyTimer: ReturnType<typeof setInterval> | null = null;
  private selfMicTrackId: string | null = null;
  private rttPairId: string | null = null;
  private readonly audioElements = new Map<RemoteTrack, HTMLMediaElement>();
  // The screen statistics' frame counters between polls.
  private readonly frameRates = new FrameRates();
  private readonly handlers: Partial<VoiceEvents> = {};

  /** Whether the current room mixes remote audio through web audio; without it an element plays at most at 1. */
  private webAudioMix = true;
  private joining: JoinAttempt | null = null;

  constructor(private readonly deps: VoiceEngineDeps) {}

  on<E extends keyof VoiceEvents>(event: E, handler: VoiceEvents[E]): void {
    this.handlers[event] = handler;
  }

  private emit<E extends keyof VoiceEvents>(event: E, ...args: Parameters<VoiceEvents[E]>): void {
    const handler = this.handlers[event] as ((...a: Parameters<VoiceEvents[E]>) => void) | undefined;
    handler?.(...args);
  }

  get connected(): boolean {
    return this.roomId !== null;
  }

  // ---- joining and leaving ----

  join(roomId: string): Promise<void> {
    if (roomId === this.roomId) return Promise.resolve();
    if (this.joining?.roomId === roomId) return this.joining.done;
    const previous = this.joining;
    if (previous) previous.cancelled = true;
    const attempt: JoinAttempt = {
      roomId,
      room: null,
      leftPrevious: previous?.leftPrevious ?? false,
      cancelled: false,
      done: Promise.resolve(),
    };
    this.joining = attempt;
    attempt.done = this.runJoin(attempt);
    return attempt.done;
  }

  private async runJoin(attempt: JoinAttempt): Promise<void> {
    const { roomId } = attempt;
    let secret = "";
    try {
      this.ensureSpeakCtx();
      if (this.room) {
        if (this.roomId !== null) attempt.leftPrevious = true;
        await this.teardown();
      }
      this.throwIfCancelled(attempt);
      const { livekitUrl, token } = await this.deps.getRoomToken(roomId);
      secret = token;
      this.throwIfCancelled(attempt);

      const webAudioMix = !this.deps.probe.mixOff();
      const speakerId = readPref(PREF_KEYS.speakerId);
      const room = this.deps.createRoom({
        adaptiveStream: { pixelDensity: "screen" },
        dynacast: true,
        webAudioMix,
        audioCaptureDefaults: this.micCaptureOptions(),
        ...(speakerId && { audioOutput: { deviceId: speakerId } }),
      });
      attempt.room = room;
      this.room = room;
      this.webAudioMix = webAudioMix;
      this.deps.probe.registerVoiceHooks({
        republish: () => this.reapplyMicForProbe(),
        audioElements: () => [...this.audioElements.values()],
      });
      this.listenTo(room);

      await room.connect(livekitUrl, token);
      this.throwIfCancelled(attempt);
      if (room.state === ConnectionState.Disconnected) throw new Error("a sala caiu enquanto entrava");
      this.roomId = roomId;

      for (const participant of room.remoteParticipants.values()) {
        for (const publication of participant.trackPublications.values()) {
          this.applyStreamSubscription(publication, participant);
        }
      }
      await this.applyMicState();
      this.throwIfCancelled(attempt);
      try {
        await room.startAudio();
      } catch {
        this.emit("audioBlocked", true);
      }
      this.throwIfCancelled(attempt);

      this.joining = null;
      this.startLatencyProbe();
      this.startSpeakingLoop();
      this.deps.sounds.join();
      this.emit("connected", roomId);
    } catch (error) {
      if (attempt.cancelled || this.joining !== attempt) throw new JoinCancelled();
      this.joining = null;
      if (attempt.room && this.room === attempt.room) await this.teardown();
      // The room the session still shows was left on the way: it must hear of it, once.
      if (attempt.leftPrevious) this.emit("disconnected", null);
      throw withoutSecret(error, secret);
    }
  }

  private throwIfCancelled(attempt: JoinAttempt): void {
    if (attempt.cancelled) throw new JoinCancelled();
  }

  /** Leaves the room with the leave sound; a join under way ends too. Not in a room and not joining: nothing. */
  async leave(reason?: string): Promise<void> {
    const joining = this.joining;
    if (this.roomId === null && !joining) return;
    // A join that has left the previous room still counts as that room for the session.
    const inRoom = this.roomId !== null || (joining?.leftPrevious ?? false);
    if (inRoom) this.deps.sounds.leave();
    await this.disconnectRoom(inRoom, reason);
  }

  async disconnectRoom(emit: boolean, reason?: string): Promise<void> {
    if (this.joining) {
      this.joining.cancelled = true;
      this.joining = null;
    }
    await this.teardown();
    if (emit) this.emit("disconnected", reason ?? null);
  }

  cleanup(reason?: string): void {
    void this.disconnectRoom(true, reason);
  }

  /** Ends the current room, connected or still connecting, without a word to anyone. */
  private async teardown(): Promise<void> {
    const room = this.room;
    this.room = null;
    this.roomId = null;
    this.watchingIds.clear();
    this.stopSpeakingLoop();
    this.stopLatencyProbe();
    for (const [track, element] of this.audioElements) {
      track.detach(element);
      element.remove();
    }
    this.audioElements.clear();
    if (room)
      await room.disconnect().catch(ignoreFailure("a room that cannot say goodbye is left all the same"));
    // The chain ends with the room's tracks.
    this.micProcessor = null;
  }

  private listenTo(room: Room): void {
    const current = () => room === this.room;
    const changed = () => {
      if (current()) this.emit("roomChanged");
    };
    room
      .on(RoomEvent.TrackSubscribed, (track, publication, participant) => {
        if (current()) this.onTrackSubscribed(room, track, publication, participant);
      })
      .on(RoomEvent.TrackUnsubscribed, (track, publication, participant) => {
        if (current()) this.onTrackUnsubscribed(track, publication, participant);
      })
      .on(RoomEvent.TrackPublished, (publication, participant) => {
        if (!current()) return;
        this.applyStreamSubscription(publication, participant);
        this.emit("roomChanged");
      })
      .on(RoomEvent.TrackUnpublished, changed)
      .on(RoomEvent.ParticipantConnected, changed)
      .on(RoomEvent.ParticipantDisconnected, changed)
      .on(RoomEvent.TrackMuted, changed)
      .on(RoomEvent.TrackUnmuted, changed)
      .on(RoomEvent.LocalTrackPublished, changed)
      .on(RoomEvent.LocalTrackUnpublished, (publication) => {
        if (!current()) return;
        if (publication.source === Track.Source.ScreenShare && !this.stoppingShare) this.emit("shareEnded");
        this.emit("roomChanged");
      })
      .on(RoomEvent.AudioPlaybackStatusChanged, () => {
        if (current()) this.emit("audioBlocked", !room.canPlaybackAudio);
      })
      .on(RoomEvent.Reconnecting, () => this.onReconnecting(room))
      .on(RoomEvent.SignalReconnecting, () => this.onReconnecting(room))
      .on(RoomEvent.Reconnected, () => {
        if (current() && this.roomId !== null) this.emit("reconnected", this.roomId);
      })
      .on(RoomEvent.Disconnected, (reason) => {
        // A connect that fails disconnects the room first; the join reports that failure itself.
        if (!current() || (this.joining?.room === room && this.roomId === null)) return;
        if (reason === DisconnectReason.DUPLICATE_IDENTITY) return this.cleanup("takeover");
        // The library gave up reconnecting, or the media server put the user out: the call ends as a leave does.
        this.deps.sounds.leave();
        this.cleanup();
      });
  }

  /** The session shows the call as reconnecting until the room is back ("reconnected") or gone ("disconnected"). */
  private onReconnecting(room: Room): void {
    if (room !== this.room || this.roomId === null) return;
    this.emit("reconnecting", this.roomId);
  }

  private onTrackSubscribed(
    room: Room,
    track: RemoteTrack,
    publication: RemoteTrackPublication,
    participant: RemoteParticipant,
  ): void {
    if (track.kind === Track.Kind.Audio) {
      const base = baseIdentity(participant.identity);
      if (publication.source === Track.Source.ScreenShareAudio) {
        // Own share audio would echo back; a stream not watched is not heard. Refused before anything plays.
        if (base === room.localParticipant.identity || !this.watchingIds.has(base)) {
          publication.setSubscribed(false);
          track.detach();
          return;
        }
      }
      const element = track.attach();
      element.setAttribute("data-dravo-audio", "1");
      document.body.appendChild(element);
      this.audioElements.set(track, element);
      this.applyVolume(track, publication.source, base);
      if (publication.source === Track.Source.Microphone) {
        this.attachSpeakingAnalyser(participant.identity, track.mediaStreamTrack);
      }
    }
    this.emit("roomChanged");
  }

  private onTrackUnsubscribed(
    track: RemoteTrack,
    publication: RemoteTrackPublication,
    participant: RemoteParticipant,
  ): void {
    if (track.kind === Track.Kind.Audio) {
      this.audioElements.get(track)?.remove();
      this.audioElements.delete(track);
      if (publication.source === Track.Source.Microphone) this.detachSpeakingAnalyser(participant.identity);
    }
    track.detach();
    this.emit("roomChanged");
  }

  /** Streams are fetched only while watched (video also for a peek); the own share's audio never. */
  applyStreamSubscription(publication: RemoteTrackPublication, participant: RemoteParticipant): void {
    if (!this.isStreamSource(publication)) return;
    const { source } = publication;
    const base = baseIdentity(participant.identity);
    const video = source === Track.Source.ScreenShare;
    const wanted =
      base === this.room?.localParticipant.identity
        ? video
        : this.watchingIds.has(base) || (video && this.peekingIds.has(base));
    publication.setSubscribed(wanted);
  }

  isStreamSource(publication: TrackPublication): boolean {
    return (
      publication.source === Track.Source.ScreenShare || publication.source === Track.Source.ScreenShareAudio
    );
  }

  watchStream(userId: string, on: boolean): void {
    if (on) this.watchingIds.add(userId);
    else this.watchingIds.delete(userId);
    this.reapplyStreamSubscriptions(userId);
  }

  peekStream(userId: string, on: boolean): void {
    if (on) this.peekingIds.add(userId);
    else this.peekingIds.delete(userId);
    this.reapplyStreamSubscriptions(userId);
  }

  /** The rule again for every publication of that user, the native share's participant included. */
  reapplyStreamSubscriptions(userId: string): void {
    const room = this.room;
    if (!room) return;
    for (const participant of room.remoteParticipants.values()) {
      if (baseIdentity(participant.identity) !== userId) continue;
      for (const publication of participant.trackPublications.values())
        this.applyStreamSubscription(publication, participant);
    }
    this.emit("roomChanged");
  }

  isWatching(userId: string): boolean {
    return this.watchingIds.has(userId);
  }

  get watchedIds(): Set<string> {
    return new Set(this.watchingIds);
  }

  // ---- screen and camera ----

  static getSharePreset = getSharePreset;
  static setSharePreset = setSharePreset;
  static shareCodec = shareCodec;
  static setShareCodec = setShareCodec;
  static shareHwAccel = shareHwAccel;
  static setShareHwAccel = setShareHwAccel;
  static shareAudioPref = shareAudioPref;
  static setShareAudioPref = setShareAudioPref;

  get localSharing(): boolean {
    return this.room?.localParticipant.isScreenShareEnabled ?? false;
  }

  get localCameraOn(): boolean {
    return this.room?.localParticipant.isCameraEnabled ?? false;
  }

  private preferMonitor(): void {
    if (!this.deps.displayMedia) preferMonitorCapture();
  }

  startScreenShare(): Promise<boolean> {
    return this.enableShare(true);
  }

  async enableShare(playSound: boolean): Promise<boolean> {
    const room = this.room;
    if (!room) return false;
    this.preferMonitor();
    const preset = currentPreset();
    try {
      const audio = shareAudioOptions();
      await room.localParticipant.setScreenShareEnabled(
        true,
        {
          audio: audio ?? false,
          contentHint: preset.hint,
          resolution: { width: preset.width, height: preset.height, frameRate: preset.fps },
        },
        sharePublishOptions(preset),
      );
    } catch {
      // the chooser was cancelled, or the capture or its publication failed: no share
      return false;
    }
    const track = room.localParticipant.getTrackPublication(Track.Source.ScreenShare)?.track;
    await track?.mediaStreamTrack
      .applyConstraints(shareConstraints(preset))
      .catch(ignoreFailure("the encoder keeps its present size; the preset is only a wish"));
    if (playSound) this.deps.sounds.shareStart();
    return true;
  }

  /** Another source, or the same at a new preset; true while a share still runs afterwards. */
  async switchScreenShareSource(): Promise<boolean> {
    const room = this.room;
    if (!room || !this.localSharing) return false;
    this.preferMonitor();
    const preset = currentPreset();
    const audio = shareAudioOptions();
    let capture: MediaStream;
    try {
      const request: DisplayMediaStreamOptions = { video: true, audio: audio ?? false };
      capture = await (this.deps.displayMedia
        ? this.deps.displayMedia(request)
        : navigator.mediaDevices.getDisplayMedia(request));
    } catch {
      return true; // cancelled or refused: the running share goes on
    }
    const video = capture.getVideoTracks()[0];
    if (!video) {
      for (const track of capture.getTracks()) track.stop();
      return true;
    }
    this.stoppingShare = true;
    try {
      const participant = room.localParticipant;
      await participant.setScreenShareEnabled(false);
      try {
        video.contentHint = preset.hint;
      } catch {
        // a hint is only advice to the encoder
      }
      await video
        .applyConstraints(shareConstraints(preset))
        .catch(ignoreFailure("the encoder keeps its present size; the preset is only a wish"));
      await participant.publishTrack(video, {
        ...sharePublishOptions(preset),
        source: Track.Source.ScreenShare,
      });
      const sound = capture.getAudioTracks()[0];
      if (sound) {
        await participant
          .publishTrack(sound, { source: Track.Source.ScreenShareAudio, dtx: false })
          .catch(() => sound.stop());
      }
      video.addEventListener(
        "ended",
        () =>
          void participant
            .setScreenShareEnabled(false)
            .catch(ignoreFailure("the shared track has ended; nothing of it is sent any more")),
      );
      return true;
    } catch {
      for (const track of capture.getTracks()) track.stop();
      return false;
    } finally {
      this.stoppingShare = false;
    }
  }

  async stopScreenShare(): Promise<void> {
    const room = this.room;
    if (!room || !this.localSharing) return;
    this.stoppingShare = true;
    try {
      await room.localParticipant.setScreenShareEnabled(false);
    } finally {
      this.stoppingShare = false;
    }
    this.deps.sounds.shareStop();
  }

  async setCameraEnabled(on: boolean): Promise<boolean> {
    const room = this.room;
    if (!room) return false;
    try {
      await room.localParticipant.setCameraEnabled(
        on,
        on ? { resolution: { width: 640, height: 360, frameRate: 20, aspectRatio: 16 / 9 } } : undefined,
      );
    } catch {
      // no camera, or it was refused: the state below says what is on
    }
    this.emit("roomChanged");
    return room.localParticipant.isCameraEnabled;
  }

  /** A user's video of that source; their native share's "#screen" participant counts as theirs. */
  videoTrackOf(userId: string, source: Track.Source): Track | null {
    const room = this.room;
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

  async screenStatsOf(userId: string): Promise<ScreenStats | null> {
    try {
      const track = this.screenTrackOf(userId) as (RemoteTrack | LocalTrack) | null;
      if (!track) return null;
      const report = (await track.getRTCStatsReport()) as StatsEntries | undefined;
      if (!report) return null;
      return screenStatsFrom(report, track.currentBitrate, this.frameRates);
    } catch {
      return null;
    }
  }

  // ---- microphone ----

  static noiseMode = noiseMode;
  static preferredAiNoiseMode = preferredAiNoiseMode;
  static gateSettings = gateSettings;
  static isAiNoiseMode = isAiNoiseMode;

  static onMicLevel = onMicLevel;
  static onMicTestLevel = onMicTestLevel;

  micCaptureOptions(): MicConstraints {
    const micId = readPref(PREF_KEYS.micId);
    return this.deps.probe.applyEchoCancelProbe({
      ...(micId && { deviceId: micId }),
      echoCancellation: true,
      noiseSuppression: noiseMode() === "browser",
    });
  }

  /** The local microphone track, muted or not. */
  micTrack(): LocalAudioTrack | null {
    const track = this.room?.localParticipant.getTrackPublication(Track.Source.Microphone)?.track;
    return track?.kind === Track.Kind.Audio ? (track as LocalAudioTrack) : null;
  }

  private reportMic(): void {
    const track = this.micTrack();
    this.deps.probe.reportMicSettings(
      track && { label: track.mediaStreamTrack.label, getSettings: () => track.getSourceTrackSettings() },
    );
  }

  /**
   * Publishes the microphone while neither muted nor deafened. Off keeps the publication and mutes it, so the
   * latency probe still has its statistics; on unmutes it, or captures and publishes it the first time.
   */
  async applyMicState(): Promise<void> {
    const room = this.room;
    if (!room) return;
    const enabled = !this.muted && !this.deafened;
    try {
      await room.localParticipant.setMicrophoneEnabled(
        enabled,
        enabled ? this.micCaptureOptions() : undefined,
      );
      if (enabled && room === this.room) this.reportMic();
    } catch {
      // no microphone, or it was refused: the call goes on listening only
      return;
    }
    if (enabled && room === this.room) await this.applyMicProcessor();
  }

  /** Captures the microphone again with the current options; unmuting alone would keep the old ones. */
  async restartMicCapture(): Promise<void> {
    const track = this.micTrack();
    if (!track) {
      await this.applyMicState();
      return;
    }
    await track.restartTrack(this.micCaptureOptions());
    this.reportMic();
    await this.applyMicProcessor();
  }

  async reapplyMicForProbe(): Promise<void> {
    if (!this.room) {
      this.deps.probe.probeLog("(sem sala conectada)");
      return;
    }
    if (this.muted || this.deafened) {
      this.deps.probe.probeLog("microfone mudo — a rota do áudio só muda com captura ativa");
      return;
    }
    await this.restartMicCapture();
  }

  async setMuted(muted: boolean): Promise<void> {
    this.muted = muted;
    await this.applyMicState();
  }

  async setDeafened(deafened: boolean): Promise<void> {
    this.deafened = deafened;
    this.applyAllVolumes();
    await this.applyMicState();
  }

  // ---- microphone chain ----

  private loadMicChain(): Promise<MicChainFactory> {
    return (this.deps.loadMicChain ?? loadBrowserMicChain)();
  }

  /**
   * Stores the mode and applies it: the capture is taken again so that the browser's own suppression follows it
   * (unmuting an existing track would keep the old capture options), then the chain is rebuilt.
   */
  async setNoiseMode(mode: NoiseMode): Promise<void> {
    storeNoiseMode(mode);
    if (this.micTest) await this.rebuildMicTest();
    if (!this.room || this.muted || this.deafened) return;
    try {
      const track = this.micTrack();
      if (this.micProcessor && track)
        await track.stopProcessor().catch(ignoreFailure("the processor goes with the track it ran on"));
      this.micProcessor = null;
      await this.restartMicCapture();
    } catch {
      // the microphone stays as it was
    }
  }

  async setGateSettings(settings: GateSettings): Promise<void> {
    const gate = normaliseGate(settings);
    storeGateSettings(gate);
    this.micTest?.processor?.setGate(gate);
    if (this.micProcessor) {
      this.micProcessor.setGate(gate);
      if (gate.mode === "off" && this.micProcessor.denoise === "none") await this.applyMicProcessor();
      return;
    }
    if (gate.mode !== "off" && this.room && !this.muted && !this.deafened) await this.applyMicProcessor();
  }

  /** Attaches, updates or removes the call microphone's chain; a chain that cannot start leaves the raw microphone. */
  async applyMicProcessor(): Promise<void> {
    const track = this.micTrack();
    if (!track) return;
    const denoise = denoiseOf(noiseMode());
    const gate = gateSettings();
    const needed = denoise !== "none" || gate.mode !== "off";
    if (this.micProcessor && track.getProcessor() !== (this.micProcessor as unknown))
      this.micProcessor = null;
    try {
      if (!needed) {
        if (this.micProcessor) await track.stopProcessor();
        this.micProcessor = null;
        return;
      }
      if (this.micProcessor?.denoise === denoise) {
        this.micProcessor.setGate(gate);
        return;
      }
      if (this.micProcessor) {
        await track.stopProcessor().catch(ignoreFailure("the processor goes with the track it ran on"));
        this.micProcessor = null;
      }
      const create = await this.loadMicChain();
      const chain = create({ denoise, gate, onLevel: (level) => deliverLevel(micLevelListeners, level) });
      await track.setProcessor(chain as unknown as Parameters<LocalAudioTrack["setProcessor"]>[0]);
      this.micProcessor = chain;
    } catch (error) {
      this.deps.log.warn(CHAIN_FAILED, { error: String(error) });
      this.micProcessor = null;
    }
  }

  get micTesting(): boolean {
    return this.micTest !== null;
  }

  /** Plays the microphone back through the chain of the current settings; a refused microphone rejects. */
  async startMicTest(): Promise<void> {
    if (this.micTest) return;
    const micId = readPref(PREF_KEYS.micId);
    const constraints: MediaStreamConstraints = {
      audio: {
        ...(micId && { deviceId: { ideal: micId } }),
        echoCancellation: true,
        noiseSuppression: noiseMode() === "browser",
        autoGainControl: true,
      },
    };
    const stream = await (this.deps.userMedia
      ? this.deps.userMedia(constraints)
      : navigator.mediaDevices.getUserMedia(constraints));
    if (this.micTest) {
      // another start got there first
      for (const track of stream.getTracks()) track.stop();
      return;
    }
    const audio = document.createElement("audio");
    audio.autoplay = true;
    const speakerId = readPref(PREF_KEYS.speakerId);
    const sink = audio as HTMLAudioElement & { setSinkId?(id: string): Promise<void> };
    if (speakerId && typeof sink.setSinkId === "function")
      await sink.setSinkId(speakerId).catch(ignoreFailure("the system's output device plays instead"));
    this.micTest = { stream, processor: null, audio, gen: 0 };
    await this.rebuildMicTest();
  }

  async rebuildMicTest(): Promise<void> {
    const test = this.micTest;
    if (!test) return;
    const gen = ++test.gen;
    const old = test.processor;
    test.processor = null;
    await old?.destroy().catch(ignoreFailure("the old chain is dropped either way"));
    const track = test.stream.getAudioTracks()[0];
    if (!track) return;
    let chain: MicChain | null = null;
    try {
      const create = await this.loadMicChain();
      chain = create({
        denoise: denoiseOf(noiseMode()),
        gate: gateSettings(),
        onLevel: (level) => deliverLevel(micTestLevelListeners, level),
      });
      await chain.init({ track });
    } catch (error) {
      this.deps.log.warn(TEST_CHAIN_FAILED, { error: String(error) });
      chain = null;
    }
    if (this.micTest !== test || test.gen !== gen) {
      await chain
        ?.destroy()
        .catch(ignoreFailure("a test that was stopped meanwhile drops its chain either way"));
      return;
    }
    test.processor = chain;
    test.audio.srcObject = new MediaStream([chain?.processedTrack ?? track]);
    await test.audio.play()?.catch(ignoreFailure("the test plays as soon as the page may play sound"));
  }

  stopMicTest(): void {
    const test = this.micTest;
    if (!test) return;
    this.micTest = null;
    test.gen++;
    test.audio.pause();
    test.audio.srcObject = null;
    for (const track of test.stream.getTracks()) track.stop();
    void test.processor?.destroy().catch(ignoreFailure("the test's chain is dropped either way"));
    test.processor = null;
  }

  // ---- volumes ----

  getUserVolume(userId: string): number {
    return this.userVolumes.get(userId) ?? 1;
  }

  setUserVolume(userId: string, gain: number): void {
    this.storeGain(this.userVolumes, PREF_KEYS.volumes, userId, gain);
  }

  getStreamVolume(userId: string): number {
    return this.streamVolumes.get(userId) ?? 1;
  }

  setStreamVolume(userId: string, gain: number): void {
    this.storeGain(this.streamVolumes, PREF_KEYS.streamVolumes, userId, gain);
  }

  private storeGain(volumes: Map<string, number>, key: string, userId: string, gain: number): void {
    volumes.set(userId, clampGain(gain));
    saveVolumeMap(key, volumes);
    this.applyAllVolumes();
  }

  private applyVolume(track: RemoteTrack, source: Track.Source, userId: string): void {
    if (track.kind !== Track.Kind.Audio) return;
    const gain = this.deafened
      ? 0
      : source === Track.Source.ScreenShareAudio
        ? this.getStreamVolume(userId)
        : this.getUserVolume(userId);
    // A plain media element cannot go above full volume (it throws); only the web-audio mix can amplify.
    (track as RemoteAudioTrack).setVolume(this.webAudioMix ? gain : Math.min(gain, 1));
  }

  applyAllVolumes(): void {
    const room = this.room;
    if (!room) return;
    for (const participant of room.remoteParticipants.values()) {
      const base = baseIdentity(participant.identity);
      for (const publication of participant.audioTrackPublications.values()) {
        if (publication.track) this.applyVolume(publication.track, publication.source, base);
      }
    }
  }

  // ---- devices ----

  static async listAudioDevices(kind: AudioDeviceKind): Promise<MediaDeviceInfo[]> {
    try {
      return await Room.getLocalDevices(kind, true);
    } catch {
      return [];
    }
  }

  static preferredDevice(kind: AudioDeviceKind): string | null {
    return readPref(kind === "audioinput" ? PREF_KEYS.micId : PREF_KEYS.speakerId);
  }

  async setAudioDevice(kind: AudioDeviceKind, deviceId: string): Promise<void> {
    writePref(kind === "audioinput" ? PREF_KEYS.micId : PREF_KEYS.speakerId, deviceId);
    if (this.micTest) {
      this.stopMicTest();
      await this.startMicTest().catch(ignoreFailure("the test stays off until its button is pressed again"));
    }
    await this.room
      ?.switchActiveDevice(kind, deviceId)
      .catch(ignoreFailure("the room keeps its present device; the choice is stored for the next call"));
  }

  async unblockAudio(): Promise<void> {
    this.ensureSpeakCtx();
    const room = this.room;
    try {
      await room?.startAudio();
    } catch {
      // still blocked: the flag below says so
    }
    this.emit("audioBlocked", room ? !room.canPlaybackAudio : false);
  }

  // ---- speaking ----

  ensureSpeakCtx(): AudioContext | null {
    if (!this.speakCtx) {
      try {
        this.speakCtx = this.deps.createAudioContext();
      } catch {
        return null;
      }
      const ctx = this.speakCtx;
      // Browsers start a context suspended until the page is used; the first press or key resumes it.
      const resume = () => {
        if (ctx.state === "suspended") ctx.resume().catch(ignoreFailure("the next press or key tries again"));
      };
      window.addEventListener("pointerdown", resume, true);
      window.addEventListener("keydown", resume, true);
    }
    if (this.speakCtx.state === "suspended")
      this.speakCtx.resume().catch(ignoreFailure("the next press or key tries again"));
    return this.speakCtx;
  }

  attachSpeakingAnalyser(identity: string, mediaTrack: MediaStreamTrack): void {
    try {
      const ctx = this.ensureSpeakCtx();
      if (!ctx) return;
      this.detachSpeakingAnalyser(identity);
      const source = ctx.createMediaStreamSource(new MediaStream([mediaTrack]));
      const analyser = ctx.createAnalyser();
      analyser.fftSize = ANALYSER_FFT_SIZE;
      source.connect(analyser);
      this.speakAnalysers.set(identity, { analyser, source, data: new Uint8Array(analyser.fftSize) });
    } catch {
      // that participant is just never shown speaking
    }
  }

  detachSpeakingAnalyser(identity: string): void {
    const entry = this.speakAnalysers.get(identity);
    if (entry) {
      try {
        entry.source.disconnect();
      } catch {
        // already disconnected
      }
    }
    this.speakAnalysers.delete(identity);
    this.speakLastVoice.delete(identity);
  }

  /** Follows the local microphone's media track, which a device switch or re-capture replaces. */
  syncSelfAnalyser(): void {
    const room = this.room;
    if (!room) return;
    const identity = room.localParticipant.identity;
    const track = this.micTrack();
    const id = track?.mediaStreamTrack?.id ?? null;
    if (id === this.selfMicTrackId) return;
    this.selfMicTrackId = id;
    if (track && id !== null) this.attachSpeakingAnalyser(identity, track.mediaStreamTrack);
    else this.detachSpeakingAnalyser(identity);
  }

  startSpeakingLoop(): void {
    // Only the timer restarts: the analysers of people already in the room were attached while connecting.
    if (this.speakTimer !== null) clearInterval(this.speakTimer);
    this.speakTimer = setInterval(() => this.speakingTick(), SPEAKING_TICK_MS);
  }

  private speakingTick(): void {
    if (this.speakCtx?.state === "suspended")
      this.speakCtx.resume().catch(ignoreFailure("the next tick tries again"));
    this.syncSelfAnalyser();
    const now = this.deps.now();
    const speaking = new Set<string>();
    if (!this.deafened) {
      for (const [identity, { analyser, data }] of this.speakAnalysers) {
        analyser.getByteTimeDomainData(data);
        if (rmsOf(data) > voiceThresholdOf(identity)) this.speakLastVoice.set(identity, now);
        if (now - (this.speakLastVoice.get(identity) ?? 0) < holdMsOf(identity)) speaking.add(identity);
      }
    }
    if (sameMembers(speaking, this.speakEmitted)) return;
    this.speakEmitted = speaking;
    this.emit("speakingChanged", new Set(speaking));
  }

  stopSpeakingLoop(): void {
    if (this.speakTimer !== null) clearInterval(this.speakTimer);
    this.speakTimer = null;
    for (const identity of [...this.speakAnalysers.keys()]) this.detachSpeakingAnalyser(identity);
    this.speakEmitted = new Set();
    this.selfMicTrackId = null;
  }

  // ---- latency ----

  startLatencyProbe(): void {
    this.stopLatencyProbe();
    const timer = setInterval(() => {
      void this.currentRttMs().then((ms) => {
        // While the room is out of reach its last round-trip time is stale: no figure until it is back.
        if (ms !== null && this.latencyTimer === timer && this.room?.state === ConnectionState.Connected)
          this.emit("latency", ms);
      });
    }, LATENCY_INTERVAL_MS);
    this.latencyTimer = timer;
  }

  stopLatencyProbe(): void {
    if (this.latencyTimer !== null) clearInterval(this.latencyTimer);
    this.latencyTimer = null;
  }

  async currentRttMs(): Promise<number | null> {
    try {
      const track = this.micTrack();
      if (!track) return null;
      const report = (await track.getRTCStatsReport()) as StatsSource | undefined;
      if (!report) return null;
      const pair = selectedCandidatePair(report);
      if (!pair) return null;
      const ms = rttMsOf(pair);
      if (ms === null) return null;
      this.logMediaPath(report, pair);
      return ms;
    } catch {
      return null;
    }
  }

  private logMediaPath(report: StatsSource, pair: StatsEntry): void {
    if (pair.id === this.rttPairId) return;
    this.rttPairId = pair.id;
    const path = mediaPathOf(report, pair);
    if (isRelayed(path))
      this.deps.log.warn("mídia indo por relay (TURN) — ping fica maior que o normal", { ...path });
    else this.deps.log.info("caminho da mídia", { ...path });
  }
}
