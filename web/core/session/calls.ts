// What the session's calls stand on: the one voice engine, the native half as the platform bridge offers it, the
// call sounds and the keybind registration. The front end hands in the real pieces; tests hand in fakes.
import type { Keybinds, KeybindAction } from "../keybind-types.ts";

export interface CallEngineEvents {
  connected: (roomId: string) => void;
  /** The room lost its connection and the library is trying to get it back. */
  reconnecting: (roomId: string) => void;
  reconnected: (roomId: string) => void;
  disconnected: (reason: string | null) => void;
  shareEnded: () => void;
  speakingChanged: (ids: Set<string>) => void;
  roomChanged: () => void;
  audioBlocked: (blocked: boolean) => void;
  latency: (ms: number) => void;
}

export type AudioDeviceKind = "audioinput" | "audiooutput";

/** The voice engine as the session drives it: the room, the own voice, the own share and camera, streams watched. */
export interface CallEngine {
  readonly roomId: string | null;
  on<E extends keyof CallEngineEvents>(event: E, handler: CallEngineEvents[E]): void;
  join(roomId: string): Promise<void>;
  leave(reason?: string): Promise<void>;
  /** Leaves without a word to anyone (sign-out), back to not muted and not deafened. */
  reset(): void;
  setVoice(muted: boolean, deafened: boolean): Promise<void>;
  isSharing(): boolean;
  isCameraOn(): boolean;
  startScreenShare(): Promise<boolean>;
  stopScreenShare(): Promise<void>;
  /** True while a share still runs afterwards. */
  switchShareSource(): Promise<boolean>;
  /** Whether the camera is on afterwards. */
  setCamera(on: boolean): Promise<boolean>;
  watchStream(sharerId: string, watching: boolean): void;
  watchedIds(): ReadonlySet<string>;
}

/**
 * What the user sets for their calls, kept and applied by the voice side: devices, everyone's volumes, the
 * microphone's chain and its test, the share's encoder.
 */
export interface CallSettings {
  setAudioDevice(kind: AudioDeviceKind, deviceId: string): Promise<void>;
  getUserVolume(userId: string): number;
  setUserVolume(userId: string, gain: number): void;
  getStreamVolume(sharerId: string): number;
  setStreamVolume(sharerId: string, gain: number): void;
  noiseMode(): string;
  setNoiseMode(mode: string): void;
  micGate(): unknown;
  setMicGate(settings: unknown): void;
  /** False when the microphone could not be opened. */
  startMicTest(): Promise<boolean>;
  stopMicTest(): void;
  hwAccel(): boolean;
}

export type TrayStatus = "idle" | "connected" | "muted";

export interface NativeShareStart {
  roomUrl: string;
  token: string;
  monitorIndex: number;
  windowHwnd: string | null;
  width: number;
  height: number;
  fps: number;
  audio: boolean;
  hwAccel: boolean;
}

/** The native half, through the platform bridge; in a browser its fallbacks answer. */
export interface CallNative {
  readonly isDesktop: boolean;
  setTrayStatus(status: TrayStatus): Promise<void>;
  setStreamBoost(on: boolean): Promise<void>;
  setCaptureProtection(on: boolean): Promise<void>;
  focusWindow(): Promise<void>;
  toggleOverlay(): Promise<void>;
  startNativeShare(args: NativeShareStart): Promise<void>;
  stopNativeShare(): Promise<void>;
  onNativeShareEnded(handler: (reason: string) => void): Promise<() => void>;
}

export type CallSound =
  | "mute"
  | "unmute"
  | "deafen"
  | "undeafen"
  | "join"
  | "leave"
  | "liveStart"
  | "shareStart"
  | "shareStop"
  | "viewerJoin"
  | "viewerLeave"
  | "dm";

export interface CallSounds {
  play(name: CallSound): void;
  /** Rings now and every 2 s while `stillRinging` holds, for at most 30 s. */
  startRing(stillRinging: () => boolean): void;
  stopRing(): void;
}

export interface KeybindRegistration {
  readonly warnings: ReadonlyMap<KeybindAction, string>;
  release(): void;
}

export interface CallKeybinds {
  load(): Keybinds;
  save(keybinds: Keybinds): void;
  register(keybinds: Keybinds, run: (action: KeybindAction) => void): Promise<KeybindRegistration>;
}

export interface CallLog {
  info(message: string, context?: Record<string, unknown>): void;
  warn(message: string, context?: Record<string, unknown>): void;
}

export interface CallDeps {
  engine: CallEngine;
  settings: CallSettings;
  native: CallNative;
  sounds: CallSounds;
  keybinds: CallKeybinds;
  alert(title: string, message: string): void;
  /** The log scope "native-share". */
  shareLog: CallLog;
}

/** An engine that is never in a room: the session's calls where no voice is wired, and the base of the fakes. */
export class IdleCallEngine implements CallEngine {
  readonly roomId: string | null = null;
  on: CallEngine["on"] = () => {};
  join: CallEngine["join"] = () => Promise.reject(new Error("sem motor de voz"));
  leave: CallEngine["leave"] = async () => {};
  reset: CallEngine["reset"] = () => {};
  setVoice: CallEngine["setVoice"] = async () => {};
  isSharing: CallEngine["isSharing"] = () => false;
  isCameraOn: CallEngine["isCameraOn"] = () => false;
  startScreenShare: CallEngine["startScreenShare"] = async () => false;
  stopScreenShare: CallEngine["stopScreenShare"] = async () => {};
  switchShareSource: CallEngine["switchShareSource"] = async () => false;
  setCamera: CallEngine["setCamera"] = async () => false;
  watchStream: CallEngine["watchStream"] = () => {};
  watchedIds: CallEngine["watchedIds"] = () => new Set();
}

/** Settings that are the defaults and keep nothing: where no voice side is wired, and the base of the fakes. */
export class DefaultCallSettings implements CallSettings {
  setAudioDevice: CallSettings["setAudioDevice"] = async () => {};
  getUserVolume: CallSettings["getUserVolume"] = () => 1;
  setUserVolume: CallSettings["setUserVolume"] = () => {};
  getStreamVolume: CallSettings["getStreamVolume"] = () => 1;
  setStreamVolume: CallSettings["setStreamVolume"] = () => {};
  noiseMode: CallSettings["noiseMode"] = () => "browser";
  setNoiseMode: CallSettings["setNoiseMode"] = () => {};
  micGate: CallSettings["micGate"] = () => null;
  setMicGate: CallSettings["setMicGate"] = () => {};
  startMicTest: CallSettings["startMicTest"] = async () => false;
  stopMicTest: CallSettings["stopMicTest"] = () => {};
  hwAccel: CallSettings["hwAccel"] = () => false;
}

export function quietCalls(
  engine: CallEngine = new IdleCallEngine(),
  settings: CallSettings = new DefaultCallSettings(),
): CallDeps {
  return {
    engine,
    settings,
    native: {
      isDesktop: false,
      setTrayStatus: async () => {},
      setStreamBoost: async () => {},
      setCaptureProtection: async () => {},
      focusWindow: async () => {},
      toggleOverlay: async () => {},
      startNativeShare: () => Promise.reject(new Error("sem compartilhamento nativo")),
      stopNativeShare: async () => {},
      onNativeShareEnded: async () => () => {},
    },
    sounds: { play: () => {}, startRing: () => {}, stopRing: () => {} },
    keybinds: {
      load: () => ({}),
      save: () => {},
      register: async () => ({ warnings: new Map(), release: () => {} }),
    },
    alert: () => {},
    shareLog: { info: () => {}, warn: () => {} },
  };
}
