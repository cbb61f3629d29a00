// The service's endpoints, one thin function each. Answers named by a schema are checked with it; the rest are
// handed on as they arrive.
import type { z } from "zod";
import { apiFetch, takeAuthToken } from "./api-fetch.ts";
import { API_BASE } from "./config.ts";
import {
  Access,
  BanList,
  Bootstrap,
  DmChannel,
  FriendLists,
  MessagesPage,
  Profile,
  QuestList,
  RoomToken,
  Server,
  type ChannelKind,
  type GifConfig,
  type GifSearchResult,
  type InvitePreview,
  type Message,
  type UsernameAvailability,
} from "./records.ts";
import type {
  CreateChannelRequest,
  Direction,
  FriendRequest,
  ModerateRequest,
  PlaceChannelRequest,
  RoleInput,
  UpdateProfileRequest,
  UpdateQuestRequest,
  UpdateRoleRequest,
} from "./requests.ts";
import { tokenStore } from "./token-store.ts";

/** A path whose every inserted value is URI-component encoded, so an id can never change the path. */
function path(strings: TemplateStringsArray, ...values: string[]): string {
  return strings.reduce((out, part, i) => out + encodeURIComponent(values[i - 1]) + part);
}

const jsonBody = (method: string, body: unknown): RequestInit => ({ method, body: JSON.stringify(body) });
const emptyPost: RequestInit = { method: "POST", body: "{}" };

async function send(url: string, init: RequestInit): Promise<void> {
  await apiFetch(url, init);
}

async function read<S extends z.ZodType>(schema: S, url: string, init?: RequestInit): Promise<z.infer<S>> {
  const response = await apiFetch(url, init);
  return schema.parse(await response.json());
}

async function readRaw<T>(url: string, init?: RequestInit): Promise<T> {
  const response = await apiFetch(url, init);
  return (await response.json()) as T;
}

const upload = (file: Blob, type = file.type): RequestInit => ({
  method: "POST",
  body: file,
  headers: { "Content-Type": type },
});

