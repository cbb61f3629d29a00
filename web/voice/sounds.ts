// Every interface sound is a few oscillator notes rendered on one shared audio context; there are no sound files.
import { PREF_KEYS } from "../shell/prefs/keys.ts";
import { readPref, writePref } from "../shell/prefs/storage.ts";
import { activeSoundSeason, type SeasonId } from "../shell/styles/seasons.ts";
import { ignoreFailure } from "../core/failures.ts";

export interface ToneSpec {
  freq: number;
  at: number;
  duration?: number;
  type?: "sine" | "triangle";
  peak?: number;
  bell?: boolean;
}

export function bellNote(freq: number, at: number, duration = 0.5, peak = 0.16): ToneSpec {
  return { freq, at, duration, peak, bell: true };
}

const BELL_PARTIALS = [
  { ratio: 1, level: 0.65, decay: 1 },
  { ratio: 2.76, level: 0.25, decay: 0.45 },
  { ratio: 5.4, level: 0.1, decay: 0.2 },
] as const;

const NOTE = { E5: 659.25, A5: 880, B5: 987.77, C6: 1046.5, D6: 1174.66, E6: 1318.51, G6: 1567.98 } as const;
const RING_STEP = 0.125;

export type SoundName =
  | "join"
  | "leave"
  | "mute"
  | "unmute"
  | "deafen"
  | "undeafen"
  | "shareStart"
  | "shareStop"
  | "liveStart"
  | "ring"
  | "dm"
  | "viewerJoin"
  | "viewerLeave";

const tone = (freq: number, at: number, duration?: number, peak?: number, type?: "triangle"): ToneSpec => ({
  freq,
  at,
  ...(duration !== undefined && { duration }),
  ...(peak !== undefined && { peak }),
  ...(type && { type }),
});
const tri = (freq: number, at: number, duration?: number, peak?: number) =>
  tone(freq, at, duration, peak, "triangle");

export const DEFAULT_SOUNDS: Record<SoundName, readonly ToneSpec[]> = {
  join: [tone(1318.51, 0, 0.07, 0.22), tone(987.77, 0.08, 0.12, 0.22)],
  leave: [tone(1318.51, 0, 0.07, 0.22), tone(987.77, 0.08, 0.07, 0.22), tone(659.25, 0.16, 0.14, 0.22)],
  mute: [tri(330, 0)],
  unmute: [tri(520, 0)],
  deafen: [tri(440, 0), tri(294, 0.07)],
  undeafen: [tri(294, 0), tri(440, 0.07)],
  shareStart: [tone(660, 0), tone(880, 0.07)],
  shareStop: [tone(880, 0), tone(660, 0.07)],
  liveStart: [tone(523.25, 0), tone(659.25, 0.07), tone(783.99, 0.14, 0.16)],
  ring: [
    tone(880, 0, 0.16, 0.22),
    tone(1108.73, 0.18, 0.16, 0.22),
    tone(880, 0.36, 0.16, 0.22),
    tone(1108.73, 0.54, 0.22, 0.22),
  ],
  dm: [tone(880, 0, 0.08, 0.08), tone(1174.66, 0.09, 0.14, 0.08)],
  viewerJoin: [tri(740, 0, 0.07, 0.07)],
  viewerLeave: [tri(740, 0, 0.05, 0.06), tri(520, 0.06, 0.08, 0.06)],
};

// The Christmas ring: E6 on steps 0-2, 4-6 and 8, then G6, C6, D6 and a long E6.
const XMAS_RING: readonly [keyof typeof NOTE, number, number][] = [
  ["E6", 0, 0.3],
  ["E6", 1, 0.3],
  ["E6", 2, 0.45],
  ["E6", 4, 0.3],
  ["E6", 5, 0.3],
  ["E6", 6, 0.45],
  ["E6", 8, 0.3],
  ["G6", 9, 0.3],
  ["C6", 10, 0.3],
  ["D6", 11, 0.3],
  ["E6", 12, 0.5],
];

export const SEASONAL_SOUNDS: Record<SeasonId, Partial<Record<SoundName, readonly ToneSpec[]>>> = {
  xmas: {
    join: [bellNote(NOTE.E6, 0, 0.35), bellNote(NOTE.B5, 0.08, 0.6)],
    leave: [bellNote(NOTE.E6, 0, 0.3), bellNote(NOTE.B5, 0.08, 0.3), bellNote(NOTE.E5, 0.16, 0.7)],
    dm: [bellNote(NOTE.A5, 0, 0.3, 0.07), bellNote(NOTE.D6, 0.09, 0.55, 0.07)],
    ring: XMAS_RING.map(([note, step, duration]) => bellNote(NOTE[note], step * RING_STEP, duration)),
  },
};

export function soundsEnabled(): boolean {
  return readPref(PREF_KEYS.sfx) !== "off";
}

export function setSoundsEnabled(on: boolean): void {
  writePref(PREF_KEYS.sfx, on ? "on" : "off");
}

