import { describe, expect, it } from "vitest";
import { currentJumpIndex } from "./jump-list.ts";
import { foldSectionSearch, sectionBlocks, shownSections, type SectionDef } from "./section-search.ts";
import { settingsSections } from "../settings-sections.ts";

const sections = settingsSections(false);
const labels = (list: readonly SectionDef[]) => list.map((s) => s.label);

describe("section search", () => {
  it.each([
    ["senha", ["Minha conta"]],
    ["  NEVOA ", ["Aparência"]],
    ["Usuario", ["Minha conta"]],
    ["aplicativo", ["Voz e vídeo", "Atalhos", "Aparência", "Notificações"]],
    ["versão", ["Novidades", "Sobre"]],
    ["sair", ["Sair da conta"]],
    ["xyz", []],
    ["", labels(sections)],
  ])("%j shows %j", (query, expected) => {
    expect(labels(shownSections(sections, query))).toEqual(expected);
  });

  it("folds accents and case the same way on both sides", () => {
    expect(foldSectionSearch("Névoa ÇÃO")).toBe("nevoa cao");
  });
});

describe("blocks of the navigation", () => {
  it("cuts the settings into four blocks, the last one headed by nothing", () => {
    const blocks = sectionBlocks(sections);
    expect(blocks.map((b) => [b.group, labels(b.sections)])).toEqual([
      [undefined, ["Minha conta", "Perfil"]],
      ["Aplicativo", ["Voz e vídeo", "Atalhos", "Aparência", "Notificações"]],
      ["Murvela", ["Novidades", "Sobre"]],
      ["", ["Sair da conta"]],
    ]);
  });

  it("keeps an absent group and an empty group apart, and splits groups that come back later", () => {
    const list: SectionDef[] = [
      { id: "a", label: "A" },
      { id: "b", label: "B", group: "" },
      { id: "c", label: "C", group: "X" },
      { id: "d", label: "D" },
      { id: "e", label: "E", group: "X" },
    ];
    expect(sectionBlocks(list).map((b) => labels(b.sections))).toEqual([["A"], ["B"], ["C"], ["D"], ["E"]]);
  });
});

describe("current jump entry", () => {
  const pane = (scrollTop: number, scrollHeight = 2000, clientHeight = 600) => ({
    scrollTop,
    scrollHeight,
    clientHeight,
  });
  it.each([
    ["nothing scrolled: the first", [10, 400, 900], pane(0), 0],
    ["a heading just inside the reach", [-300, 96, 500], pane(300), 1],
    ["a heading just past the reach", [-300, 97, 500], pane(300), 0],
    ["the end of a scrolled pane: the last, though low", [-900, -400, 300], pane(1400), 2],
    ["the end of a pane that does not scroll: reach only", [10, 200, 300], pane(0, 600, 600), 0],
  ])("%s", (_name, tops, scroll, expected) => {
    expect(currentJumpIndex(tops, scroll)).toBe(expected);
  });

  it("has none without anchors", () => {
    expect(currentJumpIndex([], pane(0))).toBeNull();
  });
});