export const api = {
  // Account and session.
  async signIn(email: string, password: string): Promise<void> {
    takeAuthToken(await apiFetch("/api/auth/sign-in/email", jsonBody("POST", { email, password })));
  },
  /** True when the answer signed the user in (it carried a token). */
  async signUp(name: string, email: string, password: string): Promise<boolean> {
    return takeAuthToken(
      await apiFetch("/api/auth/sign-up/email", jsonBody("POST", { name, email, password })),
    );
  },
  async signInGuest(name: string, code: string): Promise<void> {
    takeAuthToken(await apiFetch("/api/auth/sign-in/guest", jsonBody("POST", { name, code })));
  },
  /** The token goes whether or not the service heard of it. */
  async signOut(): Promise<void> {
    try {
      await send("/api/auth/sign-out", emptyPost);
    } finally {
      tokenStore.clear();
    }
  },
  async getSessionEmail(): Promise<string | null> {
    const answer = await readRaw<{ user?: { email?: unknown } } | null>("/api/auth/get-session");
    const email = answer?.user?.email;
    return typeof email === "string" ? email : null;
  },
  requestPasswordReset: (email: string) =>
    send("/api/auth/request-password-reset", jsonBody("POST", { email })),
  sendVerificationEmail: (email: string) =>
    send("/api/auth/send-verification-email", jsonBody("POST", { email })),
  changePassword: (currentPassword: string, newPassword: string) =>
    send(
      "/api/auth/change-password",
      jsonBody("POST", { currentPassword, newPassword, revokeOtherSessions: false }),
    ),

  // The signed-in user.
  getAccess: () => read(Access, "/me/access"),
  getBootstrap: () => read(Bootstrap, "/bootstrap"),
  async updateMe(change: { displayName: string } | { username: string }) {
    const user = await readRaw<{ name: string; username?: string | null }>("/me", jsonBody("PATCH", change));
    return { name: user.name, username: user.username ?? null };
  },
  usernameAvailable: (name: string) =>
    readRaw<UsernameAvailability>(`/username/available?u=${encodeURIComponent(name)}`),
  setServerOrder: (serverIds: string[]) => send("/me/server-order", jsonBody("PUT", { serverIds })),
  async uploadAvatar(image: Blob): Promise<string> {
    return (await readRaw<{ image: string }>("/me/avatar", upload(image))).image;
  },
  async uploadBanner(image: Blob): Promise<string> {
    return (await readRaw<{ banner: string }>("/me/banner", upload(image))).banner;
  },
  deleteBanner: () => send("/me/banner", { method: "DELETE" }),
  updateProfile: (change: UpdateProfileRequest) => readRaw<unknown>("/me/profile", jsonBody("PATCH", change)),
  getProfile: (userId: string) => read(Profile, path`/users/${userId}/profile`),
  async uploadChatBackground(image: Blob): Promise<string> {
    return (await readRaw<{ url: string }>("/me/chat-background", upload(image))).url;
  },
  setGlobalChatJoined: (join: boolean) => send("/me/global-chat", jsonBody("POST", { join })),
  setBlocked: (userId: string, blocked: boolean) =>
    send(path`/users/${userId}/block`, jsonBody("POST", { blocked })),
  async sendLogs(text: string): Promise<unknown> {
    const response = await apiFetch("/logs", {
      method: "POST",
      body: text,
      headers: { "Content-Type": "text/plain" },
    });
    return response.json().catch(() => ({}));
  },

  // Servers.
  createServer: (name: string) => read(Server, "/servers", jsonBody("POST", { name })),
  joinServer: (inviteCode: string) => read(Server, "/servers/join", jsonBody("POST", { inviteCode })),
  renameServer: (serverId: string, name: string) =>
    read(Server, path`/servers/${serverId}`, jsonBody("PATCH", { name })),
  setCaptureProtected: (serverId: string, captureProtected: boolean) =>
    read(Server, path`/servers/${serverId}`, jsonBody("PATCH", { captureProtected })),
  uploadServerIcon: (serverId: string, image: Blob) =>
    read(Server, path`/servers/${serverId}/icon`, upload(image)),
  regenerateInvite: (serverId: string) =>
    read(Server, path`/servers/${serverId}/invite/regenerate`, emptyPost),
  leaveServer: (serverId: string) => send(path`/servers/${serverId}/leave`, emptyPost),
  deleteServer: (serverId: string) => send(path`/servers/${serverId}`, { method: "DELETE" }),
  getBans: (serverId: string) => read(BanList, path`/servers/${serverId}/bans`),
  unban: (serverId: string, userId: string) =>
    send(path`/servers/${serverId}/bans/${userId}`, { method: "DELETE" }),
  moderate: (serverId: string, { targetId, action, roomId }: ModerateRequest) =>
    send(
      path`/servers/${serverId}/moderation`,
      jsonBody("POST", roomId == null ? { targetId, action } : { targetId, action, roomId }),
    ),
  getInvitePreview: (code: string) => readRaw<InvitePreview>(path`/invites/${code}/preview`),

  // Roles.
  createRole: (serverId: string, role: RoleInput) =>
    read(Server, path`/servers/${serverId}/roles`, jsonBody("POST", role)),
  updateRole: (roleId: string, change: UpdateRoleRequest) =>
    read(Server, path`/roles/${roleId}`, jsonBody("PATCH", change)),
  deleteRole: (roleId: string) => read(Server, path`/roles/${roleId}`, { method: "DELETE" }),
  moveRole: (roleId: string, direction: Direction) =>
    read(Server, path`/roles/${roleId}/move`, jsonBody("POST", { direction })),
  setMemberRoles: (serverId: string, userId: string, roleIds: string[]) =>
    read(Server, path`/servers/${serverId}/members/${userId}/roles`, jsonBody("PUT", { roleIds })),

  // Channels and categories.
  createCategory: (serverId: string, name: string) =>
    read(Server, path`/servers/${serverId}/categories`, jsonBody("POST", { name })),
  createChannel: (serverId: string, { kind, name, categoryId }: CreateChannelRequest) =>
    read(Server, path`/servers/${serverId}/channels`, jsonBody("POST", { kind, name, categoryId })),
  moveChannel: (channelId: string, kind: ChannelKind, direction: Direction) =>
    read(Server, path`/channels/${channelId}/move`, jsonBody("POST", { kind, direction })),
  setChannelCategory: (channelId: string, kind: ChannelKind, categoryId: string | null) =>
    read(Server, path`/channels/${channelId}/category`, jsonBody("PATCH", { kind, categoryId })),
  placeChannel: (channelId: string, { kind, categoryId, index }: PlaceChannelRequest) =>
    read(Server, path`/channels/${channelId}/place`, jsonBody("PATCH", { kind, categoryId, index })),
  placeCategory: (categoryId: string, index: number) =>
    read(Server, path`/categories/${categoryId}/place`, jsonBody("PATCH", { index })),
  renameChannel: (channelId: string, kind: ChannelKind, name: string) =>
    read(Server, path`/channels/${channelId}/name`, jsonBody("PATCH", { kind, name })),
  renameCategory: (categoryId: string, name: string) =>
    read(Server, path`/categories/${categoryId}/name`, jsonBody("PATCH", { name })),
  moveCategory: (categoryId: string, direction: Direction) =>
    read(Server, path`/categories/${categoryId}/move`, jsonBody("POST", { direction })),
  deleteChannel: (channelId: string, kind: ChannelKind) =>
    read(Server, `${path`/channels/${channelId}`}?kind=${encodeURIComponent(kind)}`, { method: "DELETE" }),
  deleteCategory: (categoryId: string) => read(Server, path`/categories/${categoryId}`, { method: "DELETE" }),

  // Messages.
  getMessages(channelId: string, { limit = 50, before }: { limit?: number; before?: string } = {}) {
    const query = new URLSearchParams({ limit: String(limit) });
    if (before !== undefined) query.set("before", before);
    return read(MessagesPage, `${path`/channels/${channelId}/messages`}?${query}`);
  },
  editMessage: (messageId: string, content: string) =>
    send(path`/messages/${messageId}`, jsonBody("PATCH", { content })),
  deleteMessage: (messageId: string) => send(path`/messages/${messageId}`, { method: "DELETE" }),
  setPinned: (messageId: string, pinned: boolean) =>
    send(path`/messages/${messageId}/pin`, jsonBody("PATCH", { pinned })),
  getPins: (channelId: string) => readRaw<{ messages: Message[] }>(path`/channels/${channelId}/pins`),
  async uploadAttachment(channelId: string, file: Blob, name?: string): Promise<string> {
    const init = upload(file, file.type || "application/octet-stream");
    if (name) (init.headers as Record<string, string>)["x-file-name"] = encodeURIComponent(name);
    return (await readRaw<{ url: string }>(path`/channels/${channelId}/attachments`, init)).url;
  },
  async unfurl(url: string): Promise<unknown> {
    return (await readRaw<{ data?: unknown }>(`/unfurl?url=${encodeURIComponent(url)}`)).data;
  },
  getGifConfig: () => readRaw<GifConfig>("/gifs/config"),
  searchGifs: (query: string, limit = 24) =>
    readRaw<GifSearchResult>(`/gifs/search?${new URLSearchParams({ q: query, limit: String(limit) })}`),

  // Direct messages and friends.
  openDm: (userId: string) => read(DmChannel, "/dms", jsonBody("POST", { userId })),
  requestFriend: (target: FriendRequest) => read(FriendLists, "/friends/request", jsonBody("POST", target)),
  acceptFriend: (linkId: string) => read(FriendLists, path`/friends/${linkId}/accept`, emptyPost),
  removeFriend: (linkId: string) => read(FriendLists, path`/friends/${linkId}`, { method: "DELETE" }),

  // Quests.
  getQuests: (serverId: string) => read(QuestList, path`/servers/${serverId}/quests`),
  addQuest: (serverId: string, title: string) =>
    read(QuestList, path`/servers/${serverId}/quests`, jsonBody("POST", { title })),
  updateQuest: (questId: string, change: UpdateQuestRequest) =>
    read(QuestList, path`/quests/${questId}`, jsonBody("PATCH", change)),
  deleteQuest: (questId: string) => read(QuestList, path`/quests/${questId}`, { method: "DELETE" }),
  clearDoneQuests: (serverId: string) =>
    read(QuestList, path`/servers/${serverId}/quests/done`, { method: "DELETE" }),

  // Voice rooms.
  getRoomToken: (roomId: string) => read(RoomToken, path`/rooms/${roomId}/token`, emptyPost),
  getScreenToken: (roomId: string) => readRaw<RoomToken>(path`/rooms/${roomId}/screen-token`, emptyPost),
};

/** A same-origin copy of an outside image, served by the service. */
export function mediaProxyUrl(url: string): string {
  return `${API_BASE}/media/proxy?u=${encodeURIComponent(url)}`;
}
