// One channel's held messages, oldest first: pending copies, echoes, refusals and history pages.
import type { Message } from "../records.ts";
import type { ChatMessage } from "./state.ts";

/**
 * A message from the service. The echo of our own send (`nonce` matches a pending copy) takes the copy's place
 * and keeps its `clientKey`; any other entry with the same id (a history page that arrived between send and echo)
 * goes, so the message is held once. A message already held is not added again.
 */
export function receiveMessage(
  list: readonly ChatMessage[],
  message: Message,
  nonce?: string,
): ChatMessage[] {
  const pendingIndex = nonce === undefined ? -1 : list.findIndex((m) => m.id === nonce);
  if (pendingIndex >= 0) {
    const echo: ChatMessage = { ...message, clientKey: list[pendingIndex].clientKey ?? nonce };
    return list.flatMap((m, i) => (i === pendingIndex ? [echo] : m.id === message.id ? [] : [m]));
  }
  if (list.some((m) => m.id === message.id)) return list as ChatMessage[];
  return [...list, message];
}

/** The pending copy of the send with that nonce becomes a failed one, text kept. */
export function failPending(
  list: readonly ChatMessage[],
  nonce: string,
  reason: string,
): ChatMessage[] | null {
  const index = list.findIndex((m) => m.id === nonce && m.pending);
  if (index < 0) return null;
  const copy = [...list];
  copy[index] = { ...copy[index], failed: reason };
  return copy;
}

export const byTime = (a: Message, b: Message) => a.createdAt - b.createdAt || a.id.localeCompare(b.id);

/** A history page merged with what is held: every message once, by time, ties by id. */
export function mergePage(list: readonly ChatMessage[], page: readonly Message[]): ChatMessage[] {
  const pageIds = new Set(page.map((m) => m.id));
  return [...page, ...list.filter((m) => !pageIds.has(m.id))].sort(byTime);
}

/** The oldest entry the service knows, the anchor of the next older page. */
export const oldestSent = (list: readonly ChatMessage[]): ChatMessage | undefined =>
  list.find((m) => !m.pending);

/** Fields the update carries replace the held ones; the rest stay. */
export function updateMessage(
  list: readonly ChatMessage[],
  message: Partial<Message> & { id: string },
): ChatMessage[] {
  return list.map((m) => (m.id === message.id ? { ...m, ...message } : m));
}

export const removeMessage = (list: readonly ChatMessage[], messageId: string): ChatMessage[] =>
  list.filter((m) => m.id !== messageId);
