export const AVATAR_GREYS = ["#26262c", "#2b2b32", "#303039", "#36363f", "#3c3c46"] as const;

export type PresenceStatus = "online" | "dnd" | "offline";

export const STATUS_LABELS: Record<PresenceStatus, string> = {
  online: "Online",
  dnd: "Ocupado",
  offline: "Offline",
};

export const STATUS_COLOURS: Record<PresenceStatus, string> = {
  online: "var(--online)",
  dnd: "var(--color-danger-soft)",
  offline: "var(--color-text-3)",
};

/** ".gif" at the end of the address or right before its query, in either case. */
export function isGifUrl(address: string): boolean {
  return /\.gif(\?|$)/i.test(address);
}

const graphemes =
  typeof Intl.Segmenter === "function" ? new Intl.Segmenter(undefined, { granularity: "grapheme" }) : null;

/** The first character as a reader sees it: a flag, a skin-toned or joined emoji stays whole. */
function firstGrapheme(word: string): string {
  if (graphemes) for (const { segment } of graphemes.segment(word)) return segment;
  return String.fromCodePoint(word.codePointAt(0) ?? 32);
}

export function initialsOf(name: string): string {
  return name
    .split(" ")
    .filter((word) => word !== "")
    .slice(0, 2)
    .map((word) => firstGrapheme(word).toUpperCase())
    .join("");
}

/** The same name always gets the same grey. */
export function avatarGrey(name: string): string {
  let hash = 0;
  for (let i = 0; i < name.length; i++) hash = (hash * 31 + name.charCodeAt(i)) | 0;
  return AVATAR_GREYS[Math.abs(hash) % AVATAR_GREYS.length];
}

export const initialsFontSize = (size: number) => Math.max(8, Math.round(size * 0.34));
export const statusDotSize = (size: number) => Math.max(8, Math.round(size * 0.3));
export const statusRingWidth = (size: number) => (size >= 64 ? 4 : size >= 40 ? 3 : 2);
