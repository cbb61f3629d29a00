// Per-person gains. The voice engine owns them when the session has one; without it they are kept where the engine
// reads them, so a choice made before any call still holds in the first one.
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readJsonPref, writePref } from "../../shell/prefs/storage.ts";
import type { CallsView } from "../voice-presence.ts";

const clampGain = (gain: number) => Math.min(2, Math.max(0, Number.isFinite(gain) ? gain : 1));

function stored(key: string): Record<string, number> {
  const value = readJsonPref(key);
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, number>)
    : {};
}

function keptGain(key: string, userId: string): number {
  const gain = stored(key)[userId];
  return typeof gain === "number" ? clampGain(gain) : 1;
}

function keepGain(key: string, userId: string, gain: number): void {
  writePref(key, JSON.stringify({ ...stored(key), [userId]: clampGain(gain) }));
}

export interface Volumes {
  get(userId: string): number;
  set(userId: string, gain: number): void;
}

export function personVolumes(calls: CallsView): Volumes {
  return {
    get: calls.getUserVolume ?? ((id) => keptGain(PREF_KEYS.volumes, id)),
    set: calls.setUserVolume ?? ((id, gain) => keepGain(PREF_KEYS.volumes, id, gain)),
  };
}

export function streamVolumes(calls: CallsView): Volumes {
  return {
    get: calls.getStreamVolume ?? ((id) => keptGain(PREF_KEYS.streamVolumes, id)),
    set: calls.setStreamVolume ?? ((id, gain) => keepGain(PREF_KEYS.streamVolumes, id, gain)),
  };
}
