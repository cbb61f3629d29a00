// The game world's fixed catalogues and the pure lookups over them. Nothing here changes at run time; the local
// service reads the same tables (prices, layouts, recipes), so the client only ever sends their keys.
import type {
  EyeColour,
  FurnitureKind,
  InstrumentId,
  LayoutId,
  MonsterKind,
  OutfitId,
  Rarity,
  RecipeId,
  SupplyId,
  ThemeId,
} from "./enums.ts";
import type { CatLook, RoomItem } from "./records.ts";

export type Station = "stove" | "pot";
export type StandKind = "cabin" | "shop" | "signpost";

export interface FurnitureSpec {
  name: string;
  rarity: Rarity;
  /** The shop and inspection text. */
  about: string;
  /** Coins; 0 for pieces that are never sold. */
  price: number;
  /** The height in pixels at which a sitting cat is drawn. */
  seat?: number;
  turns?: boolean;
  /** A floor covering: never blocks walking and may share a tile with one piece that is not flat. */
  flat?: boolean;
  connects?: boolean;
  station?: Station;
  instrument?: InstrumentId;
  season?: "xmas";
  /** Part of a public place, never furniture a user owns or places. */
  scenery?: boolean;
  /** Blocks until a melody opens it. */
  gate?: boolean;
  stand?: StandKind;
  /** Drawn as this keeper cat. */
  npc?: CatLook;
  portal?: boolean;
  limited?: boolean;
  /** Not offered in the shop. */
  preview?: boolean;
}

/** The plaza keepers' cats. */
export const keeperLooks = {
  npcbuilder: {
    fur: "brown",
    pattern: "tabby",
    eyes: "yellow",
    hat: "beanie",
    outfit: "none",
    eyeShape: "sleepy",
    ears: "tufted",
    tail: "short",
    collar: "none",
  },
  npcseller: {
    fur: "white",
    pattern: "patches",
    eyes: "green",
    hat: "bow",
    outfit: "none",
    eyeShape: "wide",
    ears: "pointy",
    tail: "fluffy",
    collar: "bell",
  },
  npcguide: {
    fur: "black",
    pattern: "tuxedo",
    eyes: "blue",
    hat: "crown",
    outfit: "none",
    eyeShape: "sharp",
    ears: "pointy",
    tail: "plain",
    collar: "blue",
  },
} as const satisfies Record<string, CatLook>;

