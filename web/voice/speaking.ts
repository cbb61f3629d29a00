import { BOT_USER_ID } from "../core/records.ts";

export const SPEAKING_TICK_MS = 100;
export const ANALYSER_FFT_SIZE = 256;

// The bot's synthesised voice is quiet and comes in short bursts: a lower threshold, a longer hold.
const VOICE_THRESHOLD = 0.02;
const BOT_VOICE_THRESHOLD = 0.003;
const HOLD_MS = 350;
const BOT_HOLD_MS = 1500;

export const voiceThresholdOf = (identity: string) =>
  identity === BOT_USER_ID ? BOT_VOICE_THRESHOLD : VOICE_THRESHOLD;
export const holdMsOf = (identity: string) => (identity === BOT_USER_ID ? BOT_HOLD_MS : HOLD_MS);

/** Root mean square of unsigned 8-bit time-domain samples centred on 128, in [0, 1]. */
export function rmsOf(samples: Uint8Array): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (const byte of samples) {
    const x = (byte - 128) / 128;
    sum += x * x;
  }
  return Math.sqrt(sum / samples.length);
}

export function sameMembers(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a.size !== b.size) return false;
  for (const id of a) if (!b.has(id)) return false;
  return true;
}
