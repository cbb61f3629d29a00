import { describe, expect, it } from "vitest";
import type { CabinEntry } from "../core/records.ts";
import { explorerPlaces, exploreLists, firstTab, pickForMe } from "./explore-rules.ts";

const cabin = (
  userId: string,
  name: string,
  headcount: number,
  online: boolean,
  friend = false,
): CabinEntry => ({
  userId,
  name,
  headcount,
  online,
  friend,
  layout: "cozy",
  items: [],
  theme: "cabin",
});

describe("the explorer", () => {
  const places = explorerPlaces({ "place:lobby": 3 }, false);

  it("lists the story world's places only while the story is on", () => {
    expect(places.map((p) => p.place.ownerId)).not.toContain("place:forest");
    expect(explorerPlaces({}, true).map((p) => p.place.ownerId)).toContain("place:forest");
  });

  it("opens on the places while no cabin has people, and lists only the places there", () => {
    const rooms = [cabin("a", "Ana", 0, true)];
    expect(firstTab(rooms)).toBe("places");
    expect(firstTab([...rooms, cabin("b", "Bia", 1, true)])).toBe("live");
    const lists = exploreLists(places, rooms, "places", "");
    expect(lists.cabins).toEqual([]);
    expect(lists.places).toHaveLength(places.length);
  });

  it("a search overrides the tab and finds cabins by owner's name", () => {
    const rooms = [cabin("a", "Ana", 0, true), cabin("b", "Bia", 0, false)];
    const lists = exploreLists(places, rooms, "places", "bi");
    expect(lists.cabins.map((c) => c.userId)).toEqual(["b"]);
    expect(lists.places).toEqual([]);
  });

  it.each([
    ["no places on Lugares", [], [], "places", "", "Nenhum lugar aberto agora."],
    [
      "no cabins at all",
      places,
      [],
      "friends",
      "",
      "As cabanas dos seus amigos e de quem está nas suas comunidades aparecem aqui.",
    ],
    [
      "a search finding nothing",
      places,
      [cabin("a", "Ana", 0, true)],
      "all",
      "zzz",
      "Ninguém com esse nome.",
    ],
    [
      "no cabin with people",
      [],
      [cabin("a", "Ana", 0, true)],
      "live",
      "",
      "Nenhuma cabana com gente agora. Que tal abrir a sua?",
    ],
    ["no friends", places, [cabin("a", "Ana", 0, true)], "friends", "", "Nenhuma cabana por aqui ainda."],
  ] as const)("empty: %s", (_, placeList, rooms, tab, search, text) => {
    expect(exploreLists(placeList, rooms, tab, search).empty).toBe(text);
  });

  it("picks a cabin with people, else an online one, else any, else the first place", () => {
    const last = () => 0.999;
    const full = cabin("full", "F", 2, true);
    const online = cabin("on", "O", 0, true);
    const off = cabin("off", "X", 0, false);
    expect(pickForMe([off, online, full], places, last)).toBe("full");
    expect(pickForMe([off, online], places, last)).toBe("on");
    expect(pickForMe([off], places, last)).toBe("off");
    expect(pickForMe([], places, last)).toBe("place:lobby");
    expect(pickForMe([], [], last)).toBeNull();
  });
});
