import { Track } from "livekit-client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { gateSettings, noiseMode, preferredAiNoiseMode, storeNoiseMode } from "./mic-settings.ts";
import { FakeMediaStream } from "./testing/fake-audio.ts";
import { FakeCaptureStream, FakeMediaTrack, type FakeLocalAudioTrack } from "./testing/fake-room.ts";
import { setup } from "./testing/test-engine.ts";
import { onMicLevel } from "./mic-levels.ts";
import type { MicChain, MicChainFactory } from "./voice-engine.ts";

const CHAIN_FAILED = "[mic] cadeia do microfone falhou — seguindo sem filtro";

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("MediaStream", FakeMediaStream);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("reading the microphone settings", () => {
  it.each<[string, string | null, object]>([
    ["manual below the range", '{"mode":"manual","thresholdDb":-5}', { mode: "manual", thresholdDb: -10 }],
    ["an unknown mode", '{"mode":"loud"}', { mode: "off", thresholdDb: -50 }],
    ["auto above the range", '{"mode":"auto","thresholdDb":-120}', { mode: "auto", thresholdDb: -90 }],
    [
      "a threshold that is no number",
      '{"mode":"auto","thresholdDb":"-40"}',
      { mode: "auto", thresholdDb: -50 },
    ],
    ["no JSON", "{mode", { mode: "off", thresholdDb: -50 }],
    ["nothing stored", null, { mode: "off", thresholdDb: -50 }],
  ])("gate settings from %s", (_, stored, expected) => {
    if (stored !== null) localStorage.setItem("dravo.micGate", stored);
    expect(gateSettings()).toEqual(expected);
  });

  it.each<[Record<string, string>, string, string]>([
    [{ "dravo.noiseMode": "deepfilter" }, "deepfilter", "deepfilter"],
    [{ "dravo.noiseMode": "magic", "dravo.noiseFilter": "on" }, "rnnoise", "deepfilter"],
    [{ "dravo.noiseAiMode": "rnnoise" }, "browser", "rnnoise"],
    [{}, "browser", "deepfilter"],
  ])("with %o the mode is %s and the AI switch brings back %s", (stored, mode, ai) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect([noiseMode(), preferredAiNoiseMode()]).toEqual([mode, ai]);
  });

  it("remembers the last AI mode only when an AI mode is chosen", () => {
    storeNoiseMode("rnnoise");
    storeNoiseMode("off");
    expect([localStorage.getItem("dravo.noiseMode"), localStorage.getItem("dravo.noiseAiMode")]).toEqual([
      "off",
      "rnnoise",
    ]);
  });
});

/** Chains that record what happens to them; `failing` makes the next inits reject. */
function chains() {
  type Level = { db: number; threshold: number; open: boolean };
  const made: (MicChain & {
    gates: unknown[];
    destroyed: boolean;
    track: unknown;
    onLevel: (l: Level) => void;
  })[] = [];
  let failing = false;
  let slow: Promise<void> | null = null;
  const factory: MicChainFactory = ({ denoise, gate, onLevel }) => {
    const chain = {
      denoise,
      onLevel,
      gates: [gate] as unknown[],
      destroyed: false,
      track: null as unknown,
      processedTrack: new FakeMediaTrack("audio", `chain-${made.length}`) as unknown as MediaStreamTrack,
      async init({ track }: { track: unknown }) {
        chain.track = track;
        if (slow) await slow;
        if (failing) throw new Error("addModule failed");
      },
      setGate: (settings: unknown) => void chain.gates.push(settings),
      async destroy() {
        chain.destroyed = true;
      },
    };
    made.push(chain);
    return chain;
  };
  return {
    made,
    load: vi.fn(async () => factory),
    fail: (on: boolean) => (failing = on),
    hold: (until: Promise<void> | null) => (slow = until),
  };
}

async function inCall(stored: Record<string, string> = {}) {
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  const c = chains();
  const s = setup({ loadMicChain: c.load });
  await s.engine.join("A");
  const mic = () =>
    s.rooms.last.localParticipant.getTrackPublication(Track.Source.Microphone)!.track as FakeLocalAudioTrack;
  return { s, c, mic, engine: s.engine };
}

