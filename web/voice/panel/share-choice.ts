// The browser share's stored quality and sound choices, as the quality dialog and the options read and keep them.
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readPref, writePref } from "../../shell/prefs/storage.ts";

const PRESET_IDS = new Set(["480p30", "480p60", "720p30", "720p60", "1080p30", "1080p60"]);

export function getSharePreset(): string {
  const stored = readPref(PREF_KEYS.sharePreset);
  return stored !== null && PRESET_IDS.has(stored) ? stored : "720p60";
}

export const setSharePreset = (id: string) => writePref(PREF_KEYS.sharePreset, id);
export const shareAudioPref = () => readPref(PREF_KEYS.shareAudio) !== "off";
export const setShareAudioPref = (on: boolean) => writePref(PREF_KEYS.shareAudio, on ? "on" : "off");
