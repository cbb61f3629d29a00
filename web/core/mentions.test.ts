import { describe, expect, it } from "vitest";
import { mentionsToPlainText, mentionsUser } from "./mentions.ts";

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
