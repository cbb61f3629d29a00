import type { Dms } from "../store/dms.ts";
import type { Servers } from "../store/servers.ts";

export interface VoiceRoomsPorts {
  servers: Servers;
  dms: Dms;
}

/** A voice room: a server's, or the call of a direct conversation (whose id is the room's). */
export type Room =
  | { kind: "server"; roomId: string; serverId: string }
  | { kind: "dm"; roomId: string; participants: [string, string] };

/** The room when it exists and the user may be in it. */
export function roomFor(ctx: VoiceRoomsPorts, roomId: string, userId: string): Room | undefined {
  const serverId = ctx.servers.serverOfVoiceRoom(roomId);
  if (serverId !== undefined) {
    return ctx.servers.isMember(serverId, userId) ? { kind: "server", roomId, serverId } : undefined;
  }
  const participants = ctx.dms.participants(roomId);
  return participants?.includes(userId) ? { kind: "dm", roomId, participants } : undefined;
}

/** Whether the room is one of the service's, whoever may be in it. */
export function roomExists(ctx: VoiceRoomsPorts, roomId: string): boolean {
  return ctx.servers.serverOfVoiceRoom(roomId) !== undefined || ctx.dms.participants(roomId) !== undefined;
}

/** Who sees who is in the room. */
export function roomAudience(ctx: VoiceRoomsPorts, room: Room): string[] {
  return room.kind === "server" ? ctx.servers.memberIds(room.serverId) : room.participants;
}

export function canSeeRoom(ctx: VoiceRoomsPorts, room: Room, userId: string): boolean {
  return room.kind === "server"
    ? ctx.servers.isMember(room.serverId, userId)
    : room.participants.includes(userId);
}
