// The message list as rows: day separators, group heads and grouped bodies, and blocked authors' notices.
import type { ChatMessage } from "../../core/session/state.ts";
import { isSameDay } from "../times.ts";

export const GROUP_WINDOW_MS = 300_000;

export type MessageRow =
  | { kind: "day"; key: string; time: number }
  | { kind: "blocked"; key: string; message: ChatMessage }
  | { kind: "message"; key: string; message: ChatMessage; head: boolean };

export const messageKey = (m: ChatMessage) => m.clientKey ?? m.id;

export function messageRows(
  messages: readonly ChatMessage[],
  isBlocked: (userId: string) => boolean,
): MessageRow[] {
  const rows: MessageRow[] = [];
  let previous: ChatMessage | null = null;
  for (const message of messages) {
    const newDay = previous === null || !isSameDay(previous.createdAt, message.createdAt);
    if (newDay)
      rows.push({
        kind: "day",
        key: `day-${message.createdAt}-${messageKey(message)}`,
        time: message.createdAt,
      });
    const key = messageKey(message);
    if (isBlocked(message.authorId)) {
      rows.push({ kind: "blocked", key, message });
    } else {
      const grouped =
        !newDay &&
        previous !== null &&
        !isBlocked(previous.authorId) &&
        previous.authorId === message.authorId &&
        !message.replyTo &&
        message.createdAt - previous.createdAt < GROUP_WINDOW_MS;
      rows.push({ kind: "message", key, message, head: !grouped });
    }
    previous = message;
  }
  return rows;
}
