// Values computed from the session state: counters, names, rooms, presence and friendship.
import { canActOn, hasPermission, roleContextOf, type RoleContext } from "../permissions.ts";
import {
  BOT_USER_ID,
  BOT_USER_NAME,
  BOT_USER_IMAGE,
  type PresenceStatus,
  type Quest,
  type Server,
  type VoiceRoom,
} from "../records.ts";
import { viewedChannelIdOf, type ChatMessage, type SessionState } from "./state.ts";

export type FriendState =
  { kind: "self" } | { kind: "friend" | "incoming" | "outgoing"; linkId: string } | { kind: "none" };

export interface RoomRef {
  server: Server | null;
  room: VoiceRoom;
}

/** A person in a voice room as the session lists them. */
export interface Participant {
  id: string;
  name: string;
  image: string | null;
  /** Muted or deafened. */
  muted: boolean;
  deafened: boolean;
  sharing: boolean;
  isSelf: boolean;
}

type Directory = Map<string, { name: string; image: string | null }>;

/** Names and pictures: conversation partners, then friends, then members, then the user, then the bot. */
function directoryOf(s: Pick<SessionState, "dms" | "friends" | "serverList" | "user">): Directory {
  const directory: Directory = new Map();
  const put = (u: { id: string; name: string; image?: string | null }) =>
    directory.set(u.id, { name: u.name, image: u.image ?? null });
  for (const dm of s.dms) put(dm.other);
  for (const link of s.friends.friends) put(link.user);
  for (const server of s.serverList) for (const member of server.members) put(member);
  if (s.user) put(s.user);
  put({ id: BOT_USER_ID, name: BOT_USER_NAME, image: BOT_USER_IMAGE });
  return directory;
}

export function participantsIn(
  s: Pick<SessionState, "dms" | "friends" | "serverList" | "user" | "voiceStates">,
  roomId: string,
): Participant[] {
  const directory = directoryOf(s);
  return Object.values(s.voiceStates)
    .filter((v) => v.roomId === roomId)
    .map((v) => {
      const known = directory.get(v.userId);
      return {
        id: v.userId,
        name: known?.name ?? "Desconhecido",
        image: known?.image ?? null,
        muted: v.muted || v.deafened,
        deafened: v.deafened,
        sharing: v.sharing,
        isSelf: v.userId === s.user?.id,
      };
    })
    .sort((a, b) => a.name.localeCompare(b.name, "pt-BR"));
}

export interface SessionDerived {
  participantsOf(roomId: string): Participant[];
  myViewers: string[];
  viewedChannelId: string | null;
  isAdmin: boolean;
  unreadInServer(serverId: string): number;
  mentionsInServer(serverId: string): number;
  mentionTotal: number;
  dmUnreadTotal: number;
  displayNameOf(userId: string): string | null;
  getServer(serverId: string): Server | null;
  getRoom(roomId: string): RoomRef | null;
  statusOf(userId: string): PresenceStatus;
  isOnline(userId: string): boolean;
  gameOf(userId: string): string | null;
  isBlocked(userId: string): boolean;
  getMessages(channelId: string): ChatMessage[];
  friendStateOf(userId: string): FriendState;
  questsOf(serverId: string): Quest[];
  roleCtxIn(serverId: string): RoleContext | null;
  canIn(serverId: string, permission: number): boolean;
  canActOnIn(serverId: string, targetId: string): boolean;
}

const noMessages: ChatMessage[] = [];
const noQuests: Quest[] = [];

const sumOver = (counts: Record<string, number>, server: Server) =>
  server.textChannels.reduce((sum, c) => sum + (counts[c.id] ?? 0), 0);

/**
 * A person's picture as the session knows it now: their own record, a server's member list (which the service
 * sends again when someone changes their photo), a friend link, then a conversation's partner. Undefined when the
 * session does not know the person, so a record that carries its own copy keeps it.
 */
export function pictureIn(
  s: Pick<SessionState, "user" | "serverList" | "friends" | "dms">,
  userId: string,
): string | null | undefined {
  if (s.user?.id === userId) return s.user.image ?? null;
  for (const server of s.serverList) {
    const member = server.members.find((m) => m.id === userId);
    if (member) return member.image ?? null;
  }
  const link = s.friends.friends.find((l) => l.user.id === userId);
  if (link) return link.user.image ?? null;
  const dm = s.dms.find((d) => d.other.id === userId);
  return dm ? (dm.other.image ?? null) : undefined;
}

