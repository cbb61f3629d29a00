// The public places, built in code. Piece ids follow from the order of the builder's calls, and every client and
// the service must derive the same ids, so the order of the calls below must never change.
import type { FurnitureKind, LayoutId, ThemeId } from "./enums.ts";
import type { RoomItem } from "./records.ts";

export interface GamePlace {
  ownerId: string;
  name: string;
  blurb: string;
  layout: LayoutId;
  items: readonly RoomItem[];
  theme?: ThemeId;
  /** A place of the story world. */
  world?: boolean;
  /** Monsters, the player's life and the boss. */
  arena?: boolean;
  /** Stages and the exit gate. */
  dungeon?: boolean;
  /** The room has no door. */
  doorless?: boolean;
}

export const PLACE_PREFIX = "place:";
export const LOBBY_ID = "place:lobby";

const namedPieces = new Set<string>();

/** Appends pieces with "p" and a base-36 counter as id, or with a fixed name. */
class PlaceBuilder {
  readonly items: RoomItem[] = [];
  private counter = 0;

  put(kind: FurnitureKind, x: number, y: number, rot = 0): void {
    this.items.push({ id: "p" + (this.counter++).toString(36), kind, x, y, rot });
  }

  named(id: string, kind: FurnitureKind, x: number, y: number, rot = 0): void {
    namedPieces.add(id);
    this.items.push({ id, kind, x, y, rot });
  }

  /** One piece per tile, row by row from y1 to y2 and within a row from x1 to x2. */
  fill(
    kind: FurnitureKind,
    x1: number,
    y1: number,
    x2: number,
    y2: number,
    skip: (x: number, y: number) => boolean = () => false,
  ): void {
    for (let y = y1; y <= y2; y++) {
      for (let x = x1; x <= x2; x++) if (!skip(x, y)) this.put(kind, x, y);
    }
  }

  /** The same kind at each point, in the given order. */
  putAll(kind: FurnitureKind, points: readonly (readonly [number, number])[]): void {
    for (const [x, y] of points) this.put(kind, x, y);
  }
}

function buildPlaza(): RoomItem[] {
  const b = new PlaceBuilder();
  b.fill("grass", 10, 10, 13, 13);
  b.fill("grass", 0, 11, 2, 13);
  b.fill("grass", 11, 0, 13, 2);
  b.fill("pool", 5, 5, 7, 7, (x, y) => x === 6 && y === 6);
  b.put("fountain", 6, 6);
  b.put("bench", 5, 3, 0);
  b.put("bench", 7, 3, 0);
  b.put("bench", 5, 9, 2);
  b.put("bench", 7, 9, 2);
  b.put("bench", 3, 5, 1);
  b.put("bench", 3, 7, 1);
  b.put("bench", 9, 5, 3);
  b.put("bench", 9, 7, 3);
  b.putAll("lamp", [
    [3, 3],
    [9, 3],
    [3, 11],
    [9, 9],
  ]);
  b.named("board", "cabinboard", 4, 0);
  b.named("stall", "shopstall", 8, 0);
  b.named("signpost", "signpost", 1, 10);
  b.named("npc-board", "npcbuilder", 5, 1);
  b.named("npc-stall", "npcseller", 9, 1);
  b.named("npc-guide", "npcguide", 2, 8);
  b.put("guitar", 12, 4);
  b.put("bongo", 12, 6);
  b.put("cushion", 11, 5);
  b.put("palm", 0, 0);
  b.put("palm", 13, 13);
  b.put("plant", 2, 0);
  b.put("plant", 0, 3);
  b.put("plant", 0, 5);
  b.put("palm", 13, 0);
  b.put("plant", 11, 1);
  b.put("plant", 13, 2);
  b.put("palm", 0, 13);
  b.put("plant", 2, 12);
  b.put("basket", 1, 12);
  b.put("cushion", 11, 11);
  b.put("cushion", 12, 12);
  b.put("beanbag", 11, 12);
  b.put("plant", 13, 10);
  b.put("plant", 10, 13);
  return b.items;
}