export const furnitureCatalog: Record<FurnitureKind, FurnitureSpec> = {
  sofa: {
    name: "Sofá",
    rarity: "uncommon",
    price: 360,
    seat: 7,
    turns: true,
    about: "Cabe um gato deitado ou três fingindo que não estão dormindo.",
  },
  armchair: {
    name: "Poltrona",
    rarity: "uncommon",
    price: 270,
    seat: 7,
    turns: true,
    about: "O lugar oficial de quem chegou primeiro.",
  },
  cushion: {
    name: "Almofada",
    rarity: "common",
    price: 75,
    seat: 3,
    about: "Macia, baixa e sempre com um pelo grudado.",
  },
  bed: {
    name: "Caminha",
    rarity: "uncommon",
    price: 300,
    seat: 4,
    about: "Dizem que é pra dormir à noite. Ninguém confirmou.",
  },
  table: { name: "Mesinha", rarity: "common", price: 180, about: "Perfeita pra derrubar coisas de cima." },
  plant: {
    name: "Planta",
    rarity: "common",
    price: 120,
    about: "Decorativa. Mastigar não é recomendado, mas acontece.",
  },
  lamp: {
    name: "Abajur",
    rarity: "uncommon",
    price: 210,
    about: "Luz quentinha pra ler ou pra caçar mariposa.",
  },
  bookshelf: {
    name: "Estante",
    rarity: "uncommon",
    price: 450,
    turns: true,
    about: "Livros que nenhum gato leu, mas todos já empurraram.",
  },
  scratcher: { name: "Arranhador", rarity: "uncommon", price: 330, about: "Salva o sofá. Às vezes." },
  tv: { name: "TV", rarity: "rare", price: 600, turns: true, about: "Passa peixe nadando o dia inteiro." },
  rug: {
    name: "Tapete",
    rarity: "common",
    price: 90,
    flat: true,
    connects: true,
    about: "Emenda com os vizinhos e vira um tapetão.",
  },
  stove: {
    name: "Fogão",
    rarity: "rare",
    price: 540,
    turns: true,
    station: "stove",
    about: "Onde as receitas acontecem. Cuidado com o rabo.",
  },
  pot: {
    name: "Vaso de plantar",
    rarity: "common",
    price: 135,
    station: "pot",
    about: "Uma semente, um pouco de água e paciência.",
  },
  garden: {
    name: "Canteiro",
    rarity: "uncommon",
    price: 360,
    station: "pot",
    about: "Terra boa pra plantar. E pra cavar, mas não cave.",
  },
  fireplace: {
    name: "Lareira",
    rarity: "legendary",
    price: 1050,
    turns: true,
    about: "Estala baixinho e esquenta a cabana inteira.",
  },
  piano: {
    name: "Piano",
    rarity: "legendary",
    price: 1500,
    turns: true,
    instrument: "keys",
    about: "Dá pra tocar de verdade, e a cabana toda escuta.",
  },
  throne: {
    name: "Trono",
    rarity: "legendary",
    price: 2100,
    seat: 9,
    turns: true,
    about: "Pra quem manda na cabana e quer que todo mundo saiba.",
  },
  tree: {
    name: "Árvore de Natal",
    rarity: "rare",
    price: 450,
    season: "xmas",
    about: "Só aparece no Natal. As bolinhas são tentadoras.",
  },
  gift: {
    name: "Presente",
    rarity: "common",
    price: 105,
    season: "xmas",
    about: "Ninguém sabe o que tem dentro. A caixa já é o presente.",
  },
  snowman: {
    name: "Boneco de neve",
    rarity: "uncommon",
    price: 270,
    season: "xmas",
    about: "Não derrete dentro de casa. Coisa de Natal.",
  },
  rugblue: {
    name: "Tapete azul",
    rarity: "common",
    price: 90,
    flat: true,
    connects: true,
    about: "Azul que combina com tudo. Emenda com os vizinhos.",
  },
  grass: {
    name: "Grama",
    rarity: "common",
    price: 45,
    flat: true,
    connects: true,
    about: "Um pedaço de quintal dentro de casa.",
  },
  deck: {
    name: "Piso de deque",
    rarity: "common",
    price: 45,
    flat: true,
    connects: true,
    about: "Tábuas de madeira pra beira da piscina.",
  },
  cattree: {
    name: "Torre de gato",
    rarity: "rare",
    price: 780,
    seat: 44,
    about: "O ponto mais alto da cabana. Quem sobe vê tudo.",
  },
  basket: { name: "Cesto", rarity: "uncommon", price: 210, seat: 3, about: "Se cabe, eu sento." },
  bowls: { name: "Comedouro", rarity: "common", price: 105, about: "Meio vazio é vazio. Favor encher." },
  beanbag: {
    name: "Pufe",
    rarity: "uncommon",
    price: 195,
    seat: 6,
    about: "Afunda devagar até virar um ninho.",
  },
  aquarium: {
    name: "Aquário",
    rarity: "rare",
    price: 660,
    turns: true,
    about: "Televisão de gato, versão ao vivo.",
  },
  pool: {
    name: "Piscina (parte)",
    rarity: "common",
    price: 120,
    connects: true,
    about: "Junte várias partes e faça a piscina do tamanho que quiser.",
  },
  sunbed: {
    name: "Espreguiçadeira",
    rarity: "uncommon",
    price: 285,
    seat: 6,
    turns: true,
    about: "Pra tomar sol sem culpa.",
  },
  palm: { name: "Palmeira", rarity: "uncommon", price: 390, about: "Clima de praia sem areia no pelo." },
  fountain: {
    name: "Fonte",
    rarity: "rare",
    price: 720,
    about: "Água corrente: a única que presta, segundo os gatos.",
  },
  bench: {
    name: "Banco de praça",
    rarity: "uncommon",
    price: 255,
    seat: 7,
    turns: true,
    about: "Cabem dois gatos e uma fofoca.",
  },
  ocarina: {
    name: "Ocarina",
    rarity: "uncommon",
    price: 270,
    instrument: "ocarina",
    about: "Um sopro e a cabana vira trilha de aventura.",
  },
  bongo: {
    name: "Bongô",
    rarity: "uncommon",
    price: 360,
    instrument: "bongo",
    about: "Batuque pra animar a visita.",
  },
  guitar: {
    name: "Violão",
    rarity: "rare",
    price: 540,
    instrument: "guitar",
    about: "Três acordes já fazem uma roda.",
  },
  rugdark: {
    name: "Tapete sombrio",
    rarity: "common",
    price: 105,
    flat: true,
    connects: true,
    about: "Vermelho escuro com costura dourada. Leva direto ao trono.",
  },
  pedestal: {
    name: "Pedestal",
    rarity: "rare",
    price: 480,
    about: "Um orbe que flutua sozinho. Ninguém sabe de onde veio.",
  },
  brazier: {
    name: "Braseiro",
    rarity: "uncommon",
    price: 420,
    about: "Um fogo que nunca apaga e ilumina a caverna.",
  },
  candelabra: {
    name: "Candelabro",
    rarity: "uncommon",
    price: 270,
    about: "Três velas pra um clima de mistério.",
  },
  crystal: {
    name: "Cristal",
    rarity: "uncommon",
    price: 330,
    turns: true,
    about: "Brilha no escuro. Gire pra trocar a cor.",
  },
  banner: { name: "Estandarte", rarity: "uncommon", price: 240, about: "A lua dourada marca o território." },
  gargoyle: {
    name: "Gárgula",
    rarity: "rare",
    price: 660,
    about: "Um gato de pedra que vigia a porta. Os olhos acendem no escuro.",
  },
  chest: {
    name: "Baú",
    rarity: "uncommon",
    price: 450,
    turns: true,
    about: "Trancado. O que tem dentro é segredo do dono.",
  },
  portal: {
    name: "Portal",
    rarity: "legendary",
    price: 2700,
    portal: true,
    limited: true,
    preview: true,
    about: "Entre num e saia no outro. Precisa de dois na mesma cabana.",
  },
  pine: {
    name: "Pinheiro",
    rarity: "common",
    price: 0,
    scenery: true,
    about: "Velho, alto e cheio de coisa morando nele.",
  },
  boulder: {
    name: "Pedregulho",
    rarity: "common",
    price: 0,
    scenery: true,
    about: "Está aí desde antes dos gatos. Não pretende sair.",
  },
  bush: {
    name: "Arbusto",
    rarity: "common",
    price: 0,
    scenery: true,
    about: "Alguma coisa se mexeu aí dentro. Ou foi o vento.",
  },
  stump: {
    name: "Toco",
    rarity: "common",
    price: 0,
    scenery: true,
    about: "O que sobrou de um pinheiro. Bom pra afiar as unhas.",
  },
  watcher: {
    name: "Vigia de pedra",
    rarity: "rare",
    price: 0,
    scenery: true,
    about: "Um gato de pedra deixado pelos primeiros que desceram. Parece estar ouvindo.",
  },
  notestone: {
    name: "Pedra que canta",
    rarity: "uncommon",
    price: 0,
    scenery: true,
    about: "Encoste e ela devolve uma nota. Sempre a mesma.",
  },
  stonegate: {
    name: "Portão de pedra",
    rarity: "rare",
    price: 0,
    scenery: true,
    gate: true,
    about: "Fechado com uma canção. Só outra canção abre.",
  },
  trailhead: {
    name: "Começo da trilha",
    rarity: "uncommon",
    price: 0,
    scenery: true,
    about: "Daqui pra frente o caminho desce pro vale.",
  },
  cabinboard: {
    name: "Quadro das cabanas",
    rarity: "common",
    price: 0,
    scenery: true,
    stand: "cabin",
    about: "Aqui você escolhe o visual da sua cabana.",
  },
  shopstall: {
    name: "Banca da loja",
    rarity: "common",
    price: 0,
    scenery: true,
    stand: "shop",
    about: "Móveis, especiais e layouts.",
  },
  signpost: {
    name: "Placa",
    rarity: "common",
    price: 0,
    scenery: true,
    stand: "signpost",
    about: "Aponta pra sua cabana e pros outros lugares.",
  },
  npcbuilder: {
    name: "Tijolo",
    rarity: "common",
    price: 0,
    scenery: true,
    stand: "cabin",
    npc: keeperLooks.npcbuilder,
    about: "Mestre de obras. Cuida das cabanas de todo mundo.",
  },
  npcseller: {
    name: "Moeda",
    rarity: "common",
    price: 0,
    scenery: true,
    stand: "shop",
    npc: keeperLooks.npcseller,
    about: "Dona da banca. Sabe o preço de tudo.",
  },
  npcguide: {
    name: "Rumo",
    rarity: "common",
    price: 0,
    scenery: true,
    stand: "signpost",
    npc: keeperLooks.npcguide,
    about: "Conhece todos os caminhos da praça pra fora.",
  },
  darkthrone: {
    name: "Trono sombrio",
    rarity: "legendary",
    price: 2550,
    seat: 9,
    turns: true,
    about: "Pedra escura, ouro e cristais. Só senta quem manda.",
  },
};

