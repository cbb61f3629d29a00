import { PREF_KEYS } from "../prefs/keys.ts";
import { readPref, writePref } from "../prefs/storage.ts";

/** On unless the user turned it off. */
export const autoUpdateEnabled = (): boolean => readPref(PREF_KEYS.autoUpdate) !== "false";

export function setAutoUpdate(on: boolean): void {
  writePref(PREF_KEYS.autoUpdate, on ? "true" : "false");
}
