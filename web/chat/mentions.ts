// Mentions as the user types them: the composer's "@" query, its candidates, and the tokens the text becomes.
import { mentionToken } from "../core/mentions.ts";

export interface MentionCandidate {
  id: string;
  name: string;
  username?: string | null;
  image?: string | null;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * Turns typed "@username" into tokens. Longer user names go first, so "@lua.b" becomes lua.b's token even when a
 * user "lua" exists; a name glued to a letter, or continued by a word character, is left as typed.
 */
export function encodeMentions(text: string, candidates: readonly MentionCandidate[]): string {
  const named = candidates
    .filter((c): c is MentionCandidate & { username: string } => !!c.username && c.username.trim() !== "")
    .sort((a, b) => b.username.length - a.username.length);
  let out = text;
  for (const candidate of named) {
    const pattern = new RegExp(
      `(^|[\\s(])@${escapeRegExp(candidate.username)}(?![A-Za-z0-9_]|\\.[A-Za-z0-9_])`,
      "giu",
    );
    out = out.replace(pattern, (_match, lead: string) => lead + mentionToken(candidate.id));
  }
  return out;
}

/** Where the composer's "@" query starts and what was typed after it. */
export interface MentionQuery {
  start: number;
  query: string;
}

/** The "@" query that ends at the caret, or null when the caret is not inside one. */
export function findMentionQuery(text: string, caret: number): MentionQuery | null {
  const before = text.slice(0, caret);
  const start = before.lastIndexOf("@");
  if (start < 0) return null;
  if (start > 0 && !/[\s(]/u.test(before[start - 1])) return null;
  const query = before.slice(start + 1);
  if (/\s/u.test(query)) return null;
  return { start, query };
}

export const MENTION_LIST_MAX = 8;

/** The candidates to offer for a query: user names that start with it first, then names, then the rest. */
export function rankMentionCandidates<C extends MentionCandidate>(
  candidates: readonly C[],
  query: string,
  count = MENTION_LIST_MAX,
): C[] {
  const q = query.trim().toLowerCase();
  const seen = new Set<string>();
  const unique = candidates.filter((c) => !seen.has(c.id) && !!seen.add(c.id));
  const rankOf = (c: C): number => {
    if (q === "") return 0;
    const username = (c.username ?? "").toLowerCase();
    if (username.startsWith(q)) return 0;
    if (c.name.toLowerCase().startsWith(q)) return 1;
    if (username.includes(q)) return 2;
    return 3;
  };
  return unique
    .filter(
      (c) => q === "" || c.name.toLowerCase().includes(q) || (c.username ?? "").toLowerCase().includes(q),
    )
    .map((c) => ({ c, rank: rankOf(c) }))
    .sort((a, b) => a.rank - b.rank || a.c.name.localeCompare(b.c.name, "pt-BR"))
    .slice(0, count)
    .map((r) => r.c);
}