function buildForest(): RoomItem[] {
  const b = new PlaceBuilder();
  for (let y = 0; y <= 17; y++) {
    if (y !== 8) b.put(y % 3 === 1 ? "boulder" : "pine", 11, y);
  }
  b.named("gate", "stonegate", 11, 8);
  b.named("watcher", "watcher", 5, 9);
  b.named("stone1", "notestone", 2, 2);
  b.named("stone2", "notestone", 8, 5);
  b.named("stone3", "notestone", 6, 15);
  b.putAll("pine", [
    [1, 0],
    [4, 0],
    [7, 1],
    [9, 0],
    [0, 3],
    [3, 4],
    [5, 2],
    [9, 3],
    [1, 6],
    [6, 7],
    [3, 12],
    [8, 11],
    [1, 13],
    [5, 13],
    [9, 14],
    [0, 16],
    [3, 16],
    [8, 17],
  ]);
  b.putAll("bush", [
    [4, 6],
    [7, 9],
    [2, 14],
    [9, 11],
    [6, 3],
    [0, 8],
  ]);
  b.putAll("stump", [
    [3, 7],
    [8, 13],
    [7, 14],
  ]);
  b.putAll("boulder", [
    [10, 2],
    [10, 12],
    [4, 16],
    [0, 12],
  ]);
  b.named("trail", "trailhead", 16, 8);
  b.putAll("pine", [
    [13, 1],
    [16, 2],
    [14, 4],
    [17, 6],
    [13, 11],
    [16, 12],
    [14, 14],
    [12, 16],
    [17, 15],
    [15, 0],
  ]);
  b.putAll("bush", [
    [15, 6],
    [13, 13],
    [16, 10],
  ]);
  b.putAll("boulder", [
    [13, 6],
    [15, 16],
  ]);
  return b.items;
}

function buildResort(): RoomItem[] {
  const b = new PlaceBuilder();
  b.fill("rugblue", 1, 1, 6, 4);
  b.fill("rug", 11, 1, 16, 3);
  b.fill("rug", 7, 6, 10, 8);
  b.fill("rug", 2, 7, 4, 8);
  b.fill("grass", 0, 12, 7, 17);
  b.fill("deck", 10, 9, 17, 17, (x, y) => x >= 12 && x <= 15 && y >= 11 && y <= 14);
  b.put("plant", 0, 0);
  b.put("lamp", 1, 0);
  b.put("bookshelf", 2, 0);
  b.put("tv", 4, 0);
  b.put("lamp", 6, 0);
  b.put("plant", 7, 0);
  b.put("table", 4, 2);
  b.put("cushion", 3, 2);
  b.put("cushion", 5, 2);
  b.put("sofa", 3, 4, 2);
  b.put("sofa", 4, 4, 2);
  b.put("sofa", 5, 4, 2);
  b.put("armchair", 0, 2, 1);
  b.put("beanbag", 1, 3);
  b.put("beanbag", 6, 2);
  b.put("scratcher", 9, 0);
  b.put("cattree", 10, 1);
  b.put("aquarium", 12, 0);
  b.put("cattree", 14, 0);
  b.put("plant", 16, 0);
  b.put("basket", 12, 2);
  b.put("bed", 14, 2);
  b.put("basket", 16, 2);
  b.put("bowls", 17, 0);
  b.put("bowls", 17, 1);
  b.put("scratcher", 17, 4);
  b.put("cushion", 11, 3);
  b.put("cushion", 15, 3);
  b.put("plant", 2, 6);
  b.put("basket", 3, 7);
  b.put("bowls", 4, 7);
  b.put("cushion", 2, 8);
  b.put("piano", 8, 6);
  b.put("guitar", 10, 6);
  b.put("bongo", 7, 8);
  b.put("ocarina", 10, 8);
  b.put("cushion", 8, 8);
  b.put("lamp", 7, 6);
  b.put("palm", 0, 12);
  b.put("plant", 2, 12);
  b.put("lamp", 5, 12);
  b.put("plant", 7, 12);
  b.put("sunbed", 1, 14, 1);
  b.put("fountain", 4, 15);
  b.put("plant", 0, 17);
  b.put("palm", 7, 17);
  b.put("beanbag", 2, 17);
  b.put("plant", 5, 17);
  b.fill("pool", 12, 11, 15, 14);
  b.put("palm", 17, 9);
  b.put("sunbed", 12, 9);
  b.put("sunbed", 14, 9);
  b.put("lamp", 16, 9);
  b.put("sunbed", 10, 12, 1);
  b.put("sunbed", 10, 14, 1);
  b.put("table", 10, 13);
  b.put("plant", 17, 12);
  b.put("palm", 17, 17);
  b.put("cushion", 13, 16);
  b.put("cushion", 14, 16);
  b.put("plant", 10, 17);
  return b.items;
}

