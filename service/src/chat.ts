import type Database from "better-sqlite3";
import { audienceOf, conversationFor, mayModerate, type Conversation, type ConversationPorts } from "./conversations.ts";
import type { Connection, Hub } from "./gateway/hub.ts";
import { forbidden, notFound } from "./http/errors.ts";
import type { Message } from "./schemas.ts";
import type { Dms } from "./store/dms.ts";
import type { Messages } from "./store/messages.ts";
import type { ReadStates } from "./store/read-states.ts";

export interface ChatPorts extends ConversationPorts {
  db: Database.Database;
  messages: Messages;
  reads: ReadStates;
  dms: Dms;
  hub: Hub;
}

/** A send the service refuses; it reaches the sender as an `error` frame carrying the send's nonce. */
export class SendRefused extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

export function mentions(content: string, userId: string): boolean {
  return content.includes(`<@${userId}>`);
}

export function sendMessage(
  ctx: ChatPorts,
  from: Connection,
  input: {
    channelId: string;
    content: string;
    nonce: string;
    replyToId?: string | undefined;
  },
): Message {
  const authorId = from.userId;
  const conversation = conversationFor(ctx, input.channelId, authorId);
  if (!conversation)
    throw new SendRefused("unknown_channel", "Essa conversa não existe ou você não está nela.");
  if (input.replyToId !== undefined && !ctx.messages.inChannel(input.replyToId, input.channelId)) {
    throw new SendRefused("unknown_reply", "A mensagem respondida não existe mais.");
  }
  const audience = audienceOf(ctx, conversation);
  const message = ctx.db.transaction(() => {
    const inserted = ctx.messages.insert({
      channelId: input.channelId,
      authorId,
      content: input.content,
      replyToId: input.replyToId ?? null,
    });
    for (const userId of audience) {
      if (userId !== authorId) ctx.reads.bump(userId, input.channelId, mentions(inserted.content, userId));
    }
    ctx.reads.markRead(authorId, input.channelId);
    if (conversation.kind === "dm") ctx.dms.touch(input.channelId, inserted.createdAt);
    return inserted;
  })();

  ctx.hub.send(from, { t: "message:new", d: { message, nonce: input.nonce } });
  ctx.hub.sendToUsers(audience, { t: "message:new", d: { message } }, from);
  if (conversation.kind === "dm") announceDm(ctx, conversation.channelId, conversation.participants);
  return message;
}

/** Each side of a conversation gets its own view of it (the other person, its own unread count). */
export function announceDm(ctx: ChatPorts, channelId: string, participants: readonly string[]): void {
  for (const userId of participants) {
    const channel = ctx.dms.recordFor(channelId, userId);
    if (channel) ctx.hub.sendToUser(userId, { t: "dm:channel", d: { channel } });
  }
}

interface Target {
  message: Message;
  conversation: Conversation;
}

/** The message and its conversation when the user can see it; a 404 otherwise, so ids of others' chats stay hidden. */
function target(ctx: ChatPorts, messageId: string, userId: string): Target {
  const message = ctx.messages.record(messageId);
  const conversation = message && conversationFor(ctx, message.channelId, userId);
  if (!message || !conversation) throw notFound("Mensagem não encontrada.");
  return { message, conversation };
}

export function editMessage(ctx: ChatPorts, userId: string, messageId: string, content: string): Message {
  const { message, conversation } = target(ctx, messageId, userId);
  if (message.authorId !== userId) throw forbidden();
  const edited = ctx.messages.edit(messageId, content);
  ctx.hub.sendToUsers(audienceOf(ctx, conversation), {
    t: "message:update",
    d: { message: edited },
  });
  return edited;
}

export function deleteMessage(ctx: ChatPorts, userId: string, messageId: string): void {
  const { message, conversation } = target(ctx, messageId, userId);
  const mayDelete =
    message.authorId === userId ||
    (conversation.kind === "channel" && mayModerate(ctx, conversation.serverId, userId));
  if (!mayDelete) throw forbidden();
  ctx.messages.remove(messageId);
  ctx.hub.sendToUsers(audienceOf(ctx, conversation), {
    t: "message:delete",
    d: { channelId: message.channelId, messageId },
  });
}

export function pinMessage(ctx: ChatPorts, userId: string, messageId: string, pinned: boolean): Message {
  const { message, conversation } = target(ctx, messageId, userId);
  // Authors pin their own messages anywhere; both sides pin anything in a direct conversation, moderators in a
  // server; in the global chat nobody pins another's message.
  const mayPin =
    message.authorId === userId ||
    conversation.kind === "dm" ||
    (conversation.kind === "channel" && mayModerate(ctx, conversation.serverId, userId));
  if (!mayPin) throw forbidden();
  const updated = ctx.messages.setPinned(messageId, pinned);
  ctx.hub.sendToUsers(audienceOf(ctx, conversation), {
    t: "message:update",
    d: { message: updated },
  });
  return updated;
}
