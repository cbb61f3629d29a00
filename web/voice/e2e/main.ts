// A page for end-to-end runs of the voice engine against the local media server: the real engine with its sounds
// and diagnostics, and room tokens handed in by the test instead of the service.
import { Room } from "livekit-client";
import type { RoomToken } from "../../core/records.ts";
import { createLogger } from "../../shell/logging/logger.ts";
import { audioProbe, startAudioProbe } from "../audio-probe.ts";
import { soundEffects } from "../sounds.ts";
import { VoiceEngine, type VoiceEvents } from "../voice-engine.ts";
import { createDeepFilter } from "../deepfilter.ts";
import { gateWorkletUrl, loadRnnoiseAssets } from "../mic-assets.ts";

const RATE = 48_000;

/**
 * Renders seconds of noise with a tone every third second through the microphone chain of one mode in an offline
 * context, as fast as it goes; answers the rendering's share of real time.
 */
async function renderChain(
  mode: "empty" | "gate" | "rnnoise" | "deepfilter",
  seconds: number,
): Promise<number> {
  const length = seconds * RATE;
  const ctx = new OfflineAudioContext(1, length, RATE);
  const buffer = ctx.createBuffer(1, length, RATE);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < length; i++) {
    const tone = Math.floor(i / RATE) % 3 === 0 ? 0.2 * Math.sin((2 * Math.PI * 220 * i) / RATE) : 0;
    samples[i] = tone + (Math.random() * 2 - 1) * 0.01;
  }
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  let last: AudioNode = source;
  const context = ctx as unknown as AudioContext;
  if (mode === "rnnoise") {
    const rnnoise = await loadRnnoiseAssets();
    await ctx.audioWorklet.addModule(rnnoise.workletUrl);
    last = last.connect(rnnoise.createNode(context, { wasmBinary: rnnoise.wasmBinary, maxChannels: 1 }));
  } else if (mode === "deepfilter") {
    last = last.connect(await createDeepFilter(context));
  }
  if (mode !== "empty") {
    await ctx.audioWorklet.addModule(gateWorkletUrl);
    const gate = new AudioWorkletNode(ctx, "dravo-gate", { outputChannelCount: [1] });
    gate.port.postMessage({ mode: "auto", thresholdDb: -50 });
    last = last.connect(gate);
  }
  last.connect(ctx.destination);
  source.start();
  const started = performance.now();
  await ctx.startRendering();
  return (performance.now() - started) / (seconds * 1000);
}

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
    renderChain,
  },
});