export const rarityNames: Record<Rarity, string> = {
  common: "Comum",
  uncommon: "Incomum",
  rare: "Rara",
  legendary: "Lendária",
};

/** Display names of the look values, by field, in catalogue order. */
export const lookNames = {
  fur: {
    orange: "Laranja",
    black: "Preto",
    white: "Branco",
    gray: "Cinza",
    brown: "Marrom",
    cream: "Creme",
    pink: "Rosa",
    blue: "Azul",
  },
  pattern: { solid: "Liso", tabby: "Rajado", tuxedo: "Frajola", patches: "Malhado", siamese: "Siamês" },
  eyes: {
    green: "Verdes",
    yellow: "Amarelos",
    blue: "Azuis",
    brown: "Castanhos",
    purple: "Roxos",
    orange: "Laranja",
  } satisfies Record<EyeColour, string>,
  eyeShape: { round: "Redondos", sleepy: "Sonolentos", wide: "Grandões", sharp: "Puxados" },
  ears: { pointy: "Pontudas", folded: "Dobradas", tufted: "Com tufos" },
  tail: { plain: "Normal", fluffy: "Peludo", short: "Cotó" },
  collar: { none: "Nenhuma", red: "Vermelha", blue: "Azul", bell: "Com guizo" },
  hat: { none: "Nenhum", santa: "Gorro de Natal", beanie: "Touca", crown: "Coroa", bow: "Laço" },
  outfit: {
    none: "Nenhuma",
    shadow: "Espadachim",
    bat: "Morcego",
    gerald: "O gato do Gerald",
    monarch: "Rei das Sombras",
    umbra: "Armadura das Sombras",
    fireTunic: "Túnica de Fogo",
    forestTunic: "Túnica da Floresta",
    waterTunic: "Túnica da Água",
  } satisfies Record<OutfitId, string>,
} as const;

