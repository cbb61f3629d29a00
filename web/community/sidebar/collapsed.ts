// Categories folded shut, one set for every server, kept across restarts.
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readJsonPref, writePref } from "../../shell/prefs/storage.ts";

export function readCollapsed(): Set<string> {
  const stored = readJsonPref(PREF_KEYS.collapsed);
  return new Set(Array.isArray(stored) ? stored.filter((id): id is string => typeof id === "string") : []);
}

export function writeCollapsed(ids: ReadonlySet<string>): void {
  writePref(PREF_KEYS.collapsed, JSON.stringify([...ids]));
}