/** The user's own name, else the first member with that id, else the conversation partner's; the bot is itself. */
export function displayNameIn(
  s: Pick<SessionState, "user" | "serverList" | "dms">,
  userId: string,
): string | null {
  if (userId === BOT_USER_ID) return BOT_USER_NAME;
  if (s.user?.id === userId) return s.user.name;
  for (const server of s.serverList) {
    const member = server.members.find((m) => m.id === userId);
    if (member) return member.name;
  }
  return s.dms.find((d) => d.other.id === userId)?.other.name ?? null;
}

/** The user shows as their own status (invisible as offline); anyone else as the gateway last said. */
export function statusIn(
  s: Pick<SessionState, "user" | "myStatus" | "presence">,
  userId: string,
): PresenceStatus {
  if (userId !== s.user?.id) return s.presence[userId] ?? "offline";
  return s.myStatus === "invisible" ? "offline" : s.myStatus;
}

export const mentionTotalIn = (s: Pick<SessionState, "serverList" | "channelMentions">): number =>
  s.serverList.reduce((sum, server) => sum + sumOver(s.channelMentions, server), 0);

export const dmUnreadTotalIn = (s: Pick<SessionState, "dms" | "friends">): number =>
  s.dms.reduce((sum, d) => sum + d.unread, 0) + s.friends.incoming.length;

export function deriveSession(s: SessionState): SessionDerived {
  const getServer = (serverId: string) => s.serverList.find((x) => x.id === serverId) ?? null;
  const displayNameOf = (userId: string) => displayNameIn(s, userId);
  const statusOf = (userId: string): PresenceStatus => statusIn(s, userId);
  return {
    participantsOf: (roomId) => participantsIn(s, roomId),
    myViewers: Object.values(s.viewers),
    viewedChannelId: viewedChannelIdOf(s),
    isAdmin: s.access?.admin ?? false,
    unreadInServer: (id) => {
      const server = getServer(id);
      return server ? sumOver(s.channelUnread, server) : 0;
    },
    mentionsInServer: (id) => {
      const server = getServer(id);
      return server ? sumOver(s.channelMentions, server) : 0;
    },
    mentionTotal: mentionTotalIn(s),
    dmUnreadTotal: dmUnreadTotalIn(s),
    displayNameOf,
    getServer,
    getRoom: (roomId) => {
      for (const server of s.serverList) {
        const room = server.voiceRooms.find((r) => r.id === roomId);
        if (room) return { server, room };
      }
      const dm = s.dms.find((d) => d.id === roomId);
      if (!dm) return null;
      const room = {
        id: dm.id,
        serverId: "",
        name: `Chamada com ${dm.other.name}`,
        position: 0,
        categoryId: null,
      };
      return { server: null, room };
    },
    statusOf,
    isOnline: (userId) => userId === s.user?.id || statusOf(userId) !== "offline",
    gameOf: (userId) => s.games[userId] ?? null,
    isBlocked: (userId) => s.blocks.has(userId),
    getMessages: (channelId) => s.messages[channelId] ?? noMessages,
    friendStateOf: (userId) => {
      if (userId === s.user?.id) return { kind: "self" };
      for (const kind of ["friends", "incoming", "outgoing"] as const) {
        const link = s.friends[kind].find((l) => l.user.id === userId);
        if (link) return { kind: kind === "friends" ? "friend" : kind, linkId: link.id };
      }
      return { kind: "none" };
    },
    questsOf: (serverId) => s.quests[serverId] ?? noQuests,
    roleCtxIn: (serverId) => {
      const server = getServer(serverId);
      return server && s.user ? roleContextOf(server, s.user.id) : null;
    },
    canIn: (serverId, permission) => {
      const server = getServer(serverId);
      return !!server && !!s.user && hasPermission(roleContextOf(server, s.user.id), permission);
    },
    canActOnIn: (serverId, targetId) => {
      const server = getServer(serverId);
      return !!server && !!s.user && canActOn(server, s.user.id, targetId);
    },
  };
}
