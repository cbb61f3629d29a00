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

/** What a gateway frame said about a channel while one of its history pages was on its way. */
export type FrameAfterRequest =
  | { t: "new"; message: Message; nonce?: string }
  | { t: "update"; message: Message }
  | { t: "delete"; messageId: string };

/** The reason a copy sent before a drop shows when the service never stored it. */
export const LOST_IN_DROP = "A conexão caiu antes de ela chegar ao servidor.";

/**
 * The first page of a connection is the service's picture of the channel's newest messages: it replaces what was
 * held (something deleted meanwhile goes), keeping only the user's copies the service has not confirmed. A copy
 * sent before the connection dropped (`orphans`) becomes the stored message of the same author and text that the
 * page brings and the list lacks, or, when there is none, a failed copy that can be sent again.
 */
export function replaceWithFirstPage(
  list: readonly ChatMessage[],
  page: readonly Message[],
  orphans: ReadonlySet<string>,
): ChatMessage[] {
  const held = new Set(list.map((m) => m.id));
  const claimed = new Set<string>();
  const keys = new Map<string, string>();
  const local: ChatMessage[] = [];
  for (const m of list) {
    if (!m.pending) continue;
    if (m.failed === undefined && orphans.has(m.id)) {
      const stored = page.find(
        (p) => !held.has(p.id) && !claimed.has(p.id) && p.authorId === m.authorId && p.content === m.content,
      );
      if (stored) {
        claimed.add(stored.id);
        keys.set(stored.id, m.clientKey ?? m.id);
        continue;
      }
      local.push({ ...m, failed: LOST_IN_DROP });
    } else local.push(m);
  }
  return [...page.map((p) => withKey(p, keys.get(p.id))), ...local].sort(byTime);
}

/** The frames heard while a page was on its way are newer than the page, so they are applied over it. */
export function replayFrames(list: ChatMessage[], frames: readonly FrameAfterRequest[]): ChatMessage[] {
  let out = list;
  for (const f of frames) {
    if (f.t === "new") out = receiveMessage(out, f.message, f.nonce);
    else if (f.t === "update") out = updateMessage(out, f.message);
    else out = removeMessage(out, f.messageId);
  }
  return out;
}

/** Entries that were held under a `clientKey` keep it, so a list keyed by it does not remount them. */
export function keepClientKeys(before: readonly ChatMessage[], after: ChatMessage[]): ChatMessage[] {
  const keys = new Map(before.flatMap((m) => (m.clientKey ? [[m.id, m.clientKey] as const] : [])));
  if (keys.size === 0) return after;
  return after.map((m) => (m.clientKey === undefined && keys.has(m.id) ? withKey(m, keys.get(m.id)) : m));
}

const withKey = (m: ChatMessage, clientKey: string | undefined): ChatMessage =>
  clientKey === undefined ? m : { ...m, clientKey };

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
