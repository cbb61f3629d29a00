// The preference keys and page events of the look, with guarded storage access: an unreadable preference
// counts as absent and a failed write is ignored.

export const LOOK_KEYS = {
  uiVersion: "dravo.uiVersion",
  uiVersionChosen: "dravo.uiVersionChosen",
  reduceTransparency: "dravo.reduceTransparency",
  motionOff: "dravo.motionOff",
  performance: "dravo.performance",
  seasonOverride: "dravo.seasonOverride",
  uiScale: "dravo.uiScale",
  accent: "dravo.accent",
  chatBg: "dravo.chatBg",
  chatBgDim: "dravo.chatBgDim",
} as const;

export type SeasonFlag = "off" | "fxOff" | "sfxOff" | "seen";
export const seasonFlagKey = (seasonId: string, flag: SeasonFlag) => `dravo.season.${seasonId}.${flag}`;
export const chatBgKey = (channelId: string) => `dravo.chatBg.${channelId}`;

export const LOOK_EVENTS = {
  uiVersion: "dravo:ui-version",
  uiScale: "dravo:ui-scale",
  accent: "dravo:accent",
  season: "dravo:season",
  chatBg: "dravo:chatbg",
} as const;

export function readPref(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writePref(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // storage full or blocked: the preference keeps its old value
  }
}

export function removePref(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // blocked storage: nothing to remove
  }
}