describe("attaching the chain to the call's microphone", () => {
  it.each<[string, Record<string, string>, string | null]>([
    ["browser suppression with the gate off needs no chain", {}, null],
    ["the gate alone is a chain without a suppressor", { "dravo.micGate": '{"mode":"auto"}' }, "none"],
    ["RNNoise", { "dravo.noiseMode": "rnnoise" }, "rnnoise"],
    ["DeepFilterNet3", { "dravo.noiseMode": "deepfilter" }, "deepfilter"],
    ["off with the gate off needs none either", { "dravo.noiseMode": "off" }, null],
  ])("at the join: %s", async (_, stored, denoise) => {
    const { engine, mic } = await inCall(stored);
    expect(engine.micProcessor?.denoise ?? null).toBe(denoise);
    expect(mic().getProcessor() ?? null).toBe(engine.micProcessor);
  });

  it("the gate switched on in a live call attaches a chain, and switched off removes it again", async () => {
    const { engine, mic, c } = await inCall();
    await engine.setMicGate({ mode: "auto", thresholdDb: -50 });
    expect([engine.micProcessor?.denoise, mic().getProcessor()]).toEqual(["none", c.made[0]]);
    await engine.setMicGate({ mode: "manual", thresholdDb: -30 });
    expect(c.made).toHaveLength(1);
    expect(c.made[0].gates.at(-1)).toEqual({ mode: "manual", thresholdDb: -30 });
    await engine.setMicGate({ mode: "off", thresholdDb: -30 });
    expect([engine.micProcessor, mic().getProcessor(), c.made[0].destroyed]).toEqual([null, undefined, true]);
    expect(JSON.parse(localStorage.getItem("dravo.micGate")!)).toEqual({ mode: "off", thresholdDb: -30 });
  });

  it("a new noise mode captures again with the browser's suppression to match, and replaces the chain", async () => {
    const { s, engine, mic, c } = await inCall({ "dravo.noiseMode": "rnnoise" });
    expect(mic().getSourceTrackSettings().noiseSuppression).toBe(false);
    await engine.setNoiseMode("browser");
    expect(mic().getSourceTrackSettings().noiseSuppression).toBe(true);
    expect([engine.micProcessor, c.made[0].destroyed]).toEqual([null, true]);

    await engine.setNoiseMode("deepfilter");
    expect(mic().getSourceTrackSettings().noiseSuppression).toBe(false);
    expect([engine.micProcessor?.denoise, s.rooms.restarts.length]).toEqual(["deepfilter", 2]);
    expect(localStorage.getItem("dravo.noiseAiMode")).toBe("deepfilter");

    await engine.setNoiseMode("rnnoise");
    expect([c.made[1].destroyed, engine.micProcessor?.denoise, mic().getProcessor()]).toEqual([
      true,
      "rnnoise",
      c.made[2],
    ]);
  });

  it("a muted call keeps its capture until it is unmuted, which then brings the chain", async () => {
    const { engine, s, c } = await inCall();
    await engine.setMuted(true);
    await engine.setNoiseMode("rnnoise");
    expect([s.rooms.restarts.length, c.made.length]).toEqual([0, 0]);
    await engine.setMuted(false);
    expect(engine.micProcessor?.denoise).toBe("rnnoise");
  });

  it("a chain that cannot start logs the failure line and leaves the raw microphone", async () => {
    const c = chains();
    c.fail(true);
    localStorage.setItem("dravo.noiseMode", "deepfilter");
    const s = setup({ loadMicChain: c.load });
    await s.engine.join("A");
    expect(s.log.warn).toHaveBeenCalledWith(CHAIN_FAILED, { error: "Error: addModule failed" });
    const mic = s.rooms.last.localParticipant.getTrackPublication(Track.Source.Microphone)!
      .track as FakeLocalAudioTrack;
    expect([s.engine.micProcessor, mic.getProcessor()]).toEqual([null, undefined]);
    expect(s.rooms.last.localParticipant.getTrackPublication(Track.Source.Microphone)?.isMuted).toBe(false);

    // The next chance tries again.
    c.fail(false);
    await s.engine.setNoiseMode("rnnoise");
    expect(s.engine.micProcessor?.denoise).toBe("rnnoise");
  });

  it("forgets a chain the track no longer holds, and the call's end forgets it too", async () => {
    const { engine, mic, c } = await inCall({ "dravo.noiseMode": "rnnoise" });
    await mic().stopProcessor();
    await engine.mic.applyChain();
    expect([c.made.length, mic().getProcessor()]).toEqual([2, c.made[1]]);
    await engine.leave();
    expect(engine.micProcessor).toBeNull();
  });

  it("delivers the chain's levels to every listener until it is removed", async () => {
    const { c } = await inCall({ "dravo.noiseMode": "rnnoise" });
    const heard: unknown[] = [];
    const off = onMicLevel((level) => heard.push(level));
    const onLevel = c.made[0].onLevel;
    onLevel({ db: -30, threshold: -48, open: true });
    off();
    onLevel({ db: -90, threshold: -48, open: false });
    expect(heard).toEqual([{ db: -30, threshold: -48, open: true }]);
  });
});

