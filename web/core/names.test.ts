import { describe, expect, it } from "vitest";
import {
  checkDisplayName,
  checkUsername,
  displayNameMessages,
  graphemeCount,
  suggestUsername,
  usernameMessages,
} from "./names.ts";

describe("checkUsername", () => {
  it.each([
    ["", "vazio"],
    ["Ab", "caractere"], // the character rule comes before the length rules
    ["ana-b", "caractere"],
    ["ab", "curto"],
    ["a".repeat(21), "longo"],
    ["lua_", "borda"],
    [".lua", "borda"],
    ["a..b", "repetido"],
    ["a__b", "repetido"],
    ["staff", "reservado"],
    ["undefined", "reservado"],
  ])("%j fails with %s", (name, reason) => {
    expect(checkUsername(name)).toEqual({
      ok: false,
      reason,
      message: usernameMessages[reason as keyof typeof usernameMessages],
    });
  });

  it.each(["a.b_c", "a._b", "abc", "a".repeat(20), "ana.2024"])("%j passes", (name) => {
    expect(checkUsername(name)).toEqual({ ok: true });
  });

  it("puts the limits into the messages", () => {
    expect(usernameMessages.curto).toBe("Precisa de pelo menos 3 caracteres.");
    expect(usernameMessages.longo).toBe("No máximo 20 caracteres.");
  });
});

describe("suggestUsername", () => {
  it.each([
    ["Água.Viva+x@exemplo.com", "agua.viva.x"],
    ["Ab@exemplo.com", "ab0"],
    ["@exemplo.com", ""],
    ["bot@exemplo.com", "bot1"],
    ["João  da   Silva", "joao.da.silva"],
    ["__a..b__", "a.b"],
    ["!!!", ""],
    ["abcdefghijklmnopqrs.tuvwxyz", "abcdefghijklmnopqrs"], // cut at 20, then the trailing dot goes
  ])("%j gives %j", (source, expected) => {
    expect(suggestUsername(source)).toBe(expected);
  });

  it("always gives a name that passes the check, or nothing", () => {
    for (const source of ["Água.Viva+x@e.com", "Ab", "bot", "José María", "ÇÃO_ção", "x".repeat(40), "me"]) {
      const name = suggestUsername(source);
      if (name) expect(checkUsername(name), source).toEqual({ ok: true });
    }
  });
});

describe("checkDisplayName", () => {
  const family = "\u{1F468}\u200D\u{1F469}"; // two pictographs joined: one grapheme
  const heart = "\u2764\uFE0F\u200D\u{1F525}"; // variation selector before the joiner

  it.each([
    ["", "vazio"],
    ["   ", "vazio"],
    ["a".repeat(161), "longo"],
    ["a".repeat(33), "longo"],
    ["<b>", "sinal"],
    ["a\nb", "controle"],
    ["a\u0085b", "controle"],
    ["a\u202Eb", "direcao"],
    ["a\u2066b", "direcao"],
    ["a\u200Bb", "invisivel"],
    ["a\uFEFFb", "invisivel"],
    ["a\u200Db", "invisivel"], // a joiner between letters
    ["\u{1F468}\u200Da", "invisivel"],
    ["ae\u0301\u0301\u0301", "acento"],
    ["...", "semLetra"],
    [family, "curto"],
    ["a", "curto"],
  ])("%j fails with %s", (name, reason) => {
    const result = checkDisplayName(name);
    expect(result).toEqual({
      ok: false,
      reason,
      message: displayNameMessages[reason as keyof typeof displayNameMessages],
    });
  });

  it.each([
    [" ab ", "ab"],
    [family + "a", family + "a"],
    [heart + "x", heart + "x"],
    ["ae\u0301\u0301", "ae\u0301\u0301"], // two marks in a row are fine
    ["a".repeat(32), "a".repeat(32)],
    ["Zoë 🐱", "Zoë 🐱"],
  ])("%j passes with value %j", (name, value) => {
    expect(checkDisplayName(name)).toEqual({ ok: true, value });
  });

  it("counts user-perceived characters", () => {
    expect(graphemeCount(family)).toBe(1);
    expect(graphemeCount("e\u0301a")).toBe(2);
    expect(graphemeCount("🇧🇷")).toBe(1);
  });
});
