import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readJsonPref, writePref } from "../../shell/prefs/storage.ts";
import { findEmoji, type EmojiEntry } from "./emoji-table.ts";

export const RECENTS_MAX = 24;

/** The stored recent emojis that are still in the table, newest first. */
export function loadRecentEmojis(): EmojiEntry[] {
  const stored = readJsonPref(PREF_KEYS.emojiRecents);
  if (!Array.isArray(stored)) return [];
  const entries: EmojiEntry[] = [];
  for (const item of stored) {
    const entry = typeof item === "string" ? findEmoji(item) : undefined;
    if (entry && !entries.includes(entry)) entries.push(entry);
  }
  return entries.slice(0, RECENTS_MAX);
}

export function withRecent(recents: readonly string[], char: string): string[] {
  return [char, ...recents.filter((c) => c !== char)].slice(0, RECENTS_MAX);
}

export function saveRecentEmojis(recents: readonly string[]): void {
  writePref(PREF_KEYS.emojiRecents, JSON.stringify(recents));
}
