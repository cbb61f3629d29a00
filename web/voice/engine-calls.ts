// The main window's one engine, and the session's calls standing on it, the platform bridge and the sounds.
import { Room } from "livekit-client";
import { api } from "../core/api.ts";
import { detectRunningGame } from "../core/game-detection.ts";
import type { CallDeps, CallEngine } from "../core/session/calls.ts";
import type { GameDetection } from "../core/session/ports.ts";
import { alertDialog } from "../shell/dialogs/dialog-queue.ts";
import { createLogger } from "../shell/logging/logger.ts";
import { platform } from "../shell/platform/platform.ts";
import { PAGE_EVENTS } from "../shell/prefs/keys.ts";
import { createSessionDeps } from "../shell/session/session-deps.ts";
import { audioProbe } from "./audio-probe.ts";
import { registerKeybinds, type KeybindDeps } from "./keybind-registration.ts";
import { loadKeybinds, saveKeybinds } from "./keybinds.ts";
import { ringLoop, soundEffects } from "./sounds.ts";
import { isNoiseMode, normaliseGate } from "./mic-settings.ts";
import { VoiceEngine } from "./voice-engine.ts";
import { ignoreFailure } from "../core/failures.ts";

let mainEngine: VoiceEngine | null = null;

/** The main window's one engine, made at first use and kept for the page's life. */
export function mainVoiceEngine(): VoiceEngine {
  return (mainEngine ??= createVoiceEngine());
}

export function createVoiceEngine(): VoiceEngine {
  return new VoiceEngine({
    createRoom: (options) => new Room(options),
    getRoomToken: (roomId) => api.getRoomToken(roomId),
    sounds: soundEffects,
    probe: audioProbe,
    log: createLogger("voice"),
    createAudioContext: () => new AudioContext(),
    now: () => Date.now(),
  });
}

/** The engine as the session drives it. */
export function sessionEngine(engine: VoiceEngine): CallEngine {
  return {
    get roomId() {
      return engine.roomId;
    },
    on: (event, handler) => engine.on(event, handler),
    join: (roomId) => engine.join(roomId),
    leave: (reason) => engine.leave(reason),
    reset() {
      engine.muted = false;
      engine.deafened = false;
      void engine.disconnectRoom(false);
    },
    async setVoice(muted, deafened) {
      engine.muted = muted;
      await engine.setDeafened(deafened);
    },
    isSharing: () => engine.localSharing,
    isCameraOn: () => engine.localCameraOn,
    startScreenShare: () => engine.startScreenShare(),
    stopScreenShare: () => engine.stopScreenShare(),
    switchShareSource: () => engine.switchScreenShareSource(),
    setCamera: (on) => engine.setCameraEnabled(on),
    watchStream: (sharerId, watching) => engine.watchStream(sharerId, watching),
    peekStream: (sharerId, on) => engine.peekStream(sharerId, on),
    watchedIds: () => engine.watchedIds,
    cameraTrackOf: (userId) => engine.cameraTrackOf(userId),
    screenTrackOf: (userId) => engine.screenTrackOf(userId),
    screenStatsOf: (userId) => engine.screenStatsOf(userId),
    setAudioDevice: (kind, deviceId) => engine.setAudioDevice(kind, deviceId),
    getUserVolume: (userId) => engine.getUserVolume(userId),
    setUserVolume: (userId, gain) => engine.setUserVolume(userId, gain),
    getStreamVolume: (sharerId) => engine.getStreamVolume(sharerId),
    setStreamVolume: (sharerId, gain) => engine.setStreamVolume(sharerId, gain),
    unblockAudio: () => engine.unblockAudio(),
    noiseMode: () => VoiceEngine.noiseMode(),
    setNoiseMode: (mode) => {
      if (isNoiseMode(mode)) void engine.setNoiseMode(mode);
    },
    micGate: () => VoiceEngine.gateSettings(),
    setMicGate: (settings) => void engine.setGateSettings(normaliseGate(settings)),
    hwAccel: () => VoiceEngine.shareHwAccel(),
    startMicTest: () => engine.startMicTest().then(() => true),
    stopMicTest: () => engine.stopMicTest(),
  };
}

export function engineCallDeps(
  engine: CallEngine,
  keybindDeps: KeybindDeps = { platform, log: createLogger("keybinds"), target: window },
): CallDeps {
  return {
    engine,
    native: platform,
    sounds: {
      play: (name) => soundEffects[name](),
      startRing: (stillRinging) => ringLoop.start(stillRinging),
      stopRing: () => ringLoop.stop(),
    },
    keybinds: {
      load: loadKeybinds,
      save: saveKeybinds,
      register: (keybinds, run) => registerKeybinds(keybinds, run, keybindDeps),
    },
    alert: (title, message) =>
      void alertDialog({ title, message }).catch(ignoreFailure("the room was left whether or not it shows")),
    shareLog: createLogger("native-share"),
  };
}

/** In the desktop program only: the running game, now, every 30 s and when the settings ask. */
export function gameDetection(): GameDetection | null {
  if (!platform.isDesktop) return null;
  return {
    detect: detectRunningGame,
    onRequest(listener) {
      window.addEventListener(PAGE_EVENTS.gameActivity, listener);
      return () => window.removeEventListener(PAGE_EVENTS.gameActivity, listener);
    },
  };
}

/** The main window's session surroundings, with its calls answered by the main engine. */
export const mainSessionDeps = () =>
  createSessionDeps({ calls: engineCallDeps(sessionEngine(mainVoiceEngine())), games: gameDetection() });
