// The records the service sends, each with the schema that checks it on arrival. Shared with the local service,
// so nothing here may touch the DOM. Unknown keys are dropped (zod's default), so no unlisted field is ever held.
import { z } from "zod";

/** Milliseconds since the Unix epoch. */
const time = z.int();

export const MESSAGE_MAX = 2000;
export const BOT_USER_ID = "murvela-bot";
export const BOT_USER_NAME = "Murvela";
export const BOT_USER_IMAGE = "/logo.svg";
export const GLOBAL_CHAT_ID = "global-chat";

export const User = z.object({
  id: z.string(),
  name: z.string(),
  username: z.string().nullish(),
  image: z.string().nullish(),
});
export type User = z.infer<typeof User>;

export const Role = z.object({
  id: z.string(),
  serverId: z.string(),
  name: z.string(),
  color: z.string().nullable(),
  position: z.int(),
  hoist: z.boolean(),
  permissions: z.int(),
});
export type Role = z.infer<typeof Role>;

export const Member = User.extend({
  roleIds: z.array(z.string()).default(() => []),
  voiceMuted: z.boolean().default(false),
});
export type Member = z.infer<typeof Member>;

export const Category = z.object({
  id: z.string(),
  serverId: z.string(),
  name: z.string(),
  position: z.int(),
});
export type Category = z.infer<typeof Category>;

export const TextChannel = Category.extend({ categoryId: z.string().nullable() });
export type TextChannel = z.infer<typeof TextChannel>;

export const VoiceRoom = TextChannel;
export type VoiceRoom = z.infer<typeof VoiceRoom>;

export const Server = z.object({
  id: z.string(),
  name: z.string(),
  ownerId: z.string(),
  inviteCode: z.string(),
  image: z.string().nullish(),
  captureProtected: z.boolean().default(false),
  roles: z.array(Role).default(() => []),
  categories: z.array(Category),
  textChannels: z.array(TextChannel),
  voiceRooms: z.array(VoiceRoom),
  members: z.array(Member),
});
export type Server = z.infer<typeof Server>;

export const ChannelKind = z.enum(["text", "voice"]);
export type ChannelKind = z.infer<typeof ChannelKind>;

export const ReplyRef = z.object({
  id: z.string(),
  authorId: z.string(),
  authorName: z.string(),
  content: z.string(),
});
export type ReplyRef = z.infer<typeof ReplyRef>;

export const Message = z.object({
  id: z.string(),
  channelId: z.string(),
  authorId: z.string(),
  authorName: z.string(),
  authorImage: z.string().nullish(),
  content: z.string(),
  createdAt: time,
  editedAt: time.nullish(),
  pinnedAt: time.nullish(),
  replyTo: ReplyRef.nullish(),
});
/**
 * A message as the client holds it. `pending` marks the local copy of a send not yet echoed; `clientKey` is the send
 * nonce, kept on the echo so that a list keyed by it does not remount. Neither is ever received.
 */
export type Message = z.infer<typeof Message> & { pending?: boolean; clientKey?: string };

export const DmChannel = z.object({
  id: z.string(),
  other: User,
  lastMessage: Message.nullable(),
  unread: z.int(),
  updatedAt: time,
});
export type DmChannel = z.infer<typeof DmChannel>;

export const VoiceState = z.object({
  userId: z.string(),
  roomId: z.string().nullable(),
  muted: z.boolean(),
  deafened: z.boolean(),
  sharing: z.boolean(),
});
export type VoiceState = z.infer<typeof VoiceState>;

export const PresenceStatus = z.enum(["online", "dnd", "offline"]);
export type PresenceStatus = z.infer<typeof PresenceStatus>;

export const MyStatus = z.enum(["online", "dnd", "invisible"]);
export type MyStatus = z.infer<typeof MyStatus>;

export const Quest = z.object({
  id: z.string(),
  serverId: z.string(),
  title: z.string(),
  done: z.boolean(),
  doneBy: z.string().nullable(),
  createdBy: z.string(),
  createdAt: time,
});
export type Quest = z.infer<typeof Quest>;

