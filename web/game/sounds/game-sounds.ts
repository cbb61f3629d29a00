// Every sound of the game, synthesised on the spot with Web Audio: the four instruments, the powers, hits, the
// boss's attacks, portals and the dungeon's tune. One mute flag silences all of it; nothing is loaded from files.
import { guitarChords, instrumentSpecs } from "../core/catalogues.ts";
import type { InstrumentId } from "../core/enums.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readPref, writePref } from "../../shell/prefs/storage.ts";

type Ctx = BaseAudioContext & { resume?(): Promise<void>; state: AudioContextState };

export interface AudioPorts {
  /** Makes the page's context; null where the platform has no Web Audio. */
  createContext(): Ctx | null;
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
  setTimeout(callback: () => void, ms: number): unknown;
}

function browserContext(): Ctx | null {
  const w = globalThis as unknown as {
    AudioContext?: typeof AudioContext;
    webkitAudioContext?: typeof AudioContext;
  };
  const Make = w.AudioContext ?? w.webkitAudioContext;
  return Make ? new Make() : null;
}

const browserPorts: AudioPorts = {
  createContext: browserContext,
  setTimer: (callback, ms) => setInterval(callback, ms),
  clearTimer: (timer) => clearInterval(timer as ReturnType<typeof setInterval>),
  setTimeout: (callback, ms) => setTimeout(callback, ms),
};

export const pitch = (midi: number): number => 440 * 2 ** ((midi - 69) / 12);

const MUSIC_STEP = 0.26;
const MUSIC_AHEAD = 0.6;
const MUSIC_LATE = 0.5;
const MUSIC_ROOTS = [45, 41, 36, 43];
const MUSIC_MELODY: readonly (number | null)[] = [12, 15, 19, 15, 24, 19, 15, null];

/** The game's sound engine over one audio context; the page has one, tests make their own over a fake context. */
export class GameSounds {
  #ctx: Ctx | null = null;
  #out: AudioNode | null = null;
  #noise: AudioBuffer | null = null;
  readonly #strings = new Map<string, AudioBuffer>();
  #muted: boolean;
  #lastHit = -Infinity;
  #music: { gain: GainNode; step: number; next: number; timer: unknown } | null = null;

  constructor(
    private readonly ports: AudioPorts = browserPorts,
    muted = readMuted(),
  ) {
    this.#muted = muted;
  }

  isMuted = (): boolean => this.#muted;

  setMuted = (on: boolean): void => {
    this.#muted = on;
    try {
      writePref(PREF_KEYS.dravonMuted, on ? "1" : "0");
    } catch {
      // the flag still holds for this page
    }
  };

  /** The context, made on first use and resumed when suspended; null when muted or without Web Audio. */
  #take(): Ctx | null {
    if (this.#muted) return null;
    if (!this.#ctx) {
      const ctx = this.ports.createContext();
      if (!ctx) return null;
      const gain = ctx.createGain();
      gain.gain.value = 0.5;
      const compressor = ctx.createDynamicsCompressor();
      compressor.threshold.value = -12;
      compressor.ratio.value = 8;
      gain.connect(compressor);
      compressor.connect(ctx.destination);
      this.#ctx = ctx;
      this.#out = gain;
    }
    // without a gesture yet the platform may refuse; every later sound asks again
    if (this.#ctx.state === "suspended")
      void this.#ctx.resume?.()?.catch(ignoreFailure("the next sound resumes the context again"));
    return this.#ctx;
  }

  unlock = (): void => {
    this.#take();
  };

  #noiseBuffer(ctx: Ctx): AudioBuffer {
    if (this.#noise && this.#noise.sampleRate === ctx.sampleRate) return this.#noise;
    const buffer = ctx.createBuffer(1, ctx.sampleRate, ctx.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < data.length; i++) data[i] = Math.random() * 2 - 1;
    this.#noise = buffer;
    return buffer;
  }

  /** Karplus–Strong: a delay line of noise, averaged and damped on every pass. */
  #string(ctx: Ctx, midi: number): AudioBuffer {
    const key = `${midi}|${ctx.sampleRate}`;
    const cached = this.#strings.get(key);
    if (cached) return cached;
    const rate = ctx.sampleRate;
    const period = Math.max(2, Math.round(rate / pitch(midi)));
    const delay = new Float32Array(period);
    for (let i = 0; i < period; i++) delay[i] = Math.random() * 2 - 1;
    const buffer = ctx.createBuffer(1, Math.round(rate * 1.6), rate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < data.length; i++) {
      const k = i % period;
      data[i] = delay[k];
      delay[k] = 0.996 * 0.5 * (delay[k] + delay[(k + 1) % period]);
    }
    this.#strings.set(key, buffer);
    return buffer;
  }