describe("the microphone test", () => {
  // happy-dom takes only its own streams as a source; the test's are plain records.
  const srcObject = Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype, "srcObject")!;
  beforeEach(() => {
    const sources = new WeakMap<object, unknown>();
    Object.defineProperty(HTMLMediaElement.prototype, "srcObject", {
      configurable: true,
      get() {
        return sources.get(this) ?? null;
      },
      set(value: unknown) {
        sources.set(this, value);
      },
    });
  });
  afterEach(() => {
    Object.defineProperty(HTMLMediaElement.prototype, "srcObject", srcObject);
  });

  function tester() {
    const c = chains();
    const tracks: FakeMediaTrack[] = [];
    const userMedia = vi.fn(async () => {
      const track = new FakeMediaTrack("audio", "mic");
      tracks.push(track);
      return new FakeCaptureStream([track]) as unknown as MediaStream;
    });
    const s = setup({ loadMicChain: c.load, userMedia });
    vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    return { s, c, tracks, userMedia, engine: s.engine };
  }

  it("always builds a chain, asks the browser's suppression only in browser mode, and plays the chain out", async () => {
    localStorage.setItem("dravo.micId", "mic-2");
    const { engine, c, userMedia } = tester();
    await engine.startMicTest();
    expect(userMedia).toHaveBeenCalledWith({
      audio: {
        deviceId: { ideal: "mic-2" },
        echoCancellation: true,
        noiseSuppression: true,
        autoGainControl: true,
      },
    });
    expect([engine.micTesting, c.made[0].denoise]).toEqual([true, "none"]);
    const played = engine.micTest.running!.audio.srcObject as unknown as FakeMediaStream;
    expect(played.getTracks()).toEqual([c.made[0].processedTrack]);
    await engine.startMicTest();
    expect(userMedia).toHaveBeenCalledTimes(1);
  });

  it("a newer rebuild wins over one still building, and a stop discards the build in progress", async () => {
    const { engine, c } = tester();
    await engine.startMicTest();
    let release!: () => void;
    c.hold(new Promise<void>((resolve) => (release = resolve)));
    localStorage.setItem("dravo.noiseMode", "rnnoise");
    const first = engine.micTest.rebuild();
    localStorage.setItem("dravo.noiseMode", "deepfilter");
    const second = engine.micTest.rebuild();
    c.hold(null);
    release();
    await Promise.all([first, second]);
    // Of the two builds only one chain is kept: the one that plays; the other was destroyed.
    const alive = c.made.slice(1).filter((chain) => !chain.destroyed);
    expect(alive).toHaveLength(1);
    expect(engine.micTest.running?.processor).toBe(alive[0]);

    c.hold(new Promise<void>((resolve) => (release = resolve)));
    const third = engine.micTest.rebuild();
    engine.stopMicTest();
    release();
    await third;
    expect(c.made.every((chain) => chain.destroyed)).toBe(true);
    expect(engine.micTesting).toBe(false);
  });

  it("stopping ends the capture; a chain that fails plays the raw microphone with its own line", async () => {
    const { engine, c, tracks, s } = tester();
    c.fail(true);
    await engine.startMicTest();
    expect(s.log.warn).toHaveBeenCalledWith("[mic] teste: cadeia falhou — tocando sem filtro", {
      error: "Error: addModule failed",
    });
    const played = engine.micTest.running!.audio.srcObject as unknown as FakeMediaStream;
    expect(played.getTracks()).toEqual([tracks[0]]);
    engine.stopMicTest();
    expect([tracks[0].readyState, engine.micTest.running]).toEqual(["ended", null]);
  });

  it("a noise mode change and a device change rebuild the running test", async () => {
    const { engine, c, userMedia } = tester();
    await engine.startMicTest();
    await engine.setNoiseMode("rnnoise");
    expect([c.made[0].destroyed, c.made[1].denoise]).toEqual([true, "rnnoise"]);
    await engine.setAudioDevice("audioinput", "mic-3");
    expect(userMedia).toHaveBeenCalledTimes(2);
    expect(engine.micTest.running?.processor).toBe(c.made[2]);
  });

  it("a refused microphone rejects and leaves no test", async () => {
    const s = setup({ userMedia: () => Promise.reject(new DOMException("denied", "NotAllowedError")) });
    await expect(s.engine.startMicTest()).rejects.toThrow("denied");
    expect(s.engine.micTesting).toBe(false);
  });
});
