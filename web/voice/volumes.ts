import { readJsonPref, writePref } from "../shell/prefs/storage.ts";

export const MAX_GAIN = 2;

export function clampGain(gain: number): number {
  if (Number.isNaN(gain)) return 1;
  return Math.min(MAX_GAIN, Math.max(0, gain));
}

/** A stored {user id: gain} object; a missing or unreadable value gives an empty map, odd entries are skipped. */
export function loadVolumeMap(key: string): Map<string, number> {
  const stored = readJsonPref(key);
  const volumes = new Map<string, number>();
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return volumes;
  for (const [userId, gain] of Object.entries(stored)) {
    if (typeof gain === "number" && Number.isFinite(gain)) volumes.set(userId, clampGain(gain));
  }
  return volumes;
}

export function saveVolumeMap(key: string, volumes: ReadonlyMap<string, number>): void {
  writePref(key, JSON.stringify(Object.fromEntries(volumes)));
}
