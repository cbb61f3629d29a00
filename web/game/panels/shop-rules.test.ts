import { describe, expect, it } from "vitest";
import { offeredPieces, shopListing } from "./shop-rules.ts";

describe("the shop's offer", () => {
  const outside = offeredPieces(null);
  const xmas = offeredPieces("xmas");

  it("outside Christmas: no tree, gift or snowman, never the portal nor scenery", () => {
    for (const kind of ["tree", "gift", "snowman", "portal", "npcguide", "pine"] as const)
      expect(outside).not.toContain(kind);
    expect(xmas).toEqual(expect.arrayContaining(["tree", "gift", "snowman"]));
    expect(xmas).not.toContain("portal");
  });

  it("the season tab outside the season lists nothing and shows no layouts", () => {
    expect(shopListing(outside, "season", "")).toEqual({ pieces: [], layouts: [] });
    expect(shopListing(xmas, "season", "").pieces).toEqual(["tree", "gift", "snowman"]);
  });

  it("a search looks across tabs, pieces and layouts, in any case", () => {
    const found = shopListing(xmas, "layouts", "CASA");
    expect(found.layouts).toEqual(["big"]);
    expect(shopListing(xmas, "limited", "árvore").pieces).toEqual(["tree"]);
    expect(shopListing(outside, "furniture", "sofá").pieces).toContain("sofa");
  });

  it("layouts show on their tab, or when nothing else is on sale", () => {
    expect(shopListing(outside, "layouts", "").layouts).toEqual(["cozy", "long", "big", "hall"]);
    expect(shopListing(outside, "furniture", "").layouts).toEqual([]);
    expect(shopListing([], "furniture", "").layouts).toHaveLength(4);
  });
});
