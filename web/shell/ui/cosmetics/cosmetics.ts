// The fixed catalogues that give a profile's cosmetic ids their looks: avatar frames, badges and card frames.
// Ids come from other people's profiles, so they are only ever keys into these lists: never indexes into an
// object, and every CSS value drawn comes from a row here.

export interface AvatarFrameDef {
  id: string;
  label: string;
  /** Eight emojis around the avatar, or a ring (a box-shadow) over it. */
  emojis?: readonly string[];
  ring?: string;
  /** The badge a user must hold to choose this frame. */
  badge?: string;
}

export interface ProfileBadge {
  id: string;
  label: string;
  emoji: string;
  desc: string;
}

export interface CardFrameDef {
  id: string;
  label: string;
  badge?: string;
  emoji?: string;
  border?: string;
  glow?: string;
}

/** Two emojis alternating, four of each, the first one first. */
const alternating = (a: string, b: string): string[] => [a, b, a, b, a, b, a, b];
const eight = (a: string): string[] => Array<string>(8).fill(a);

export const avatarFrames: readonly AvatarFrameDef[] = [
  { id: "none", label: "Sem moldura" },
  { id: "cats", label: "Gatinhos", emojis: alternating("🐱", "🐾") },
  // The black cat is the cat with the black-square sequence; the plain cat follows it.
  { id: "cats-bw", label: "Preto & branco", emojis: alternating("\u{1F408}\u200D\u2B1B", "\u{1F408}") },
  { id: "paws", label: "Patinhas", emojis: eight("🐾") },
  { id: "stars", label: "Estrelinhas", emojis: alternating("⭐", "✨") },
  { id: "fire", label: "Fogo", emojis: eight("🔥") },
  { id: "hearts", label: "Corações", emojis: alternating("🧡", "💛") },
  {
    id: "neon",
    label: "Neon",
    // The accent at 70 % through its rgb triplet: the desktop engine mixes color-mix() over var() wrongly.
    ring: "0 0 0 3px var(--color-accent), 0 0 14px 2px rgb(var(--accent-rgb) / 70%)",
  },
  { id: "rainbow", label: "Arco-íris", ring: "0 0 0 3px transparent" },
  { id: "crown", label: "Realeza", emojis: alternating("👑", "✨"), badge: "ceo" },
  { id: "beta", label: "Beta", emojis: alternating("🧪", "⚙️"), badge: "beta" },
];

export const profileBadges: readonly ProfileBadge[] = [
  { id: "ceo", label: "CEO", emoji: "👑", desc: "Chefe da Murvela" },
  { id: "founder", label: "Fundador", emoji: "🌟", desc: "Esteve desde o começo" },
  { id: "staff", label: "Equipe", emoji: "🛡️", desc: "Time da Murvela" },
  { id: "beta", label: "Beta Tester", emoji: "🧪", desc: "Testou antes de todo mundo" },
  { id: "bughunter", label: "Caça-bug", emoji: "🐛", desc: "Achou e reportou bugs" },
  { id: "vip", label: "VIP", emoji: "💎", desc: "Gente muito especial" },
  { id: "friend", label: "Amigo da Murvela", emoji: "🧡", desc: "Um brother da gata" },
  { id: "thinker", label: "Thinker", emoji: "🧠", desc: "Cabeça pensante da Murvela" },
];

export const cardFrames: readonly CardFrameDef[] = [
  { id: "none", label: "Sem moldura" },
  {
    id: "ceo",
    label: "Dourada (CEO)",
    badge: "ceo",
    emoji: "👑",
    border: "linear-gradient(135deg, #f8d47a, #b8860b 35%, #ffe9a8 55%, #d4a017)",
    glow: "0 0 18px rgba(244, 196, 88, 0.35)",
  },
  {
    id: "beta",
    label: "Diamante (Beta Tester)",
    badge: "beta",
    emoji: "💠",
    border: "linear-gradient(135deg, #8b5cf6, #c4b5fd 35%, #22d3ee 60%, #7c3aed)",
    glow: "0 0 18px rgba(139, 92, 246, 0.35)",
  },
  {
    id: "thinker",
    label: "Cérebro (Thinker)",
    badge: "thinker",
    emoji: "🧠",
    border: "linear-gradient(135deg, #ff9ad5, #b45cf6 40%, #ff5ca8 70%, #7c3aed)",
    glow: "0 0 18px rgba(244, 114, 182, 0.35)",
  },
  {
    id: "founder",
    label: "Aurora (Fundador)",
    badge: "founder",
    emoji: "🌟",
    border: "linear-gradient(135deg, #ffd36e, #ff8a5c 45%, #ff5c8a 75%, #ffd36e)",
    glow: "0 0 18px rgba(255, 165, 94, 0.35)",
  },
  {
    id: "bughunter",
    label: "Verdinha (Caça-bug)",
    badge: "bughunter",
    emoji: "🐛",
    border: "linear-gradient(135deg, #4ade80, #16a34a 40%, #a3e635 70%, #15803d)",
    glow: "0 0 18px rgba(74, 222, 128, 0.3)",
  },
  {
    id: "vip",
    label: "Gelo (VIP)",
    badge: "vip",
    emoji: "💎",
    border: "linear-gradient(135deg, #67e8f9, #2563eb 45%, #a5f3fc 70%, #0ea5e9)",
    glow: "0 0 18px rgba(103, 232, 249, 0.3)",
  },
  {
    id: "friend",
    label: "Coração (Amigo da Murvela)",
    badge: "friend",
    emoji: "🧡",
    border: "linear-gradient(135deg, #fdba74, #f97316 45%, #fda4af 75%, #ea580c)",
    glow: "0 0 18px rgba(249, 115, 22, 0.3)",
  },
];

const byId = <T extends { id: string }>(rows: readonly T[]): ReadonlyMap<string, T> =>
  new Map(rows.map((row) => [row.id, row]));

const frameById = byId(avatarFrames);
const badgeById = byId(profileBadges);
const cardById = byId(cardFrames);

export const findAvatarFrame = (id: string | null | undefined): AvatarFrameDef | null =>
  (typeof id === "string" && frameById.get(id)) || null;
export const findBadge = (id: string | null | undefined): ProfileBadge | null =>
  (typeof id === "string" && badgeById.get(id)) || null;
export const findCardFrame = (id: string | null | undefined): CardFrameDef | null =>
  (typeof id === "string" && cardById.get(id)) || null;

/** The badges of a profile that the catalogue knows, in the profile's order. */
export const knownBadges = (ids: readonly string[]): ProfileBadge[] =>
  ids.map((id) => findBadge(id)).filter((badge): badge is ProfileBadge => badge !== null);

/** A frame that names a badge is for holders of that badge and of "ceo"; the rest are open to everybody. */
export const frameUnlocked = (frame: { badge?: string }, badges: readonly string[]): boolean =>
  !frame.badge || badges.includes(frame.badge) || badges.includes("ceo");

/** Where emoji i of n sits around an avatar of that size: its centre's offset from the avatar's centre. */
export function emojiPlacement(
  i: number,
  n: number,
  size: number,
): { dx: number; dy: number; fontSize: number } {
  const angle = (i / n) * 2 * Math.PI - Math.PI / 2;
  const distance = size / 2 + 0.12 * size;
  return {
    dx: Math.cos(angle) * distance,
    dy: Math.sin(angle) * distance,
    fontSize: Math.max(9, Math.round(0.24 * size)),
  };
}
