import { PREF_KEYS, mutedChannelsKey } from "./keys.ts";

// Storage access is guarded: an unreadable preference counts as absent and a failed write is ignored.

/** Where every preference written or removed in local storage is passed on: the desktop's preferences file. */
export interface PrefsSink {
  written(key: string, value: string): void;
  removed(key: string): void;
}

let sink: PrefsSink | null = null;

/** Connects the sink that hears of every later write and removal; null disconnects it. */
export function setPrefsSink(next: PrefsSink | null): void {
  sink = next;
}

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
    return;
  }
  sink?.written(key, value);
}

export function removePref(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // blocked storage: nothing to remove from
    return;
  }
  sink?.removed(key);
}

/** The parsed JSON of a preference, or undefined when it is absent or does not parse. */
export function readJsonPref(key: string): unknown {
  const text = readPref(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export interface NotifyPrefs {
  dms: boolean;
  servers: boolean;
}

export function loadNotifyPrefs(): NotifyPrefs {
  const stored = readJsonPref(PREF_KEYS.notify);
  const record = isRecord(stored) ? stored : {};
  return {
    dms: typeof record.dms === "boolean" ? record.dms : true,
    servers: typeof record.servers === "boolean" ? record.servers : true,
  };
}

export function saveNotifyPrefs(prefs: NotifyPrefs): void {
  writePref(PREF_KEYS.notify, JSON.stringify(prefs));
}

export function getMutedChannels(userId: string): Set<string> {
  const stored = readJsonPref(mutedChannelsKey(userId));
  if (!Array.isArray(stored)) return new Set();
  return new Set(stored.filter((id): id is string => typeof id === "string"));
}

export function setMutedChannels(userId: string, channelIds: ReadonlySet<string>): void {
  writePref(mutedChannelsKey(userId), JSON.stringify([...channelIds]));
}

export function getClosedDms(): Map<string, number> {
  const stored = readJsonPref(PREF_KEYS.closedDms);
  const closed = new Map<string, number>();
  if (!isRecord(stored)) return closed;
  for (const [id, at] of Object.entries(stored)) {
    if (typeof at === "number" && Number.isFinite(at)) closed.set(id, at);
  }
  return closed;
}

export function setClosedDms(closed: ReadonlyMap<string, number>): void {
  writePref(PREF_KEYS.closedDms, JSON.stringify(Object.fromEntries(closed)));
}

export function isGlobalChatMuted(): boolean {
  return readPref(PREF_KEYS.muteGlobalChat) === "true";
}
