// The one connection of the main window to a media room, put together from its parts: the room's connection,
// the microphone and its test, remote audio and who is speaking, streams and sharing, and the statistics. It is
// the session's engine and settings, and the voice views' media.
import { Track, type LocalAudioTrack, type Room, type RoomOptions } from "livekit-client";
import { ignoreFailure } from "../core/failures.ts";
import type { RoomToken } from "../core/records.ts";
import type { AudioDeviceKind, CallEngine, CallSettings } from "../core/session/calls.ts";
import type { ScopedLogger } from "../shell/logging/logging.ts";
import { writePref } from "../shell/prefs/storage.ts";
import type { MicConstraints, MicSource, VoiceHooks } from "./audio-probe.ts";
import { baseIdentity } from "./identity.ts";
import { CallRoom, type RoomParts } from "./engine/call-room.ts";
import { deviceKey } from "./engine/device-list.ts";
import { EngineState, type VoiceEvents } from "./engine/engine-state.ts";
import { loadBrowserMicChain, type MicChain, type MicChainFactory } from "./engine/mic-chain.ts";
import { MicTest } from "./engine/mic-test.ts";
import { Microphone } from "./engine/microphone.ts";
import { RemoteAudio } from "./engine/remote-audio.ts";
import { Sharing } from "./engine/sharing.ts";
import { SpeakingDetector } from "./engine/speaking-detector.ts";
import { Statistics } from "./engine/statistics.ts";
import { Streams } from "./engine/streams.ts";
import type { VideoTrack, VoiceMedia } from "./media/voice-media.ts";
import {
  gateSettings,
  isNoiseMode,
  noiseMode,
  normaliseGate,
  storeGateSettings,
  storeNoiseMode,
} from "./mic-settings.ts";
import { shareHwAccel } from "./share.ts";
import type { ScreenStats } from "./stream-stats.ts";

export { JoinCancelled } from "./engine/call-room.ts";
export { listAudioDevices, preferredDevice } from "./engine/device-list.ts";
export type { VoiceEvents } from "./engine/engine-state.ts";
export type { MicChain, MicChainFactory } from "./engine/mic-chain.ts";
export type { AudioDeviceKind };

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

export class VoiceEngine implements CallEngine, CallSettings, VoiceMedia {
  readonly state = new EngineState();
  readonly remoteAudio = new RemoteAudio(this.state);
  readonly streams = new Streams(this.state);
  readonly mic: Microphone;
  readonly micTest: MicTest;
  readonly speaking: SpeakingDetector;
  readonly sharing: Sharing;
  readonly stats: Statistics;
  readonly callRoom: CallRoom;

  constructor(deps: VoiceEngineDeps) {
    const loadMicChain = deps.loadMicChain ?? loadBrowserMicChain;
    this.mic = new Microphone(this.state, { probe: deps.probe, log: deps.log, loadMicChain });
    this.micTest = new MicTest({ log: deps.log, loadMicChain, userMedia: deps.userMedia });
    this.speaking = new SpeakingDetector(this.state, {
      createAudioContext: deps.createAudioContext,
      now: deps.now,
      ownMicTrack: () => this.mic.track()?.mediaStreamTrack ?? null,
    });
    this.sharing = new Sharing(this.state, deps);
    this.stats = new Statistics(this.state, { log: deps.log, micTrack: () => this.mic.track() });
    this.callRoom = new CallRoom(this.state, deps, this.roomParts(deps.probe));
  }

  private roomParts(probe: EngineProbe): RoomParts {
    return {
      prepare: () => void this.speaking.ensureContext(),
      captureOptions: () => this.mic.captureOptions(),
      webAudioMix: () => !probe.mixOff(),
      made: (_room, webAudioMix) => {
        this.remoteAudio.webAudioMix = webAudioMix;
        probe.registerVoiceHooks({
          republish: () => this.mic.reapplyForProbe(),
          audioElements: () => this.remoteAudio.elements,
        });
      },
      connected: async () => {
        this.streams.applyAll();
        await this.mic.applyState();
      },
      started: () => {
        this.stats.startLatencyProbe();
        this.speaking.start();
      },
      trackSubscribed: (track, publication, participant) => {
        if (track.kind === Track.Kind.Audio) {
          const base = baseIdentity(participant.identity);
          // Own share audio would echo back; a stream not watched is not heard. Refused before anything plays.
          if (publication.source === Track.Source.ScreenShareAudio && !this.streams.hears(base)) {
            this.remoteAudio.undrain(track.mediaStreamTrack.id);
            publication.setSubscribed(false);
            track.detach();
            return;
          }
          this.remoteAudio.play(track, publication.source, base);
          if (publication.source === Track.Source.Microphone)
            this.speaking.attach(participant.identity, track.mediaStreamTrack);
        }
        this.state.emit("roomChanged");
      },
      trackUnsubscribed: (track, publication, participant) => {
        if (track.kind === Track.Kind.Audio) {
          this.remoteAudio.stop(track);
          if (publication.source === Track.Source.Microphone) this.speaking.detach(participant.identity);
        }
        track.detach();
        this.state.emit("roomChanged");
      },
      trackPublished: (publication, participant) => this.streams.applySubscription(publication, participant),
      trackArrived: (track) => this.remoteAudio.drain(track),
      stoppingShare: () => this.sharing.stopping,
      ended: () => {
        this.streams.watchingIds.clear();
        this.speaking.stop();
        this.stats.stopLatencyProbe();
        this.remoteAudio.stopAll();
        // The chain ends with the room's tracks.
        this.mic.processor = null;
        this.state.mediaChanged();
      },
    };
  }

