// The main window's one engine. Fetched apart from the rest of the window's code: the session and the voice views
// reach it through the stand-ins of call-deps.ts.
import { Room } from "livekit-client";
import { api } from "../core/api.ts";
import { createLogger } from "../shell/logging/logger.ts";
import { audioProbe } from "./audio-probe.ts";
import { soundEffects } from "./sounds.ts";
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