  /** A gain rising linearly to the peak, then falling exponentially to silence. */
  #envelope(ctx: Ctx, t0: number, peak: number, attack: number, decay: number, to: AudioNode): GainNode {
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(0, t0);
    gain.gain.linearRampToValueAtTime(peak, t0 + attack);
    gain.gain.exponentialRampToValueAtTime(0.0001, t0 + attack + decay);
    gain.connect(to);
    return gain;
  }

  #osc(ctx: Ctx, type: OscillatorType, frequency: number, start: number, stop: number, to: AudioNode) {
    const osc = ctx.createOscillator();
    osc.type = type;
    osc.frequency.setValueAtTime(frequency, start);
    osc.connect(to);
    osc.start(start);
    osc.stop(stop);
    return osc;
  }

  #noiseSource(ctx: Ctx, start: number, stop: number, to: AudioNode, loop = false) {
    const source = ctx.createBufferSource();
    source.buffer = this.#noiseBuffer(ctx);
    source.loop = loop;
    source.connect(to);
    source.start(start);
    source.stop(stop);
    return source;
  }

  #filter(ctx: Ctx, type: BiquadFilterType, frequency: number, at: number, to: AudioNode, q?: number) {
    const filter = ctx.createBiquadFilter();
    filter.type = type;
    filter.frequency.setValueAtTime(frequency, at);
    if (q !== undefined) filter.Q.value = q;
    filter.connect(to);
    return filter;
  }

  /** A gain from 0.0001 up to a peak and back down, all exponential, from `at`. */
  #swell(ctx: Ctx, at: number, peak: number, up: number, down: number, to: AudioNode): GainNode {
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(0.0001, at);
    gain.gain.exponentialRampToValueAtTime(peak, at + up);
    gain.gain.exponentialRampToValueAtTime(0.0001, at + down);
    gain.connect(to);
    return gain;
  }

  /** A gain starting at its peak and falling exponentially. */
  #fall(ctx: Ctx, at: number, peak: number, down: number, to: AudioNode): GainNode {
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(peak, at);
    gain.gain.exponentialRampToValueAtTime(0.0001, at + down);
    gain.connect(to);
    return gain;
  }

  playNote = (instrument: InstrumentId, note: number, own: boolean): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t0 = ctx.currentTime + 0.005;
    const v = own ? 0.5 : 0.28;
    const out = this.#out;
    const base = instrumentSpecs[instrument].base;
    switch (instrument) {
      case "keys": {
        const f = pitch((base ?? 60) + note);
        const env = this.#envelope(ctx, t0, v, 0.005, 1.4, out);
        const filter = this.#filter(ctx, "lowpass", 8 * f, t0, env);
        filter.frequency.exponentialRampToValueAtTime(2 * f, t0 + 0.6);
        this.#osc(ctx, "triangle", f, t0, t0 + 1.5, filter);
        const upper = ctx.createGain();
        upper.gain.value = 0.35;
        upper.connect(filter);
        this.#osc(ctx, "sine", 2 * f, t0, t0 + 1.5, upper);
        return;
      }
      case "ocarina": {
        const f = pitch((base ?? 60) + note);
        const env = this.#envelope(ctx, t0, 0.9 * v, 0.06, 0.9, out);
        const tone = this.#osc(ctx, "sine", f, t0, t0 + 1, env);
        const depth = ctx.createGain();
        depth.gain.value = 0.006 * f;
        depth.connect(tone.frequency);
        this.#osc(ctx, "sine", 5, t0, t0 + 1, depth);
        const breath = this.#envelope(ctx, t0, 0.12 * v, 0.03, 0.3, out);
        this.#noiseSource(ctx, t0, t0 + 1, this.#filter(ctx, "bandpass", 2 * f, t0, breath, 2));
        return;
      }
      case "bongo": {
        if (note <= 1) {
          const f = note === 0 ? 190 : 290;
          const env = this.#envelope(ctx, t0, v, 0.002, 0.28, out);
          const osc = this.#osc(ctx, "sine", 1.5 * f, t0, t0 + 0.32, env);
          osc.frequency.exponentialRampToValueAtTime(f, t0 + 0.05);
        } else {
          const env = this.#envelope(ctx, t0, 1.4 * v, 0.001, note === 2 ? 0.12 : 0.06, out);
          const band = this.#filter(ctx, "bandpass", note === 2 ? 1800 : 3600, t0, env, 1.4);
          this.#noiseSource(ctx, t0, t0 + 0.2, band);
        }
        return;
      }
      case "guitar": {
        const chord = guitarChords[note] ?? guitarChords[0];
        chord.forEach((midi, k) => {
          const start = t0 + 0.018 * k;
          const gain = ctx.createGain();
          gain.gain.value = (0.55 * v) / Math.sqrt(chord.length);
          gain.connect(out);
          const source = ctx.createBufferSource();
          source.buffer = this.#string(ctx, midi);
          source.connect(gain);
          source.start(start);
        });
        return;
      }
    }
  };

  powerSwingSound = (big: boolean): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    const gain = this.#swell(ctx, t, big ? 0.45 : 0.28, 0.05, 0.26, this.#out);
    const band = this.#filter(ctx, "bandpass", 600, t, gain, 1.1);
    band.frequency.exponentialRampToValueAtTime(3400, t + 0.1);
    band.frequency.exponentialRampToValueAtTime(900, t + 0.24);
    this.#noiseSource(ctx, t, t + 0.3, band);
  };

  shieldSound = (big: boolean): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    for (const [midi, at] of [
      [76, 0],
      [83, 0.07],
    ]) {
      const gain = this.#swell(ctx, t + at, big ? 0.22 : 0.13, 0.02, 0.6, this.#out);
      this.#osc(ctx, "triangle", pitch(midi), t + at, t + at + 0.65, gain);
    }
  };

  summonSound = (big: boolean): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    const bus = this.#swell(ctx, t, big ? 0.3 : 0.18, 0.12, 0.9, this.#out);
    for (const [type, from, to, level] of [
      ["sawtooth", 55, 98, 0.35],
      ["sine", 82, 147, 1],
      ["triangle", 880, 660, 0.12],
    ] as const) {
      const gain = ctx.createGain();
      gain.gain.value = level;
      gain.connect(bus);
      const osc = this.#osc(ctx, type, from, t, t + 0.95, gain);
      osc.frequency.exponentialRampToValueAtTime(to, t + 0.7);
    }
  };

  shadowsSound = (big: boolean): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    const gain = this.#swell(ctx, t, big ? 0.5 : 0.3, 0.1, 1, this.#out);
    const low = this.#filter(ctx, "lowpass", 140, t, gain, 2.4);
    low.frequency.exponentialRampToValueAtTime(1800, t + 0.22);
    low.frequency.exponentialRampToValueAtTime(220, t + 0.95);
    this.#noiseSource(ctx, t, t + 1, low);
    const hum = this.#swell(ctx, t, big ? 0.4 : 0.24, 0.06, 0.85, this.#out);
    const osc = this.#osc(ctx, "sine", 92, t, t + 0.9, hum);
    osc.frequency.exponentialRampToValueAtTime(41, t + 0.8);
  };

  hitSound = (big: boolean): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    if (!big && t - this.#lastHit < 0.05) return;
    this.#lastHit = t;
    const gain = this.#fall(ctx, t, big ? 0.5 : 0.28, big ? 0.26 : 0.1, this.#out);
    const low = this.#filter(ctx, "lowpass", big ? 700 : 1300, t, gain);
    low.frequency.exponentialRampToValueAtTime(big ? 120 : 300, t + (big ? 0.22 : 0.08));
    this.#noiseSource(ctx, t, t + 0.3, low);
    if (!big) return;
    const thump = this.#fall(ctx, t, 0.25, 0.22, this.#out);
    const osc = this.#osc(ctx, "triangle", 240, t, t + 0.24, thump);
    osc.frequency.exponentialRampToValueAtTime(70, t + 0.2);
  };

  meteorWarningSound = (): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    const gain = this.#swell(ctx, t, 0.09, 0.12, 0.44, this.#out);
    const band = this.#filter(ctx, "bandpass", 1800, t, gain);
    band.frequency.exponentialRampToValueAtTime(400, t + 0.42);
    const osc = this.#osc(ctx, "sawtooth", 1500, t, t + 0.46, band);
    osc.frequency.exponentialRampToValueAtTime(220, t + 0.42);
  };

  beamSound = (): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    const r = 2.4;
    const bus = ctx.createGain();
    bus.gain.setValueAtTime(0.0001, t);
    bus.gain.exponentialRampToValueAtTime(0.16, t + 0.08);
    bus.gain.setValueAtTime(0.16, t + r - 0.4);
    bus.gain.exponentialRampToValueAtTime(0.0001, t + r);
    bus.connect(this.#out);
    const low = this.#filter(ctx, "lowpass", 500, t, bus);
    low.frequency.linearRampToValueAtTime(1400, t + r);
    for (const f of [82, 84.5, 164]) {
      const osc = this.#osc(ctx, "sawtooth", f, t, t + r + 0.05, low);
      osc.frequency.linearRampToValueAtTime(f * 1.12, t + r);
    }
    const hiss = this.#swell(ctx, t, 0.05, 0.1, r, this.#out);
    this.#noiseSource(ctx, t, t + r, this.#filter(ctx, "highpass", 3200, t, hiss), true);
  };

  pulseSound = (): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    const gain = this.#swell(ctx, t, 0.3, 0.08, 0.7, this.#out);
    const band = this.#filter(ctx, "bandpass", 260, t, gain, 0.8);
    band.frequency.exponentialRampToValueAtTime(1500, t + 0.5);
    this.#noiseSource(ctx, t, t + 0.75, band);
    const thump = this.#fall(ctx, t, 0.4, 0.3, this.#out);
    const osc = this.#osc(ctx, "sine", 110, t, t + 0.32, thump);
    osc.frequency.exponentialRampToValueAtTime(45, t + 0.25);
  };

  blowSound = (): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    const thump = this.#fall(ctx, t, 0.6, 0.55, this.#out);
    const osc = this.#osc(ctx, "sine", 130, t, t + 0.6, thump);
    osc.frequency.exponentialRampToValueAtTime(34, t + 0.45);
    const gain = this.#fall(ctx, t, 0.4, 0.6, this.#out);
    const low = this.#filter(ctx, "lowpass", 900, t, gain);
    low.frequency.exponentialRampToValueAtTime(140, t + 0.5);
    this.#noiseSource(ctx, t, t + 0.65, low);
  };

  warpSound = (big: boolean): void => {
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const t = ctx.currentTime;
    const bus = this.#swell(ctx, t, big ? 0.32 : 0.2, 0.04, 0.42, this.#out);
    for (const [type, from, to] of [
      ["sine", 180, 920],
      ["triangle", 360, 1840],
    ] as const) {
      const osc = this.#osc(ctx, type, from, t, t + 0.45, bus);
      osc.frequency.exponentialRampToValueAtTime(to, t + 0.3);
    }
  };

  get musicPlaying(): boolean {
    return this.#music !== null;
  }

  startDungeonMusic = (): void => {
    if (this.#music) return;
    const ctx = this.#take();
    if (!ctx || !this.#out) return;
    const gain = ctx.createGain();
    gain.gain.value = 0.55;
    gain.connect(this.#out);
    const music = { gain, step: 0, next: ctx.currentTime + 0.1, timer: null as unknown };
    this.#music = music;
    const schedule = () => this.#schedule(ctx, music);
    schedule();
    music.timer = this.ports.setTimer(schedule, 200);
  };

  #schedule(ctx: Ctx, music: { gain: GainNode; step: number; next: number }): void {
    const now = ctx.currentTime;
    // after the page slept, start again shortly instead of racing through the missed steps
    if (music.next < now - MUSIC_LATE) music.next = now + 0.05;
    while (music.next < now + MUSIC_AHEAD) {
      this.#musicStep(ctx, music.gain, music.step, music.next);
      music.step++;
      music.next += MUSIC_STEP;
    }
  }

  #musicStep(ctx: Ctx, to: AudioNode, s: number, at: number): void {
    const p = s % 8;
    const n = MUSIC_ROOTS[Math.floor(s / 8) % 4];
    const note = (type: OscillatorType, midi: number, length: number, peak: number) => {
      const gain = this.#swell(ctx, at, peak, 0.02, length, to);
      this.#osc(ctx, type, pitch(midi), at, at + length + 0.02, gain);
    };
    if (p % 2 === 0) note("triangle", n - 12, MUSIC_STEP * 1.7, 0.5);
    if (p === 0) note("sine", n + 7, MUSIC_STEP * 7.5, 0.16);
    const offset = MUSIC_MELODY[p];
    if (offset !== null) note("square", n + offset, MUSIC_STEP * 1.1, 0.06);
  }

  stopDungeonMusic = (): void => {
    const music = this.#music;
    if (!music) return;
    this.#music = null;
    this.ports.clearTimer(music.timer);
    // the notes already scheduled ring out on the old gain; a new start makes a new one
    this.ports.setTimeout(() => music.gain.disconnect(), 2_500);
  };
}

function readMuted(): boolean {
  try {
    return readPref(PREF_KEYS.dravonMuted) === "1";
  } catch {
    return false;
  }
}

/** The page's one sound engine. */
export const gameSounds = new GameSounds();

export const isGameMuted = gameSounds.isMuted;
export const setGameMuted = gameSounds.setMuted;
export const unlockGameAudio = gameSounds.unlock;
export const playNote = gameSounds.playNote;
export const warpSound = gameSounds.warpSound;
export const blowSound = gameSounds.blowSound;
export const beamSound = gameSounds.beamSound;
export const pulseSound = gameSounds.pulseSound;
export const meteorWarningSound = gameSounds.meteorWarningSound;
export const hitSound = gameSounds.hitSound;
export const powerSwingSound = gameSounds.powerSwingSound;
export const shieldSound = gameSounds.shieldSound;
export const summonSound = gameSounds.summonSound;
export const shadowsSound = gameSounds.shadowsSound;
export const startDungeonMusic = gameSounds.startDungeonMusic;
export const stopDungeonMusic = gameSounds.stopDungeonMusic;