/** Pieces whose light can be switched. */
export const lightKinds: readonly FurnitureKind[] = ["brazier", "candelabra", "fireplace", "lamp"];
/** The starter gift's choices, in the order offered. */
export const starterKit: readonly FurnitureKind[] = ["rug", "cushion", "plant", "lamp"];

export interface LayoutSpec {
  name: string;
  price: number;
  cols: number;
  rows: number;
  /** The row of the door in the wall along x = 0. */
  door: number;
}

export const cabinLayouts: Record<LayoutId, LayoutSpec> = {
  cozy: { name: "Cabana", price: 0, cols: 10, rows: 10, door: 6 },
  long: { name: "Chalé comprido", price: 400, cols: 16, rows: 8, door: 4 },
  big: { name: "Casarão", price: 900, cols: 14, rows: 14, door: 8 },
  hall: { name: "Dravão de festas", price: 1800, cols: 18, rows: 18, door: 10 },
};

export const cabinThemes: Record<ThemeId, { name: string }> = {
  cabin: { name: "Cabana" },
  beach: { name: "Praia" },
  night: { name: "Noturna" },
  cave: { name: "Caverna" },
  forest: { name: "Mata" },
  plaza: { name: "Praça" },
};

export interface RecipeSpec {
  name: string;
  station: Station;
  rarity: Rarity;
  minutes: number;
  /** What collecting the dish or harvest gives. */
  coins: number;
}

