// The explorer's lists: which places and cabins a tab or a search shows, what it says when empty, and the pick
// of "Escolhe pra mim".
import { gamePlaces, type GamePlace } from "../core/places.ts";
import type { CabinEntry } from "../core/records.ts";

export type ExploreTab = "places" | "live" | "friends" | "all";

export interface PlaceEntry {
  place: GamePlace;
  headcount: number;
}

/** The public places, the story world's only while the story is on. */
export function explorerPlaces(headcounts: Record<string, number>, story: boolean): PlaceEntry[] {
  return gamePlaces
    .filter((place) => story || !place.world)
    .map((place) => ({ place, headcount: headcounts[place.ownerId] ?? 0 }));
}

export const firstTab = (rooms: readonly CabinEntry[]): ExploreTab =>
  rooms.some((room) => room.headcount > 0) ? "live" : "places";

const matches = (name: string, search: string) =>
  name.toLocaleLowerCase("pt-BR").includes(search.toLocaleLowerCase("pt-BR"));

export interface ExploreLists {
  places: PlaceEntry[];
  cabins: CabinEntry[];
  empty: string | null;
}

export function exploreLists(
  places: readonly PlaceEntry[],
  rooms: readonly CabinEntry[],
  tab: ExploreTab,
  search: string,
): ExploreLists {
  const query = search.trim();
  let shownPlaces: PlaceEntry[];
  let cabins: CabinEntry[];
  if (query) {
    shownPlaces = places.filter((entry) => matches(entry.place.name, query));
    cabins = rooms.filter((room) => matches(room.name, query));
  } else {
    shownPlaces =
      tab === "live" ? places.filter((entry) => entry.headcount > 0) : tab === "friends" ? [] : [...places];
    cabins =
      tab === "places"
        ? []
        : tab === "live"
          ? rooms.filter((room) => room.headcount > 0)
          : tab === "friends"
            ? rooms.filter((room) => room.friend)
            : [...rooms];
  }
  let empty: string | null = null;
  if (shownPlaces.length === 0 && cabins.length === 0) {
    if (tab === "places" && !query) empty = "Nenhum lugar aberto agora.";
    else if (rooms.length === 0)
      empty = "As cabanas dos seus amigos e de quem está nas suas comunidades aparecem aqui.";
    else if (query) empty = "Ninguém com esse nome.";
    else if (tab === "live") empty = "Nenhuma cabana com gente agora. Que tal abrir a sua?";
    else empty = "Nenhuma cabana por aqui ainda.";
  }
  return { places: shownPlaces, cabins, empty };
}

/** A cabin with people, else an online one, else any; with no cabins the first place; null with neither. */
export function pickForMe(
  rooms: readonly CabinEntry[],
  places: readonly PlaceEntry[],
  random: () => number,
): string | null {
  const pool = [
    rooms.filter((room) => room.headcount > 0),
    rooms.filter((room) => room.online),
    [...rooms],
  ].find((list) => list.length > 0);
  if (pool) return pool[Math.min(pool.length - 1, Math.floor(random() * pool.length))]!.userId;
  return places[0]?.place.ownerId ?? null;
}
