// A page for end-to-end runs of the voice engine against the local media server: the real engine with its sounds
// and diagnostics, and room tokens handed in by the test instead of the service.
import { Room } from "livekit-client";
import type { RoomToken } from "../../core/records.ts";
import { createLogger } from "../../shell/logging/logger.ts";
import { audioProbe, startAudioProbe } from "../audio-probe.ts";
import { soundEffects } from "../sounds.ts";
import { VoiceEngine, type VoiceEvents } from "../voice-engine.ts";

const tokens = new Map<string, RoomToken>();
const events: [keyof VoiceEvents, unknown][] = [];

const engine = new VoiceEngine({
  createRoom: (options) => new Room(options),
  getRoomToken: async (roomId) => {
    const token = tokens.get(roomId);
    if (!token) throw new Error(`no token for ${roomId}`);
    return token;
  },
  sounds: soundEffects,
  probe: audioProbe,
  log: createLogger("voice"),
  createAudioContext: () => new AudioContext(),
  now: () => Date.now(),
});

const names: (keyof VoiceEvents)[] = [
  "connected",
  "reconnected",
  "disconnected",
  "shareEnded",
  "speakingChanged",
  "roomChanged",
  "audioBlocked",
  "latency",
];
for (const name of names) {
  engine.on(name, ((value: unknown) => {
    if (name === "roomChanged") return;
    events.push([name, value instanceof Set ? [...value].sort() : (value ?? null)]);
  }) as never);
}

startAudioProbe();

Object.assign(window, {
  voiceTest: {
    engine,
    events,
    setToken: (roomId: string, token: RoomToken) => tokens.set(roomId, token),
  },
});
