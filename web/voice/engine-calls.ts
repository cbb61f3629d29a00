// The main window's one engine, and the session's face of it. Fetched apart from the rest of the window's code:
// the session reaches it through the stand-in of call-deps.ts.
import { Room } from "livekit-client";
import { api } from "../core/api.ts";
import type { CallEngine } from "../core/session/calls.ts";
import { createLogger } from "../shell/logging/logger.ts";
import { audioProbe } from "./audio-probe.ts";
import { soundEffects } from "./sounds.ts";
import { isNoiseMode, normaliseGate } from "./mic-settings.ts";
import { VoiceEngine } from "./voice-engine.ts";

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
