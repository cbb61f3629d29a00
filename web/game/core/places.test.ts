import { describe, expect, it } from "vitest";
import { furnitureCatalog } from "./catalogues.ts";
import { gamePlaces, isNamedPiece, placeFor } from "./places.ts";
import { RoomItem } from "./records.ts";

const place = (id: string) => placeFor(id)!.items;
const byId = (id: string, pieceId: string) => place(id).find((item) => item.id === pieceId);

describe("public places", () => {
  it("numbers the plaza's pieces in the binding order", () => {
    const plaza = place("place:lobby");
    expect(plaza).toHaveLength(80);
    expect(byId("place:lobby", "p16")).toMatchObject({ kind: "fountain", x: 6, y: 6 });
    expect(byId("place:lobby", "p17")).toMatchObject({ kind: "bench", x: 5, y: 3, rot: 0 });
    expect(byId("place:lobby", "p1e")).toMatchObject({ kind: "bench", x: 9, y: 7, rot: 3 });
    expect(plaza.at(-1)).toMatchObject({ id: "p21", kind: "plant", x: 10, y: 13 });
    expect(plaza.filter((item) => item.kind === "pool")).toHaveLength(8);
  });

  it("fills the resort to exactly the room limit", () => {
    const resort = place("place:resort");
    expect(resort).toHaveLength(240);
    expect(resort.at(-1)?.id).toBe("p6n");
  });

  it("builds the forest's wall with its gap at the gate", () => {
    const wall = place("place:forest").filter((item) => item.x === 11);
    expect(wall.map((item) => item.y)).toEqual([...Array(18).keys()].filter((y) => y !== 8).concat(8));
    expect(wall.filter((item) => item.kind === "boulder").map((item) => item.y)).toEqual([
      1, 4, 7, 10, 13, 16,
    ]);
    expect(byId("place:forest", "gate")?.kind).toBe("stonegate");
  });

  it("registers the named pieces, and only those", () => {
    for (const id of [
      "board",
      "stall",
      "signpost",
      "npc-board",
      "npc-stall",
      "npc-guide",
      "gate",
      "watcher",
      "trail",
    ]) {
      expect(isNamedPiece(id), id).toBe(true);
    }
    expect(isNamedPiece("p0")).toBe(false);
  });

  it.each(gamePlaces.map((p) => [p.ownerId, p] as const))(
    "%s holds valid pieces with distinct ids",
    (_, p) => {
      for (const item of p.items) expect(RoomItem.parse(item)).toEqual(item);
      expect(new Set(p.items.map((item) => item.id)).size).toBe(p.items.length);
    },
  );

  it("looks up only place ids", () => {
    expect(placeFor("place:lobby")?.name).toBe("Praça do Miado");
    expect(placeFor("place:moon")).toBeNull();
    expect(placeFor("lobby")).toBeNull();
    expect(placeFor("u-123")).toBeNull();
  });

  it("keeps scenery out of places users could own, except the plaza's stands", () => {
    const scenery = (id: string) => place(id).filter((item) => furnitureCatalog[item.kind].scenery);
    expect(scenery("place:resort")).toEqual([]);
    expect(scenery("place:lobby").every((item) => isNamedPiece(item.id))).toBe(true);
  });
});
