// The session's plain state: everything the views read. Each slice replaces its own record as a whole on every
// change, so views can subscribe to one slice, or to all, with useSyncExternalStore.
import type { GatewayStatus } from "../gateway-client.ts";
import type { KeybindAction, Keybinds } from "../keybind-types.ts";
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

/** Where the user is: what the main pane and the title bar both read to pick their case. */
export interface PlaceInputs {
  homeOpen: boolean;
  homeTab: HomeTab;
  activeDmId: string | null;
  dms: readonly DmChannel[];
  activeServerId: string | null;
  getServer(serverId: string): Server | null;
  viewedChannelId: string | null;
}

export interface ProfileTarget {
  userId: string;
  x: number;
  y: number;
}

// One record per slice: each slice owns its own, and the views see all of them side by side.

export interface AccountState {
  user: User | null;
  authRestoring: boolean;
  access: Access | null;
  musicAccess: boolean;
  gatewayStatus: GatewayStatus;
}

export interface ServersState {
  serverList: Server[];
}

export interface MessagesState {
  messages: Record<string, ChatMessage[]>;
  /** Per channel, a count that moves each time the gateway tells of a change its pinned messages may show. */
  pinChanges: Record<string, number>;
}

export interface ReadsState {
  channelUnread: Record<string, number>;
  channelMentions: Record<string, number>;
  mutedChannels: ReadonlySet<string>;
}

export interface PeopleState {
  presence: Record<string, PresenceStatus>;
  games: Record<string, string>;
  blocks: ReadonlySet<string>;
  myStatus: MyStatus;
  friends: FriendLists;
}

export interface ConversationsState {
  dms: DmChannel[];
  closedDms: ReadonlyMap<string, number>;
  globalChatJoined: boolean;
}

export interface QuestsState {
  quests: Record<string, Quest[]>;
}

export interface NavigationState {
  activeServerId: string | null;
  viewedChannels: Record<string, string>;
  homeOpen: boolean;
  homeTab: HomeTab;
  activeDmId: string | null;
  profileTarget: ProfileTarget | null;
  serverSettingsId: string | null;
  serverSettingsSection: string | null;
}

/** What ended a share the user did not stop: its capture, or the connection to the media server. */
export type ShareLostCause = "capture" | "connection";

export interface PendingWatch {
  roomId: string;
  sharerId: string;
}

export interface CallsState {
  voiceStates: Record<string, VoiceState>;
  connectedRoomId: string | null;
  joiningRoomId: string | null;
  /** The last join that failed, with what to tell the user; cleared when the next join starts. */
  joinFailure: { roomId: string; text: string } | null;
  selfMuted: boolean;
  selfDeafened: boolean;
  sharing: boolean;
  nativeSharing: boolean;
  cameraOn: boolean;
  speakingIds: ReadonlySet<string>;
  watchingIds: ReadonlySet<string>;
  /** Viewer id to name, of the user's own stream. */
  viewers: Record<string, string>;
  latencyMs: number;
  /** The call's media connection is lost and being got back. */
  mediaReconnecting: boolean;
  audioBlocked: boolean;
  shareLost: boolean;
  shareLostCause: ShareLostCause;
  pendingWatch: PendingWatch | null;
  noiseMode: string;
  micGate: unknown;
  micTesting: boolean;
  keybinds: Keybinds;
  bindWarnings: Partial<Record<KeybindAction, string>>;
}

export interface SliceStates {
  account: AccountState;
  servers: ServersState;
  messages: MessagesState;
  reads: ReadsState;
  people: PeopleState;
  conversations: ConversationsState;
  quests: QuestsState;
  navigation: NavigationState;
  calls: CallsState;
}

export type SliceName = keyof SliceStates;

export type SessionState = AccountState &
  ServersState &
  MessagesState &
  ReadsState &
  PeopleState &
  ConversationsState &
  QuestsState &
  NavigationState &
  CallsState;

/** What each slice holds before sign-in; the two arguments are this device's stored preferences. */
export function initialSlices(myStatus: MyStatus, closedDms: ReadonlyMap<string, number>): SliceStates {
  return {
    account: { user: null, authRestoring: true, access: null, musicAccess: false, gatewayStatus: "offline" },
    servers: { serverList: [] },
    messages: { messages: {}, pinChanges: {} },
    reads: { channelUnread: {}, channelMentions: {}, mutedChannels: new Set() },
    people: {
      presence: {},
      games: {},
      blocks: new Set(),
      myStatus,
      friends: emptyFriendLists(),
    },
    conversations: { dms: [], closedDms, globalChatJoined: false },
    quests: { quests: {} },
    navigation: {
      activeServerId: null,
      viewedChannels: {},
      homeOpen: false,
      homeTab: "dms",
      activeDmId: null,
      profileTarget: null,
      serverSettingsId: null,
      serverSettingsSection: null,
    },
    calls: initialCalls(),
  };
}

/** What of the calls belongs to the room the user is in, as it stands in no room: at the start and after a leave. */
export function outOfRoom(): Pick<
  CallsState,
  | "connectedRoomId"
  | "mediaReconnecting"
  | "sharing"
  | "nativeSharing"
  | "cameraOn"
  | "speakingIds"
  | "watchingIds"
  | "viewers"
> {
  return {
    connectedRoomId: null,
    mediaReconnecting: false,
    sharing: false,
    nativeSharing: false,
    cameraOn: false,
    speakingIds: new Set(),
    watchingIds: new Set(),
    viewers: {},
  };
}

/** The call state of a device in no room; the keybinds and microphone settings are the device's and come in. */
export function initialCalls(
  device: Pick<CallsState, "noiseMode" | "micGate" | "keybinds"> = {
    noiseMode: "browser",
    micGate: null,
    keybinds: {},
  },
): CallsState {
  return {
    ...outOfRoom(),
    voiceStates: {},
    joiningRoomId: null,
    joinFailure: null,
    selfMuted: false,
    selfDeafened: false,
    latencyMs: 0,
    audioBlocked: false,
    shareLost: false,
    shareLostCause: "capture",
    pendingWatch: null,
    micTesting: false,
    bindWarnings: {},
    ...device,
  };
}

export function initialState(myStatus: MyStatus, closedDms: ReadonlyMap<string, number>): SessionState {
  const slices = initialSlices(myStatus, closedDms);
  return Object.assign({}, ...Object.values(slices)) as SessionState;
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
export function viewedChannelIdOf(
  state: Pick<NavigationState, "activeServerId" | "viewedChannels">,
): string | null {
  return state.activeServerId ? (state.viewedChannels[state.activeServerId] ?? null) : null;
}