export const FriendLink = z.object({ id: z.string(), user: User });
export type FriendLink = z.infer<typeof FriendLink>;

export const FriendLists = z.object({
  friends: z.array(FriendLink),
  incoming: z.array(FriendLink),
  outgoing: z.array(FriendLink),
});
export type FriendLists = z.infer<typeof FriendLists>;

export const emptyFriendLists = (): FriendLists => ({ friends: [], incoming: [], outgoing: [] });

export const Bootstrap = z.object({
  user: User,
  servers: z.array(Server),
  dms: z.array(DmChannel).default(() => []),
  friends: FriendLists.default(emptyFriendLists),
});
export type Bootstrap = z.infer<typeof Bootstrap>;

export const MessagesPage = z.object({ messages: z.array(Message), hasMore: z.boolean() });
export type MessagesPage = z.infer<typeof MessagesPage>;

export const RoomToken = z.object({ livekitUrl: z.string(), token: z.string() });
export type RoomToken = z.infer<typeof RoomToken>;

export const Ban = z.object({ user: User, createdAt: time });
export type Ban = z.infer<typeof Ban>;

export const BanList = z.object({ bans: z.array(Ban) });
export type BanList = z.infer<typeof BanList>;

export const ModerationAction = z.enum([
  "move",
  "disconnect",
  "mute",
  "unmute",
  "promote",
  "demote",
  "kick",
  "ban",
]);
export type ModerationAction = z.infer<typeof ModerationAction>;

export const QuestList = z.object({ quests: z.array(Quest) });
export type QuestList = z.infer<typeof QuestList>;

export const Profile = z.object({
  user: User,
  banner: z.string().nullable(),
  bio: z.string().nullable(),
  decoration: z.string().nullable().default(null),
  badges: z.array(z.string()).default(() => []),
  cardFrame: z.string().nullable().default(null),
});
export type Profile = z.infer<typeof Profile>;

export const Access = z.object({
  user: User,
  admin: z.boolean(),
  perms: z.array(z.string()).default(() => []),
  nativeShare: z.boolean().default(false),
  game: z.boolean().default(false),
});
export type Access = z.infer<typeof Access>;

export const InvitePreview = z.object({
  id: z.string(),
  name: z.string(),
  image: z.string().optional(),
  memberCount: z.int(),
});
export type InvitePreview = z.infer<typeof InvitePreview>;

export const GifProvider = z.enum(["klipy", "giphy", "tenor"]);
export type GifProvider = z.infer<typeof GifProvider>;

export const GifItem = z.object({
  id: z.string(),
  url: z.url(),
  preview: z.url(),
  width: z.int().positive(),
  height: z.int().positive(),
  title: z.string().default(""),
});
export type GifItem = z.infer<typeof GifItem>;

export const GifSearchResult = z.object({ gifs: z.array(GifItem), provider: GifProvider });
export type GifSearchResult = z.infer<typeof GifSearchResult>;

export const GifConfig = z.object({ enabled: z.boolean(), provider: GifProvider.nullable() });
export type GifConfig = z.infer<typeof GifConfig>;

export const UsernameAvailability = z.object({
  available: z.boolean(),
  reason: z.string().optional(),
  message: z.string().optional(),
});
export type UsernameAvailability = z.infer<typeof UsernameAvailability>;

/** The service's error answer; a body with `code` and `message` at the top level is read as well. */
export const ErrorBody = z.object({ error: z.object({ code: z.string(), message: z.string() }) });
export type ErrorBody = z.infer<typeof ErrorBody>;

// Answers of the service that no client operation reads; the service shapes them with these.
export const ServerMembers = z.object({ members: z.array(Member) });
export type ServerMembers = z.infer<typeof ServerMembers>;

export const AvatarAnswer = z.object({ image: z.string() });
export type AvatarAnswer = z.infer<typeof AvatarAnswer>;

export const FeedEntry = z.object({
  id: z.string(),
  type: z.string(),
  text: z.string(),
  userId: z.string().nullable(),
  createdAt: time,
});
export type FeedEntry = z.infer<typeof FeedEntry>;
