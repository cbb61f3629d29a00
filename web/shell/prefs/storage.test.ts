import { afterEach, describe, expect, it, vi } from "vitest";
import { PREF_KEYS, isMirroredKey, mutedChannelsKey } from "./keys.ts";
import { blockStorage } from "./storage-testing.ts";
import {
  getClosedDms,
  getMutedChannels,
  isGlobalChatMuted,
  loadNotifyPrefs,
  readPref,
  removePref,
  setClosedDms,
  setMutedChannels,
  writePref,
} from "./storage.ts";

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe("shared storage helpers", () => {
  it.each([
    [null, { dms: true, servers: true }],
    ['{"dms":false}', { dms: false, servers: true }],
    ['{"dms":"no","servers":false}', { dms: true, servers: false }],
    ["não é json", { dms: true, servers: true }],
    ["[false]", { dms: true, servers: true }],
  ])("notification settings from %j", (stored, want) => {
    if (stored !== null) localStorage.setItem(PREF_KEYS.notify, stored);
    expect(loadNotifyPrefs()).toEqual(want);
  });

  it.each([
    [null, {}],
    ['{"a":1,"b":"2","c":null,"d":3.5}', { a: 1, d: 3.5 }],
    ['[["a",1]]', {}],
    ["42", {}],
    ["{", {}],
  ])("closed conversations from %j", (stored, want) => {
    if (stored !== null) localStorage.setItem(PREF_KEYS.closedDms, stored);
    expect(Object.fromEntries(getClosedDms())).toEqual(want);
  });

  it("muted channels keep only texts, and round-trip", () => {
    localStorage.setItem(mutedChannelsKey("u1"), '["c1", 2, null, "c2"]');
    expect([...getMutedChannels("u1")]).toEqual(["c1", "c2"]);
    setMutedChannels("u2", new Set(["x"]));
    expect(localStorage.getItem("dravo.mutedChannels.u2")).toBe('["x"]');
    setClosedDms(new Map([["d", 5]]));
    expect(Object.fromEntries(getClosedDms())).toEqual({ d: 5 });
  });

  it("global chat muting needs exactly 'true'", () => {
    expect(isGlobalChatMuted()).toBe(false);
    localStorage.setItem(PREF_KEYS.muteGlobalChat, "1");
    expect(isGlobalChatMuted()).toBe(false);
    localStorage.setItem(PREF_KEYS.muteGlobalChat, "true");
    expect(isGlobalChatMuted()).toBe(true);
  });

  it("a blocked storage reads as absent and swallows writes", () => {
    localStorage.setItem(PREF_KEYS.notify, '{"dms":false,"servers":false}');
    localStorage.setItem(PREF_KEYS.muteGlobalChat, "true");
    blockStorage();
    expect(readPref(PREF_KEYS.notify)).toBeNull();
    expect(loadNotifyPrefs()).toEqual({ dms: true, servers: true });
    expect(isGlobalChatMuted()).toBe(false);
    expect(() => writePref(PREF_KEYS.sfx, "off")).not.toThrow();
    expect(() => removePref(PREF_KEYS.sfx)).not.toThrow();
  });

  it.each([
    ["dravo.accent", true],
    ["dravo.token", false],
    ["dravo.accounts.api.murvela.app", false],
    ["dravo.tokenizer", true],
    ["outra.accent", false],
  ])("%s is mirrored: %s", (key, want) => {
    expect(isMirroredKey(key)).toBe(want);
  });
});
