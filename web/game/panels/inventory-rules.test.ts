import { describe, expect, it } from "vitest";
import { armourChoices, armourEmptyText, armourLabel, storedFurniture } from "./inventory-rules.ts";

describe("armour choices", () => {
  it.each([
    [
      "monarch with both owned",
      "monarch",
      ["none", "monarch", "umbra"],
      ["Armadura das Sombras", "Sobretudo"],
      "Sobretudo",
    ],
    [
      "its armour form worn",
      "umbra",
      ["none", "monarch", "umbra"],
      ["Armadura das Sombras", "Sobretudo"],
      "Armadura das Sombras",
    ],
    ["the form not owned", "monarch", ["none", "monarch"], [], "Nenhuma"],
    ["an outfit without forms", "gerald", ["none", "gerald"], [], "Nenhuma"],
    ["no outfit", "none", ["none"], [], "Nenhuma"],
  ] as const)("%s", (_, outfit, owned, labels, label) => {
    const choices = armourChoices(outfit, owned);
    expect(choices.map((c) => c.label)).toEqual(labels);
    expect(armourLabel(outfit, choices)).toBe(label);
  });

  it("says why there is nothing to change", () => {
    expect(armourEmptyText("none")).toBe(
      "Seu gato está sem traje. O Rei das Sombras vem com a Armadura das Sombras.",
    );
    expect(armourEmptyText("gerald")).toBe(
      "O gato do Gerald não tem armadura pra trocar. O Rei das Sombras vem com a Armadura das Sombras.",
    );
  });
});

describe("storage", () => {
  it("lists what is not placed, by name in Portuguese order, with what is placed in the title", () => {
    const stored = storedFurniture({
      inventory: { sofa: 2, tree: 1, lamp: 1, cushion: 1, rug: 1, plant: 0 },
      items: [
        { id: "a", kind: "sofa", x: 1, y: 1, rot: 0 },
        { id: "b", kind: "rug", x: 2, y: 2, rot: 0 },
      ],
    });
    expect(stored.map((p) => p.name)).toEqual(["Abajur", "Almofada", "Árvore de Natal", "Sofá"]);
    expect(stored.find((p) => p.kind === "sofa")!.title).toBe("Sofá: 1 guardado, 1 na cabana");
    expect(stored.find((p) => p.kind === "tree")!.title).toBe("Árvore de Natal: 1 guardado");
  });

  it("a count above one is plural", () => {
    expect(storedFurniture({ inventory: { lamp: 3 }, items: [] })[0]!.title).toBe("Abajur: 3 guardados");
  });
});
