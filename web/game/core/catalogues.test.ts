import { describe, expect, it } from "vitest";
import {
  baseOutfit,
  furnitureCatalog,
  insideCabin,
  isBlackKey,
  lookNames,
  nextPortal,
  noteMidi,
  onLand,
  starterKit,
  lightKinds,
} from "./catalogues.ts";
import { Ears, FurnitureKind, OutfitId, Collar } from "./enums.ts";
import { CatLook } from "./records.ts";
import { keeperLooks } from "./catalogues.ts";

const portal = (id: string) => ({ id, kind: "portal" as const });

describe("game catalogues", () => {
  it("has one furniture row per kind, in the kind's order", () => {
    expect(Object.keys(furnitureCatalog)).toEqual(FurnitureKind.options);
    expect(FurnitureKind.options).toHaveLength(60);
  });

  it("prices every piece but scenery, and marks the keepers with valid looks", () => {
    for (const [kind, spec] of Object.entries(furnitureCatalog)) {
      expect(spec.price === 0, kind).toBe(spec.scenery === true);
      if (spec.npc) expect(CatLook.parse(spec.npc)).toEqual(spec.npc);
    }
    expect(furnitureCatalog.npcguide.npc).toBe(keeperLooks.npcguide);
  });

  it("names every value of the look's sets and lists only catalogue kinds", () => {
    expect(Object.keys(lookNames.outfit)).toEqual(OutfitId.options);
    expect(Object.keys(lookNames.ears)).toEqual(Ears.options);
    expect(Object.keys(lookNames.collar)).toEqual(Collar.options);
    for (const kind of [...starterKit, ...lightKinds]) expect(FurnitureKind.options).toContain(kind);
  });

  it("answers the next portal in list order, wrapping, and nothing for a lone portal", () => {
    const items = [portal("a"), { id: "s", kind: "sofa" as const }, portal("b"), portal("c")];
    expect(nextPortal([portal("a")], portal("a"))).toBeNull();
    expect(nextPortal(items, portal("a"))?.id).toBe("b");
    expect(nextPortal(items, portal("c"))?.id).toBe("a");
    expect(nextPortal(items, portal("zz"))).toBeNull();
  });

  it.each([
    ["long", 15, 7, 0, true, false],
    ["long", 7, 15, 0, false, false],
    ["long", 7, 15, 20, false, true],
    ["cozy", 12, 3, 20, false, true],
    ["cozy", 3, 3, 20, true, false],
    ["cozy", 12, 3, 0, false, false],
    ["cozy", 20, 3, 20, false, false],
    ["cozy", 2.5, 3, 20, false, false],
  ] as const)("in %s, (%s, %s) with land %s: inside %s, on land %s", (layout, x, y, land, inside, landed) => {
    expect(insideCabin(layout, x, y)).toBe(inside);
    expect(onLand(layout, x, y, land)).toBe(landed);
  });

  it("knows outfit forms", () => {
    expect(baseOutfit("umbra")).toBe("monarch");
    expect(baseOutfit("shadow")).toBe("shadow");
  });

  it.each([
    ["keys", 0, 60, false],
    ["keys", 1, 61, true],
    ["ocarina", 18, 78, true],
    ["ocarina", 19, 79, false],
    ["bongo", 1, null, false],
    ["guitar", 3, null, false],
  ] as const)("%s note %s is MIDI %s, black %s", (instrument, note, midi, black) => {
    expect(noteMidi(instrument, note)).toBe(midi);
    expect(isBlackKey(instrument, note)).toBe(black);
  });
});
