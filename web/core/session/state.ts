// The session's plain state: everything the views read, replaced as a whole on every change.
import type { GatewayStatus } from "../gateway-client.ts";
import {
  emptyFriendLists,
  type Access,
  type DmChannel,
  type FriendLists,
  type Message,
  type MyStatus,
  type PresenceStatus,
  type Quest,
  type Server,
  type User,
  type VoiceState,
} from "../records.ts";

/** A held message. `failed` carries the service's reason when it refused a send; the text stays for a retry. */
export type ChatMessage = Message & { failed?: string };

export type HomeTab = "dms" | "friends" | "game";

export interface ProfileTarget {
  userId: string;
  x: number;
  y: number;
}

export interface SessionState {
  user: User | null;
  authRestoring: boolean;
  access: Access | null;
  serverList: Server[];
  activeServerId: string | null;
  viewedChannels: Record<string, string>;
  messages: Record<string, ChatMessage[]>;
  presence: Record<string, PresenceStatus>;
  games: Record<string, string>;
  blocks: ReadonlySet<string>;
  globalChatJoined: boolean;
  myStatus: MyStatus;
  voiceStates: Record<string, VoiceState>;
  gatewayStatus: GatewayStatus;
  channelUnread: Record<string, number>;
  channelMentions: Record<string, number>;
  mutedChannels: ReadonlySet<string>;
  dms: DmChannel[];
  friends: FriendLists;
  quests: Record<string, Quest[]>;
  musicAccess: boolean;
  homeOpen: boolean;
  homeTab: HomeTab;
  activeDmId: string | null;
  closedDms: ReadonlyMap<string, number>;
  profileTarget: ProfileTarget | null;
  serverSettingsId: string | null;
  serverSettingsSection: string | null;
}

export function initialState(myStatus: MyStatus, closedDms: ReadonlyMap<string, number>): SessionState {
  return {
    user: null,
    authRestoring: true,
    access: null,
    serverList: [],
    activeServerId: null,
    viewedChannels: {},
    messages: {},
    presence: {},
    games: {},
    blocks: new Set(),
    globalChatJoined: false,
    myStatus,
    voiceStates: {},
    gatewayStatus: "offline",
    channelUnread: {},
    channelMentions: {},
    mutedChannels: new Set(),
    dms: [],
    friends: emptyFriendLists(),
    quests: {},
    musicAccess: false,
    homeOpen: false,
    homeTab: "dms",
    activeDmId: null,
    closedDms,
    profileTarget: null,
    serverSettingsId: null,
    serverSettingsSection: null,
  };
}

/** The record with one key dropped (a new object; the old one is left alone). */
export function without<V>(record: Record<string, V>, key: string): Record<string, V> {
  if (!(key in record)) return record;
  const copy = { ...record };
  delete copy[key];
  return copy;
}

export const firstTextChannelId = (server: Server): string | null => server.textChannels[0]?.id ?? null;

/** Servers that have no viewed channel yet get their first text channel. */
export function withViewedDefaults(
  viewed: Record<string, string>,
  servers: readonly Server[],
): Record<string, string> {
  let out = viewed;
  for (const server of servers) {
    const first = firstTextChannelId(server);
    if (viewed[server.id] === undefined && first) {
      if (out === viewed) out = { ...viewed };
      out[server.id] = first;
    }
  }
  return out;
}

/** Replaces the server with the same id, or appends it. */
export function putServer(servers: readonly Server[], server: Server): Server[] {
  const index = servers.findIndex((s) => s.id === server.id);
  if (index < 0) return [...servers, server];
  const copy = [...servers];
  copy[index] = server;
  return copy;
}

export const textServerOf = (servers: readonly Server[], channelId: string): Server | undefined =>
  servers.find((s) => s.textChannels.some((c) => c.id === channelId));

/** The viewed channel of the active server, or null. */
export function viewedChannelIdOf(state: SessionState): string | null {
  return state.activeServerId ? (state.viewedChannels[state.activeServerId] ?? null) : null;
}
