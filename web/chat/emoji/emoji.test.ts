import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { blockStorage } from "../../shell/prefs/storage-testing.ts";
import { insertAtCaret } from "../view/caret.ts";
import { RECENTS_MAX, loadRecentEmojis, saveRecentEmojis, withRecent } from "./emoji-recents.ts";
import { emojiCategories, normalizeSearchText, parseEmojiLine, searchEmojis } from "./emoji-table.ts";

describe("emoji table", () => {
  it("holds the eight categories in order with their sizes, 644 in all", () => {
    expect(emojiCategories.map((c) => [c.id, c.emojis.length])).toEqual([
      ["carinhas", 108],
      ["pessoas", 79],
      ["natureza", 109],
      ["comida", 85],
      ["atividades", 57],
      ["viagens", 54],
      ["objetos", 86],
      ["simbolos", 66],
    ]);
  });

  it("every entry has an emoji, a name and its name among its search words", () => {
    for (const { emojis } of emojiCategories)
      for (const e of emojis) {
        expect(e.char).not.toMatch(/[\s-]/);
        expect(e.name).not.toBe("");
        expect(e.search).toContain(normalizeSearchText(e.name));
      }
  });

  it("reads a line: dashes are spaces, a lone code unit gets the presentation selector", () => {
    expect(parseEmojiLine("  🙃 de-cabeça-pra-baixo ironia sarcasmo ")).toEqual({
      char: "🙃",
      name: "de cabeça pra baixo",
      search: "de cabeca pra baixo ironia sarcasmo",
    });
    expect(parseEmojiLine("❤ coração").char).toBe("❤\uFE0F");
    expect(parseEmojiLine("🇧🇷 brasil").char).toBe("🇧🇷");
    const red = emojiCategories.find((c) => c.id === "simbolos")?.emojis[0];
    expect(red?.char).toBe("❤\uFE0F");
  });
});

describe("searchEmojis", () => {
  const chars = (query: string) => searchEmojis(query).map((e) => e.char);

  it.each([
    ["gato feliz", ["😺"]],
    ["  GATO   Feliz ", ["😺"]],
    ["", []],
    ["   ", []],
    ["zzzqqq", []],
  ])("%j finds %j", (query, expected) => {
    expect(chars(query)).toEqual(expected);
  });

  it("ignores accents on both sides", () => {
    const hearts = chars("coracao");
    expect(hearts).toEqual(chars("coração"));
    expect(hearts).toEqual(expect.arrayContaining(["❤\uFE0F", "💔", "😍", "💙"]));
    expect(chars("lamen")).toEqual(["🍜"]);
  });

  it("keeps table order and lists an emoji once", () => {
    const found = chars("beijo");
    expect(found.indexOf("😘")).toBeLessThan(found.indexOf("💋"));
    expect(new Set(found).size).toBe(found.length);
  });
});

describe("recent emojis", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.unstubAllGlobals());

  it("a repeated pick moves to the front once; the 25th distinct one drops the oldest", () => {
    expect(withRecent(["😀", "😺", "🍕"], "🍕")).toEqual(["🍕", "😀", "😺"]);
    let list: string[] = [];
    const all = emojiCategories[0].emojis.slice(0, RECENTS_MAX + 1).map((e) => e.char);
    for (const c of all) list = withRecent(list, c);
    expect(list).toHaveLength(RECENTS_MAX);
    expect(list[0]).toBe(all[RECENTS_MAX]);
    expect(list).not.toContain(all[0]);
  });

  it("come back from storage, dropping what the table does not hold", () => {
    saveRecentEmojis(["🍕", "not-an-emoji", "❤\uFE0F"]);
    expect(loadRecentEmojis().map((e) => e.char)).toEqual(["🍕", "❤\uFE0F"]);
    localStorage.setItem(PREF_KEYS.emojiRecents, JSON.stringify([1, null, "😺", { a: 1 }]));
    expect(loadRecentEmojis().map((e) => e.char)).toEqual(["😺"]);
    localStorage.setItem(PREF_KEYS.emojiRecents, "{broken");
    expect(loadRecentEmojis()).toEqual([]);
  });

  it("blocked storage reads as none and a save does not throw", () => {
    blockStorage();
    expect(loadRecentEmojis()).toEqual([]);
    expect(() => saveRecentEmojis(["😺"])).not.toThrow();
  });
});

describe("insertAtCaret", () => {
  it.each([
    ["ab", { start: 1, end: 1 }, { text: "a😺b", caret: 3 }],
    ["abcd", { start: 1, end: 3 }, { text: "a😺d", caret: 3 }],
    ["abcd", { start: 3, end: 1 }, { text: "a😺d", caret: 3 }],
    ["ab", { start: 9, end: 9 }, { text: "ab😺", caret: 4 }],
    ["", { start: 0, end: 0 }, { text: "😺", caret: 2 }],
  ])("%j at %j", (text, caret, expected) => {
    expect(insertAtCaret(text, caret, "😺")).toEqual(expected);
  });
});
