import { hasPermission, Permission, roleContextOf } from "./schemas.ts";
import type { Context } from "./context.ts";

/** A place messages are written to: a server's text channel or a direct conversation. */
export type Conversation =
  | { kind: "channel"; channelId: string; serverId: string }
  | { kind: "dm"; channelId: string; participants: [string, string] };

/** The conversation when it exists and the user may read and write it; undefined otherwise. */
export function conversationFor(ctx: Context, channelId: string, userId: string): Conversation | undefined {
  const serverId = ctx.servers.serverOfTextChannel(channelId);
  if (serverId !== undefined) {
    return ctx.servers.isMember(serverId, userId) ? { kind: "channel", channelId, serverId } : undefined;
  }
  const participants = ctx.dms.participants(channelId);
  if (participants?.includes(userId)) return { kind: "dm", channelId, participants };
  return undefined;
}

export function audienceOf(ctx: Context, conversation: Conversation): string[] {
  return conversation.kind === "channel"
    ? ctx.servers.memberIds(conversation.serverId)
    : conversation.participants;
}

/** Deleting others' messages and pinning in a server channel need the moderation permission. */
export function mayModerate(ctx: Context, serverId: string, userId: string): boolean {
  const server = ctx.servers.record(serverId);
  return server !== undefined && hasPermission(roleContextOf(server, userId), Permission.MODERATE);
}
