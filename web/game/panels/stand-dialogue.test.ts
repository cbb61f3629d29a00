import { describe, expect, it } from "vitest";
import type { StandKind } from "../core/catalogues.ts";
import {
  advance,
  advancesOn,
  endingShown,
  standDialogue,
  startTyping,
  typeOne,
  type Ending,
} from "./stand-dialogue.ts";

describe("the keepers' dialogues", () => {
  const home = (settled: boolean, kitTaken: boolean) => ({ settled, kitTaken });
  it.each<[StandKind, { settled: boolean; kitTaken: boolean } | null, number, Ending, string]>([
    ["cabin", home(true, true), 1, "choose", "Quer trocar o visual"],
    ["cabin", home(true, false), 1, "choose", "Quer trocar o visual"],
    ["cabin", home(false, false), 3, "choose", "Miau! Eu sou o Tijolo"],
    ["shop", home(true, true), 1, "shop", "Chegou coisa nova"],
    ["shop", home(true, false), 3, "kit", "Bem-vindo à banca!"],
    ["shop", home(false, false), 1, "close", "Oi! Eu sou a Moeda."],
    ["shop", home(false, true), 1, "close", "Oi! Eu sou a Moeda."],
    ["signpost", home(true, true), 1, "go", "Pra onde você quer ir?"],
    ["signpost", home(true, false), 1, "close", "Cabana escolhida!"],
    ["signpost", home(false, false), 3, "close", "Oi! Eu sou o Rumo."],
    ["cabin", null, 1, "choose", "Quer trocar o visual"],
    ["shop", null, 1, "shop", "Chegou coisa nova"],
    ["signpost", null, 1, "go", "Pra onde você quer ir?"],
  ])("%s with %o: %i lines ending %s", (stand, h, count, ending, first) => {
    const dialogue = standDialogue(stand, h);
    expect(dialogue.lines).toHaveLength(count);
    expect(dialogue.ending).toBe(ending);
    expect(dialogue.lines[0]).toContain(first);
  });
});

describe("the typewriter", () => {
  const typed = (t: ReturnType<typeof startTyping>, n: number) => {
    for (let i = 0; i < n; i++) t = typeOne(t);
    return t;
  };

  it("a press completes the line being typed, the next moves on, and nothing changes once the ending shows", () => {
    let t = typed(startTyping(["abc", "de"]), 1);
    expect(t).toMatchObject({ line: 0, shown: 1 });
    t = advance(t);
    expect(t).toMatchObject({ line: 0, shown: 3 });
    t = typed(t, 5);
    expect(t).toMatchObject({ line: 0, shown: 3 });
    t = advance(t);
    expect(t).toMatchObject({ line: 1, shown: 0 });
    expect(endingShown(t)).toBe(false);
    t = advance(t);
    expect(endingShown(t)).toBe(true);
    expect(advance(t)).toBe(t);
  });

  it.each([
    [" ", false, true],
    ["Enter", false, true],
    [" ", true, false],
    ["Enter", true, false],
    ["a", false, false],
  ])("key %j repeat %s advances: %s", (key, repeat, advances) => {
    expect(advancesOn({ key, repeat })).toBe(advances);
  });
});
