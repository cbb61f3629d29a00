// People whose game instruments this device does not play, kept across restarts.
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readJsonPref, writePref } from "../../shell/prefs/storage.ts";

function read(): Set<string> {
  const stored = readJsonPref(PREF_KEYS.instrumentMutes);
  return new Set(Array.isArray(stored) ? stored.filter((id): id is string => typeof id === "string") : []);
}

export function isInstrumentMuted(userId: string): boolean {
  return read().has(userId);
}

export function setInstrumentMuted(userId: string, muted: boolean): void {
  const ids = read();
  if (muted) ids.add(userId);
  else ids.delete(userId);
  writePref(PREF_KEYS.instrumentMutes, JSON.stringify([...ids]));
  window.dispatchEvent(new Event("instrumentMutes"));
}
