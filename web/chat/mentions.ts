// Mention tokens: a stored message names a user as "<@id>"; these helpers find, write and read them.

/** Every mention token of a text; the user id is the first group. */
export const mentionTokenPattern = /<@([A-Za-z0-9_-]+)>/g;

export const mentionToken = (userId: string) => `<@${userId}>`;

export interface MentionCandidate {
  id: string;
  name: string;
  username?: string | null;
  image?: string | null;
}

export function mentionsUser(content: string, userId: string): boolean {
  return content.includes(mentionToken(userId));
}

/** The text with each token replaced by "@" and the person's name, "alguém" when nobody knows them. */
export function mentionsToPlainText(
  text: string,
  resolveName: (userId: string) => string | null | undefined,
): string {
  return text.replace(mentionTokenPattern, (_token, id: string) => `@${resolveName(id) || "alguém"}`);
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
