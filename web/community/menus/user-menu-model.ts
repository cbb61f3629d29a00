// Which entries the menu on a person holds, from the user's standing and the target's.
import {
  Permission,
  assignableRoles,
  hasPermission,
  outranks,
  roleContextOf,
} from "../../core/permissions.ts";
import { BOT_USER_ID, type Member, type Role, type Server, type VoiceRoom } from "../../core/records.ts";

export interface UserMenuInput {
  myId: string | null;
  targetId: string;
  server: Server | null;
  participantsOf(roomId: string): readonly { id: string; sharing: boolean }[];
  connectedRoomId: string | null;
}

export interface UserMenuModel {
  bot: boolean;
  self: boolean;
  member: Member | null;
  /** The first room of the server, in order, the target sits in. */
  room: VoiceRoom | null;
  mayModerateVoice: boolean;
  /** Rooms the target may be moved to; empty when the user may not move them. */
  moveTargets: VoiceRoom[];
  mayKickBan: boolean;
  assignable: Role[];
  streamVolume: boolean;
}

export function userMenuModel({
  myId,
  targetId,
  server,
  participantsOf,
  connectedRoomId,
}: UserMenuInput): UserMenuModel {
  const self = targetId === myId;
  const member = server?.members.find((m) => m.id === targetId) ?? null;
  const mine = server && myId ? roleContextOf(server, myId) : null;
  const theirs = server ? roleContextOf(server, targetId) : null;
  const above = !self && outranks(mine, theirs);
  const room = server?.voiceRooms.find((r) => participantsOf(r.id).some((p) => p.id === targetId)) ?? null;
  const withMember = !!server && !!member;
  const mayMove =
    withMember && !self && hasPermission(mine, Permission.MODERATE) && !!room && server.voiceRooms.length > 1;
  return {
    bot: targetId === BOT_USER_ID,
    self,
    member,
    room,
    mayModerateVoice: withMember && above && hasPermission(mine, Permission.MODERATE),
    moveTargets: mayMove ? server.voiceRooms.filter((r) => r.id !== room.id) : [],
    mayKickBan: withMember && above && hasPermission(mine, Permission.KICK_BAN),
    assignable: withMember ? assignableRoles(server, mine) : [],
    streamVolume:
      !self &&
      connectedRoomId !== null &&
      participantsOf(connectedRoomId).some((p) => p.id === targetId && p.sharing),
  };
}
