import { GLOBAL_CHAT_ID, hasPermission, Permission, roleContextOf } from "./schemas.ts";
import type { Dms } from "./store/dms.ts";
import type { GlobalChat } from "./store/global-chat.ts";
import type { Servers } from "./store/servers.ts";

export interface ConversationPorts {
  servers: Servers;
  dms: Dms;
  globalChat: GlobalChat;
}

/** A place messages are written to: a server's text channel, a direct conversation or the global chat. */
export type Conversation =
  | { kind: "channel"; channelId: string; serverId: string }
  | { kind: "dm"; channelId: string; participants: [string, string] }
  | { kind: "global"; channelId: typeof GLOBAL_CHAT_ID };

/** The conversation when it exists and the user may read and write it; undefined otherwise. */
export function conversationFor(
  ctx: ConversationPorts,
  channelId: string,
  userId: string,
): Conversation | undefined {
  if (channelId === GLOBAL_CHAT_ID) {
    return ctx.globalChat.hasJoined(userId) ? { kind: "global", channelId: GLOBAL_CHAT_ID } : undefined;
  }
  const serverId = ctx.servers.serverOfTextChannel(channelId);
  if (serverId !== undefined) {
    return ctx.servers.isMember(serverId, userId) ? { kind: "channel", channelId, serverId } : undefined;
  }
  const participants = ctx.dms.participants(channelId);
  if (participants?.includes(userId)) return { kind: "dm", channelId, participants };
  return undefined;
}

export function audienceOf(ctx: ConversationPorts, conversation: Conversation): string[] {
  switch (conversation.kind) {
    case "channel":
      return ctx.servers.memberIds(conversation.serverId);
    case "dm":
      return conversation.participants;
    case "global":
      return ctx.globalChat.memberIds();
  }
}

/** Deleting others' messages and pinning in a server channel need the moderation permission. */
export function mayModerate(ctx: ConversationPorts, serverId: string, userId: string): boolean {
  const server = ctx.servers.record(serverId);
  return server !== undefined && hasPermission(roleContextOf(server, userId), Permission.MODERATE);
}
