import { PAGE_EVENTS, PREF_KEYS, chatBgKey, dispatchPageEvent } from "../prefs/keys.ts";
import { readPref, removePref, writePref } from "../prefs/storage.ts";

const DEFAULT_DIM = 0.65;

export function chatBackgroundOf(channelId: string | null): string | null {
  if (channelId !== null) {
    const own = readPref(chatBgKey(channelId));
    if (own === "none") return null;
    if (own) return own;
  }
  return readPref(PREF_KEYS.chatBg) || null;
}

export function setChatBackground(address: string | null, channelId: string | null): void {
  if (channelId !== null) {
    if (address === null) removePref(chatBgKey(channelId));
    else writePref(chatBgKey(channelId), address);
  } else if (address === null || address === "none") {
    removePref(PREF_KEYS.chatBg);
  } else {
    writePref(PREF_KEYS.chatBg, address);
  }
  dispatchPageEvent(PAGE_EVENTS.chatBg);
}

export function hasChatBackgroundOverride(channelId: string): boolean {
  return readPref(chatBgKey(channelId)) !== null;
}

export function chatBackgroundDim(): number {
  const stored = readPref(PREF_KEYS.chatBgDim);
  const value = stored === null || stored.trim() === "" ? NaN : Number(stored);
  return Number.isFinite(value) && value >= 0.2 && value <= 0.95 ? value : DEFAULT_DIM;
}

export function setChatBackgroundDim(value: number): void {
  writePref(PREF_KEYS.chatBgDim, String(value));
  dispatchPageEvent(PAGE_EVENTS.chatBg);
}
