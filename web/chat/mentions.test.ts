import { describe, expect, it } from "vitest";
import { encodeMentions, mentionsToPlainText, mentionsUser } from "./mentions.ts";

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
  ])("%s", (_why, text, expected) => {
    expect(encodeMentions(text, [lua, luaB, noUsername])).toBe(expected);
  });
});

describe("reading tokens", () => {
  it("names known people and calls the rest alguém", () => {
    const names: Record<string, string> = { "u-lua": "Lua" };
    expect(mentionsToPlainText("<@u-lua> e <@u-zz>, oi", (id) => names[id])).toBe("@Lua e @alguém, oi");
  });

  it("finds only that user's token", () => {
    expect(mentionsUser("oi <@u-lua>", "u-lua")).toBe(true);
    expect(mentionsUser("oi <@u-luab>", "u-lua")).toBe(false);
  });
});