  get room(): Room | null {
    return this.state.room;
  }

  get roomId(): string | null {
    return this.state.roomId;
  }

  get connected(): boolean {
    return this.state.roomId !== null;
  }

  get muted(): boolean {
    return this.state.muted;
  }

  get deafened(): boolean {
    return this.state.deafened;
  }

  on<E extends keyof VoiceEvents>(event: E, handler: VoiceEvents[E]): void {
    this.state.on(event, handler);
  }

  // ---- the call, as the session drives it ----

  join(roomId: string): Promise<void> {
    return this.callRoom.join(roomId);
  }

  leave(reason?: string): Promise<void> {
    return this.callRoom.leave(reason);
  }

  reset(): void {
    this.state.muted = false;
    this.state.deafened = false;
    void this.callRoom.disconnect(false);
  }

  async setVoice(muted: boolean, deafened: boolean): Promise<void> {
    this.state.muted = muted;
    await this.setDeafened(deafened);
  }

  async setMuted(muted: boolean): Promise<void> {
    this.state.muted = muted;
    await this.mic.applyState();
  }

  async setDeafened(deafened: boolean): Promise<void> {
    this.state.deafened = deafened;
    this.remoteAudio.applyAll();
    await this.mic.applyState();
  }

  isSharing(): boolean {
    return this.sharing.sharing;
  }

  isCameraOn(): boolean {
    return this.sharing.cameraOn;
  }

  startScreenShare(): Promise<boolean> {
    return this.sharing.start(true);
  }

  stopScreenShare(): Promise<void> {
    return this.sharing.stop();
  }

  switchShareSource(): Promise<boolean> {
    return this.sharing.switchSource();
  }

  setCamera(on: boolean): Promise<boolean> {
    return this.sharing.setCamera(on);
  }

  watchStream(userId: string, on: boolean): void {
    this.streams.watch(userId, on);
  }

  watchedIds(): ReadonlySet<string> {
    return new Set(this.streams.watchingIds);
  }

  // ---- the user's settings ----

  async setAudioDevice(kind: AudioDeviceKind, deviceId: string): Promise<void> {
    writePref(deviceKey(kind), deviceId);
    await this.micTest.restart();
    await this.state.room
      ?.switchActiveDevice(kind, deviceId)
      .catch(ignoreFailure("the room keeps its present device; the choice is stored for the next call"));
  }

  getUserVolume(userId: string): number {
    return this.remoteAudio.getUserVolume(userId);
  }

  setUserVolume(userId: string, gain: number): void {
    this.remoteAudio.setUserVolume(userId, gain);
  }

  getStreamVolume(userId: string): number {
    return this.remoteAudio.getStreamVolume(userId);
  }

  setStreamVolume(userId: string, gain: number): void {
    this.remoteAudio.setStreamVolume(userId, gain);
  }

  noiseMode(): string {
    return noiseMode();
  }

  /** Stores the mode and applies it to the microphone test and the call's microphone; an unknown mode is no change. */
  async setNoiseMode(mode: string): Promise<void> {
    if (!isNoiseMode(mode)) return;
    storeNoiseMode(mode);
    await this.micTest.rebuild();
    await this.mic.noiseModeChanged();
  }

  micGate(): unknown {
    return gateSettings();
  }

  async setMicGate(settings: unknown): Promise<void> {
    const gate = normaliseGate(settings);
    storeGateSettings(gate);
    this.micTest.setGate(gate);
    await this.mic.gateChanged(gate);
  }

  get micTesting(): boolean {
    return this.micTest.active;
  }

  /** A refused microphone rejects. */
  async startMicTest(): Promise<boolean> {
    await this.micTest.start();
    return true;
  }

  stopMicTest(): void {
    this.micTest.stop();
  }

  hwAccel(): boolean {
    return shareHwAccel();
  }

  // ---- the media, as the voice views show them ----

  mediaTick(): number {
    return this.state.mediaTick;
  }

  onMediaChange(listener: () => void): () => void {
    return this.state.onMediaChange(listener);
  }

  cameraTrackOf(userId: string): VideoTrack | null {
    return this.streams.cameraTrackOf(userId);
  }

  screenTrackOf(userId: string): VideoTrack | null {
    return this.streams.screenTrackOf(userId);
  }

  screenStatsOf(userId: string): Promise<ScreenStats | null> {
    return this.stats.screenStatsOf(this.streams.screenTrackOf(userId));
  }

  peekStream(userId: string, on: boolean): void {
    this.streams.peek(userId, on);
  }

  async unblockAudio(): Promise<void> {
    this.speaking.ensureContext();
    const room = this.state.room;
    try {
      await room?.startAudio();
    } catch {
      // still blocked: the flag below says so
    }
    this.state.emit("audioBlocked", room ? !room.canPlaybackAudio : false);
  }

  // ---- what the diagnostics and the end-to-end page look at ----

  /** The call's microphone track, muted or not. */
  micTrack(): LocalAudioTrack | null {
    return this.mic.track();
  }

  get micProcessor(): MicChain | null {
    return this.mic.processor;
  }

  currentRttMs(): Promise<number | null> {
    return this.stats.currentRttMs();
  }
}