export const craftRecipes: Record<RecipeId, RecipeSpec> = {
  toast: { name: "Torrada", station: "stove", rarity: "common", minutes: 5, coins: 8 },
  soup: { name: "Sopa de abóbora", station: "stove", rarity: "common", minutes: 30, coins: 22 },
  fishpie: { name: "Torta de sardinha", station: "stove", rarity: "uncommon", minutes: 120, coins: 60 },
  lasagna: { name: "Lasanha", station: "stove", rarity: "rare", minutes: 360, coins: 140 },
  feast: { name: "Banquete real", station: "stove", rarity: "legendary", minutes: 720, coins: 330 },
  daisy: { name: "Margarida", station: "pot", rarity: "common", minutes: 240, coins: 28 },
  catnip: { name: "Erva-de-gato", station: "pot", rarity: "uncommon", minutes: 1440, coins: 85 },
  tomato: { name: "Tomateiro", station: "pot", rarity: "rare", minutes: 2880, coins: 200 },
  moonflower: { name: "Flor-da-lua", station: "pot", rarity: "legendary", minutes: 5760, coins: 500 },
};

export const craftSupplies: Record<SupplyId, { name: string; price: number }> = {
  fertilizer: { name: "Adubo", price: 15 },
};

export interface InstrumentSpec {
  name: string;
  /** Notes, pads or chords: a note is an index below this. */
  notes: number;
  /** The MIDI note of index 0 of a pitched instrument; null for pads and chords. */
  base: number | null;
  /** The labels of the pads or chords. */
  labels: readonly string[] | null;
}

export const instrumentSpecs: Record<InstrumentId, InstrumentSpec> = {
  keys: { name: "Piano", notes: 25, base: 60, labels: null },
  ocarina: { name: "Ocarina", notes: 30, base: 60, labels: null },
  bongo: { name: "Bongô", notes: 4, base: null, labels: ["Tum", "Pá", "Tá", "Tic"] },
  guitar: {
    name: "Violão",
    notes: 8,
    base: null,
    labels: ["Dó", "Ré", "Mi m", "Fá", "Sol", "Lá m", "Mi", "Lá"],
  },
};

/** The MIDI notes of each guitar chord, in chord order. */
export const guitarChords: readonly (readonly number[])[] = [
  [48, 52, 55, 60, 64],
  [50, 57, 62, 66],
  [40, 47, 52, 55, 59, 64],
  [41, 48, 53, 57, 60],
  [43, 47, 50, 55, 59, 67],
  [45, 52, 57, 60, 64],
  [40, 47, 52, 56, 59, 64],
  [45, 52, 57, 61, 64],
];

/** Note names by pitch class 0..11, in solfège and in letters. */
export const noteNames = [
  "Dó",
  "Dó#",
  "Ré",
  "Ré#",
  "Mi",
  "Fá",
  "Fá#",
  "Sol",
  "Sol#",
  "Lá",
  "Lá#",
  "Si",
] as const;
export const noteLetters = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"] as const;

export interface MonsterSpec {
  name: string;
  life: number;
  /** How far it wanders from its spawn point, in tiles. */
  roam: number;
}

