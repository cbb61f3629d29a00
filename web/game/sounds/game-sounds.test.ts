import { beforeEach, describe, expect, it } from "vitest";
import * as named from "./game-sounds.ts";
import { GameSounds, pitch, type AudioPorts } from "./game-sounds.ts";
import { guitarChords } from "../core/catalogues.ts";

/** An audio context that records the nodes made and what was scheduled on them. */
class FakeContext {
  currentTime = 0;
  sampleRate = 8000;
  state: AudioContextState = "running";
  destination = { kind: "destination" };
  nodes: FakeNode[] = [];
  resume = async () => {
    this.state = "running";
  };
  #node(kind: string, params: string[]): FakeNode {
    const node = new FakeNode(kind, params);
    this.nodes.push(node);
    return node;
  }
  createGain = () => this.#node("gain", ["gain"]);
  createOscillator = () => this.#node("oscillator", ["frequency"]);
  createBufferSource = () => this.#node("source", []);
  createBiquadFilter = () => this.#node("filter", ["frequency", "Q"]);
  createDynamicsCompressor = () => this.#node("compressor", ["threshold", "ratio"]);
  createBuffer = (_channels: number, length: number, sampleRate: number) => {
    const data = new Float32Array(length);
    return { length, sampleRate, getChannelData: () => data };
  };
  of = (kind: string) => this.nodes.filter((n) => n.kind === kind);
}

class FakeParam {
  value = 0;
  events: [string, number, number][] = [];
  setValueAtTime = (v: number, t: number) => void this.events.push(["set", v, t]);
  linearRampToValueAtTime = (v: number, t: number) => void this.events.push(["linear", v, t]);
  exponentialRampToValueAtTime = (v: number, t: number) => void this.events.push(["exp", v, t]);
}

class FakeNode {
  type = "";
  buffer: { length: number } | null = null;
  loop = false;
  started: number | null = null;
  stopped: number | null = null;
  connected: unknown[] = [];
  disconnected = false;
  [param: string]: unknown;
  constructor(
    readonly kind: string,
    params: string[],
  ) {
    for (const p of params) this[p] = new FakeParam();
  }
  connect = (to: unknown) => void this.connected.push(to);
  disconnect = () => void (this.disconnected = true);
  start = (t = 0) => void (this.started = t);
  stop = (t = 0) => void (this.stopped = t);
}

let contexts: FakeContext[];
let timers: { callback: () => void; ms: number; cleared: boolean }[];
let later: { callback: () => void; ms: number }[];
let sounds: GameSounds;
const ports: AudioPorts = {
  createContext: () => {
    const ctx = new FakeContext();
    contexts.push(ctx);
    return ctx as unknown as ReturnType<AudioPorts["createContext"]>;
  },
  setTimer: (callback, ms) => {
    const timer = { callback, ms, cleared: false };
    timers.push(timer);
    return timer;
  },
  clearTimer: (timer) => void ((timer as { cleared: boolean }).cleared = true),
  setTimeout: (callback, ms) => later.push({ callback, ms }),
};

beforeEach(() => {
  contexts = [];
  timers = [];
  later = [];
  sounds = new GameSounds(ports, false);
});

const ctx = () => contexts[0];

describe("game sounds", () => {
  it("every operation is exported by name, the power sounds as well", () => {
    const names = ["playNote", "hitSound", "warpSound", "blowSound", "beamSound", "pulseSound"] as const;
    const powers = ["powerSwingSound", "shieldSound", "summonSound", "shadowsSound"] as const;
    for (const name of [...names, ...powers, "meteorWarningSound", "startDungeonMusic", "stopDungeonMusic"])
      expect(named[name as keyof typeof named], name).toBe(named.gameSounds[name as keyof GameSounds]);
  });

  it("muted, no note or power makes a context; unmuting plays nothing that was asked before", () => {
    sounds.setMuted(true);
    sounds.playNote("keys", 9, true);
    sounds.powerSwingSound(true);
    sounds.startDungeonMusic();
    expect(contexts).toHaveLength(0);
    sounds.setMuted(false);
    sounds.unlock();
    expect(contexts).toHaveLength(1);
    expect(ctx().of("oscillator")).toHaveLength(0);
    expect(ctx().of("source")).toHaveLength(0);
  });

  it("two remote hits within 50 ms sound once; a kill always sounds", () => {
    sounds.hitSound(false);
    ctx().currentTime = 0.03;
    sounds.hitSound(false);
    expect(ctx().of("source")).toHaveLength(1);
    sounds.hitSound(true);
    expect(ctx().of("source")).toHaveLength(2);
    ctx().currentTime = 0.2;
    sounds.hitSound(false);
    expect(ctx().of("source")).toHaveLength(3);
  });

  it("a guitar chord out of range strums the first chord, 18 ms apart", () => {
    sounds.playNote("guitar", 42, false);
    const strings = ctx().of("source");
    expect(strings).toHaveLength(guitarChords[0].length);
    expect(strings.map((s) => s.started)).toEqual(guitarChords[0].map((_, k) => 0.005 + 0.018 * k));
  });

  it("keys play A4 at 440 Hz; notes of others are quieter", () => {
    expect(pitch(69)).toBe(440);
    sounds.playNote("keys", 9, true);
    const [triangle] = ctx().of("oscillator");
    expect(triangle.type).toBe("triangle");
    expect((triangle.frequency as FakeParam).events[0][1]).toBeCloseTo(440, 6);
    const peak = (n: FakeNode) => (n.gain as FakeParam).events.find((e) => e[0] === "linear")?.[1];
    const own = ctx()
      .of("gain")
      .map(peak)
      .find((v) => v !== undefined);
    sounds.playNote("keys", 9, false);
    const other = ctx()
      .of("gain")
      .map(peak)
      .filter((v) => v !== undefined)
      .at(-1);
    expect(own).toBe(0.5);
    expect(other).toBe(0.28);
  });

  it("after the page slept, the tune starts again 0.05 s after the next tick", () => {
    sounds.startDungeonMusic();
    const tick = timers[0];
    expect(tick.ms).toBe(200);
    const notesBefore = ctx().of("oscillator").length;
    ctx().currentTime = 60;
    tick.callback();
    const fresh = ctx().of("oscillator").slice(notesBefore);
    // steps at 60.05, 60.31 and 60.57: three steps, not the two hundred missed ones
    const starts = [...new Set(fresh.map((o) => o.started))];
    expect(starts).toEqual([60.05, 60.31, 60.57].map((t) => expect.closeTo(t, 6)));
  });

  it("stopping and starting the tune again within 2.5 s plays on a new gain", () => {
    sounds.startDungeonMusic();
    const first = ctx()
      .of("gain")
      .find((g) => (g.gain as FakeParam).value === 0.55)!;
    sounds.stopDungeonMusic();
    expect(timers[0].cleared).toBe(true);
    sounds.startDungeonMusic();
    const second = ctx()
      .of("gain")
      .filter((g) => (g.gain as FakeParam).value === 0.55)
      .at(-1)!;
    expect(second).not.toBe(first);
    later[0].callback();
    expect(first.disconnected).toBe(true);
    expect(second.disconnected).toBe(false);
  });
});