function buildArena(): RoomItem[] {
  const b = new PlaceBuilder();
  b.fill("rugdark", 3, 3, 10, 10);
  b.putAll("brazier", [
    [0, 0],
    [13, 0],
    [0, 13],
    [13, 13],
  ]);
  b.put("gargoyle", 5, 0);
  b.put("gargoyle", 8, 0);
  b.put("banner", 3, 0);
  b.put("banner", 10, 0);
  b.putAll("candelabra", [
    [0, 4],
    [0, 11],
    [13, 5],
    [13, 9],
  ]);
  b.put("crystal", 6, 0);
  b.put("crystal", 7, 0, 2);
  return b.items;
}

function buildDungeon(): RoomItem[] {
  const b = new PlaceBuilder();
  b.fill("rugdark", 5, 5, 12, 12);
  b.putAll("brazier", [
    [0, 0],
    [17, 0],
    [0, 17],
    [17, 17],
  ]);
  for (const at of [3, 7, 11, 15]) {
    b.put("banner", at, 0);
    b.put("candelabra", 0, at);
  }
  b.putAll("gargoyle", [
    [17, 5],
    [17, 12],
    [5, 17],
    [12, 17],
  ]);
  return b.items;
}

export const gamePlaces: readonly GamePlace[] = [
  {
    ownerId: LOBBY_ID,
    name: "Praça do Miado",
    blurb: "Onde todo mundo chega. Sente perto da fonte, escolha o visual da sua cabana e passe na banca.",
    layout: "big",
    theme: "plaza",
    items: buildPlaza(),
  },
  {
    ownerId: "place:forest",
    name: "Mata Escondida",
    blurb: "Onde todo gato acorda. Tem um Vigia de pedra, um portão fechado e três pedras que cantam.",
    layout: "hall",
    theme: "forest",
    world: true,
    items: buildForest(),
  },
  {
    ownerId: "place:resort",
    name: "Resort Ronrom",
    blurb: "Um mini resort pros gatos, decorado pra visitar. Tudo aqui está à venda na Loja.",
    layout: "hall",
    items: buildResort(),
  },
  {
    ownerId: "place:arena",
    name: "Arena de Treino",
    blurb:
      "Chame zumbis, slimes e esqueletos e teste o poder do seu traje neles. É treino: ninguém se machuca.",
    layout: "big",
    theme: "night",
    arena: true,
    doorless: true,
    items: buildArena(),
  },
  {
    ownerId: "place:dungeon",
    name: "Masmorra",
    blurb:
      "Fase por fase, cada vez mais fundo. Limpe a sala pra abrir o portão; a cada quatro fases, o Rei dos Ossos.",
    layout: "hall",
    theme: "night",
    arena: true,
    dungeon: true,
    doorless: true,
    items: buildDungeon(),
  },
];

/** The public place with that id; a user id never matches, as only "place:" ids are looked up. */
export function placeFor(ownerId: string): GamePlace | null {
  if (!ownerId.startsWith(PLACE_PREFIX)) return null;
  return gamePlaces.find((place) => place.ownerId === ownerId) ?? null;
}

/** The id was given by a place builder's named operation. */
export const isNamedPiece = (id: string): boolean => namedPieces.has(id);
