import { describe, expect, it } from "vitest";
import { encodeMentions, findMentionQuery, rankMentionCandidates } from "./mentions.ts";

const lua = { id: "u-lua", name: "Lua", username: "lua" };
const luaB = { id: "u-luab", name: "Lua B", username: "lua.b" };
const noUsername = { id: "u-x", name: "Xis", username: null };

describe("encodeMentions", () => {
  it.each([
    ["the longer user name wins over its prefix", "oi @Lua.B e @lua", "oi <@u-luab> e <@u-lua>"],
    ["a name glued to a letter stays", "mail@lua", "mail@lua"],
    ["right after an opening parenthesis", "(@lua)", "(<@u-lua>)"],
    ["continued by a word character stays", "@lua_x", "@lua_x"],
    ["continued by a dot and a letter stays", "@lua.c", "@lua.c"],
    ["a full stop ending the sentence", "valeu @lua.", "valeu <@u-lua>."],
    ["a display name is never encoded", "@Xis", "@Xis"],
    ["after a line break", "oi\n@lua", "oi\n<@u-lua>"],
  ])("%s", (_why, text, expected) => {
    expect(encodeMentions(text, [lua, luaB, noUsername])).toBe(expected);
  });

  it.each([
    ["a dot", "a.b"],
    ["a star and a plus", "a*+b"],
    ["brackets and a dollar", "[x]$"],
    ["parentheses and a bar", "(a|b)"],
    ["a question mark and a caret", "a?^b"],
  ])("a user name with %s matches only itself", (_why, username) => {
    const odd = { id: "u-odd", name: "Odd", username };
    expect(encodeMentions(`oi @${username}`, [odd])).toBe("oi <@u-odd>");
    // The same text with the special characters read as a pattern must not match.
    expect(encodeMentions("oi @aXb @ab @aab", [odd])).toBe("oi @aXb @ab @aab");
  });
});

describe("findMentionQuery", () => {
  it.each([
    ["right after the at sign", "oi @", 4, { start: 3, query: "" }],
    ["a partial name", "oi @lu", 6, { start: 3, query: "lu" }],
    ["after an opening parenthesis", "(@lu", 4, { start: 1, query: "lu" }],
    ["at the very start", "@a", 2, { start: 0, query: "a" }],
    ["glued to a letter", "mail@lu", 7, null],
    ["a space after the name", "@lua oi", 7, null],
    ["no at sign", "oi", 2, null],
    ["the caret before the at sign", "oi @lu", 2, null],
  ])("%s", (_why, text, caret, expected) => {
    expect(findMentionQuery(text, caret)).toEqual(expected);
  });
});

describe("rankMentionCandidates", () => {
  const people = [
    { id: "1", name: "Zeca", username: "ana.z" },
    { id: "2", name: "Ana Paula", username: "paula" },
    { id: "3", name: "Bruna", username: "bruana" },
    { id: "4", name: "Mariana", username: null },
    { id: "2", name: "Ana Paula (cópia)", username: "paula2" },
  ];

  it("puts user-name starts first, then name starts, then user names containing it, then names containing it", () => {
    expect(rankMentionCandidates(people, " ANA ").map((c) => c.id)).toEqual(["1", "2", "3", "4"]);
  });

  it("lists everyone alphabetically, at most eight, for an empty query", () => {
    const many = "JIHGFEDCBA".split("").map((l, i) => ({ id: `m${i}`, name: `${l}nome`, username: null }));
    const ranked = rankMentionCandidates(many, "");
    expect(ranked.map((c) => c.name[0]).join("")).toBe("ABCDEFGH");
  });

  it("keeps the first of two candidates with the same id and drops those that do not match", () => {
    expect(rankMentionCandidates(people, "paula").map((c) => c.name)).toEqual(["Ana Paula"]);
  });
});