export const arenaMonsters: Record<MonsterKind, MonsterSpec> = {
  zombie: { name: "Zumbi", life: 70, roam: 0.9 },
  slime: { name: "Slime", life: 35, roam: 1 },
  skeleton: { name: "Esqueleto", life: 50, roam: 0.9 },
};

export const arenaBoss = { name: "Rei dos Ossos", life: 1800 } as const;

/** Alternative forms of an outfit. */
export const outfitForms: Partial<Record<OutfitId, readonly OutfitId[]>> = { monarch: ["umbra"] };

export const STRIKE_MS = 440;
export const SHIELD_MS = 4000;

/** Damage of one hit of each power's parts. */
export const skillDamage = {
  wave: { swing: 14, flying: 9 },
  summon: { mage: 8, blade: 7, giant: 16 },
  shadows: { burst: 12, minion: 7 },
  slash: { swing: 16 },
} as const;

// Lookups.

export const furnitureSpec = (kind: FurnitureKind): FurnitureSpec => furnitureCatalog[kind];
export const layoutSpec = (layout: LayoutId): LayoutSpec => cabinLayouts[layout];
export const recipeSpec = (recipe: RecipeId): RecipeSpec => craftRecipes[recipe];

export interface Tile {
  x: number;
  y: number;
}

/** Where a cat coming in through the door lands, and where a fallen cat is put back. */
export const entranceTile = (layout: LayoutId): Tile => ({ x: 1, y: cabinLayouts[layout].door });
/** The cabin's door seen from inside. */
export const doorTile = (layout: LayoutId): Tile => ({ x: 0, y: cabinLayouts[layout].door });
/** The door seen from the land: the tile just outside the middle of the wall along y = rows. */
export function landGate(layout: LayoutId): Tile {
  const { cols, rows } = cabinLayouts[layout];
  return { x: Math.floor(cols / 2), y: rows };
}

export function insideCabin(layout: LayoutId, x: number, y: number): boolean {
  const { cols, rows } = cabinLayouts[layout];
  return Number.isInteger(x) && Number.isInteger(y) && x >= 0 && x < cols && y >= 0 && y < rows;
}

/** On the square of side `land` whose corner is the cabin's back corner, and not inside the cabin. */
export function onLand(layout: LayoutId, x: number, y: number, land: number): boolean {
  return (
    Number.isInteger(x) &&
    Number.isInteger(y) &&
    x >= 0 &&
    x < land &&
    y >= 0 &&
    y < land &&
    !insideCabin(layout, x, y)
  );
}

export const isPortal = (item: Pick<RoomItem, "kind">): boolean =>
  furnitureCatalog[item.kind].portal === true;
export const isGate = (item: Pick<RoomItem, "kind">): boolean => furnitureCatalog[item.kind].gate === true;

/** The portal piece after the given one in list order, wrapping; null with fewer than two portal pieces. */
export function nextPortal<T extends Pick<RoomItem, "id" | "kind">>(
  items: readonly T[],
  portal: { id: string },
): T | null {
  const portals = items.filter(isPortal);
  if (portals.length < 2) return null;
  const at = portals.findIndex((item) => item.id === portal.id);
  return at < 0 ? null : portals[(at + 1) % portals.length];
}

/** The outfit of which this one is a form, else itself. */
export function baseOutfit(outfit: OutfitId): OutfitId {
  for (const [base, forms] of Object.entries(outfitForms)) {
    if (forms.includes(outfit)) return base as OutfitId;
  }
  return outfit;
}

/** The MIDI note of a pitched instrument's note index; null for pads and chords. */
export function noteMidi(instrument: InstrumentId, note: number): number | null {
  const base = instrumentSpecs[instrument].base;
  return base === null ? null : base + note;
}

export function isBlackKey(instrument: InstrumentId, note: number): boolean {
  const midi = noteMidi(instrument, note);
  return midi !== null && [1, 3, 6, 8, 10].includes(midi % 12);
}
