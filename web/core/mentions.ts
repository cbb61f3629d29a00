// Mention tokens: a stored message names a user as "<@id>". Reading them is the client core's; writing them as the
// user types is the chat's.

/** Every mention token of a text; the user id is the first group. */
export const mentionTokenPattern = /<@([A-Za-z0-9_-]+)>/g;

export const mentionToken = (userId: string) => `<@${userId}>`;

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