let sharedContext: AudioContext | null = null;
// A running context keeps the page's audio rendering busy though nothing plays: it is suspended once the last
// note has ended, and resumed by the next sound.
const SUSPEND_AFTER_S = 0.5;
let suspendTimer: ReturnType<typeof setTimeout> | null = null;
let lastNoteEnd = 0;

function suspendWhenQuiet(ctx: AudioContext, end: number): void {
  lastNoteEnd = Math.max(lastNoteEnd, end);
  if (suspendTimer !== null) clearTimeout(suspendTimer);
  suspendTimer = setTimeout(
    () => {
      suspendTimer = null;
      if (ctx.state !== "running") return;
      if (ctx.currentTime < lastNoteEnd) suspendWhenQuiet(ctx, lastNoteEnd);
      else ctx.suspend().catch(ignoreFailure("a context that will not suspend only keeps running"));
    },
    Math.max(0, lastNoteEnd - ctx.currentTime + SUSPEND_AFTER_S) * 1000,
  );
}

function soundContext(): AudioContext | null {
  try {
    sharedContext ??= new AudioContext();
  } catch {
    return null;
  }
  const ctx = sharedContext;
  if (ctx.state === "suspended")
    ctx
      .resume()
      .then(() => suspendWhenQuiet(ctx, lastNoteEnd))
      .catch(ignoreFailure("a sound that cannot play is skipped; the next one tries again"));
  return sharedContext;
}

function envelope(
  ctx: AudioContext,
  freq: number,
  type: OscillatorType,
  start: number,
  peakAt: number,
  peak: number,
  end: number,
) {
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = type;
  osc.frequency.value = freq;
  gain.gain.setValueAtTime(0.0001, start);
  gain.gain.exponentialRampToValueAtTime(peak, peakAt);
  gain.gain.exponentialRampToValueAtTime(0.0001, end);
  osc.connect(gain);
  gain.connect(ctx.destination);
  osc.start(start);
  osc.stop(end + 0.05);
}

export function playTones(tones: readonly ToneSpec[]): void {
  if (!soundsEnabled()) return;
  const ctx = soundContext();
  if (!ctx) return;
  const t0 = ctx.currentTime;
  let end = t0;
  for (const note of tones) {
    const duration = note.duration ?? 0.09;
    const peak = note.peak ?? 0.1;
    const start = t0 + note.at;
    if (note.bell) {
      for (const partial of BELL_PARTIALS) {
        const partialEnd = start + duration * partial.decay;
        envelope(
          ctx,
          note.freq * partial.ratio,
          "sine",
          start,
          start + 0.004,
          peak * partial.level,
          partialEnd,
        );
        end = Math.max(end, partialEnd);
      }
    } else {
      envelope(ctx, note.freq, note.type ?? "sine", start, start + 0.012, peak, start + duration);
      end = Math.max(end, start + duration);
    }
  }
  // Each note's oscillator stops 50 ms after its envelope.
  suspendWhenQuiet(ctx, end + 0.05);
}

/** The active season's notes for that sound while its sounds are on, else the defaults. */
export function seasonalTones(name: SoundName, defaults: readonly ToneSpec[]): readonly ToneSpec[] {
  const season = activeSoundSeason();
  return (season && SEASONAL_SOUNDS[season][name]) || defaults;
}

const play = (name: SoundName) => () => playTones(DEFAULT_SOUNDS[name]);
const playSeasonal = (name: SoundName) => () => playTones(seasonalTones(name, DEFAULT_SOUNDS[name]));

export const soundEffects: Record<SoundName, () => void> = {
  join: playSeasonal("join"),
  leave: playSeasonal("leave"),
  mute: play("mute"),
  unmute: play("unmute"),
  deafen: play("deafen"),
  undeafen: play("undeafen"),
  shareStart: play("shareStart"),
  shareStop: play("shareStop"),
  liveStart: play("liveStart"),
  ring: playSeasonal("ring"),
  dm: playSeasonal("dm"),
  viewerJoin: play("viewerJoin"),
  viewerLeave: play("viewerLeave"),
};

const RING_INTERVAL_MS = 2000;
const RING_LIMIT_MS = 30_000;
let ringTimer: ReturnType<typeof setInterval> | null = null;

export const ringLoop = {
  /** Rings now and every 2 s while `stillRinging` holds, for at most 30 s; a loop already running is kept. */
  start(stillRinging: () => boolean): void {
    if (ringTimer !== null) return;
    const deadline = Date.now() + RING_LIMIT_MS;
    soundEffects.ring();
    ringTimer = setInterval(() => {
      if (Date.now() > deadline || !stillRinging()) ringLoop.stop();
      else soundEffects.ring();
    }, RING_INTERVAL_MS);
  },
  stop(): void {
    if (ringTimer !== null) clearInterval(ringTimer);
    ringTimer = null;
  },
};
