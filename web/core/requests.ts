// What the client sends to the service's API, with the limits the service enforces. Lengths are UTF-16 code units,
// counted after trimming where the text is trimmed.
import { z } from "zod";
import { ChannelKind, MESSAGE_MAX, ModerationAction } from "./records.ts";
import { text, trimmedText as trimmed } from "./text-length.ts";
const Direction = z.enum(["up", "down"]);
const placeIndex = z.int().min(0).max(1000);

export const CreateServerRequest = z.object({ name: trimmed(1, 60) });
export const JoinServerRequest = z.object({ inviteCode: trimmed(1, 32) });
export const CreateCategoryRequest = z.object({ name: trimmed(1, 40) });
export const CreateChannelRequest = z.object({
  kind: ChannelKind,
  name: trimmed(1, 40),
  categoryId: z.string().nullish(),
});
export const RenameCategoryRequest = z.object({ name: trimmed(1, 60) });
export const RenameChannelRequest = z.object({ kind: ChannelKind, name: trimmed(1, 60) });
export const MoveCategoryRequest = z.object({ direction: Direction });
export const MoveChannelRequest = z.object({ kind: ChannelKind, direction: Direction });
export const SetChannelCategoryRequest = z.object({ kind: ChannelKind, categoryId: z.string().nullable() });
export const PlaceChannelRequest = z.object({
  kind: ChannelKind,
  categoryId: z.string().nullable(),
  index: placeIndex,
});
export const PlaceCategoryRequest = z.object({ index: placeIndex });

/** The query of a message history page; the values arrive as query text. */
export const MessageHistoryQuery = z.object({
  before: z.string().optional(),
  limit: z.coerce.number<string | number>().pipe(z.int().min(1).max(100)).default(50),
});

export const PinRequest = z.object({ pinned: z.boolean() });

export const RoleInput = z.object({
  name: trimmed(1, 32),
  color: z
    .string()
    .regex(/^#[0-9a-fA-F]{6}$/)
    .nullish(),
  permissions: z.int().min(0).max(63).optional(),
  hoist: z.boolean().optional(),
});
export const UpdateRoleRequest = RoleInput.partial();
export const SetMemberRolesRequest = z.object({ roleIds: z.array(z.string()).max(50) });
export const UpdateServerRequest = z.object({
  name: trimmed(1, 60).optional(),
  captureProtected: z.boolean().optional(),
});
export const ModerateRequest = z.object({
  targetId: z.string(),
  action: ModerationAction,
  roomId: z.string().optional(),
});
export const ServerOrderRequest = z.object({ serverIds: z.array(z.string()).max(200) });
export const OpenDmRequest = z.object({ userId: z.string().min(1) });
export const AddQuestRequest = z.object({ title: trimmed(1, 120) });
export const UpdateQuestRequest = z.object({
  title: trimmed(1, 120).optional(),
  done: z.boolean().optional(),
});
export const FriendRequest = z.object({
  name: trimmed(1, 32).optional(),
  userId: z.string().min(1).optional(),
});
export const EditMessageRequest = z.object({ content: trimmed(1, MESSAGE_MAX) });
export const UpdateProfileRequest = z.object({
  bio: trimmed(0, 190).nullish(),
  decoration: text(0, 40).nullish(),
  cardFrame: text(0, 40).nullish(),
});
export const GlobalChatRequest = z.object({ join: z.boolean() });
export const BlockRequest = z.object({ blocked: z.boolean() });

// Staff requests that no client operation sends; the service checks them with these.
export const UserBanFlag = z.object({ banned: z.boolean() });
export const BadgeGrant = z.object({ badges: z.array(text(0, 40)).max(20) });

// What callers hand to the API functions: the input side, before the service trims or fills anything.
export type CreateChannelRequest = z.input<typeof CreateChannelRequest>;
export type PlaceChannelRequest = z.input<typeof PlaceChannelRequest>;
export type RoleInput = z.input<typeof RoleInput>;
export type UpdateRoleRequest = z.input<typeof UpdateRoleRequest>;
export type ModerateRequest = z.input<typeof ModerateRequest>;
export type UpdateQuestRequest = z.input<typeof UpdateQuestRequest>;
export type FriendRequest = z.input<typeof FriendRequest>;
export type UpdateProfileRequest = z.input<typeof UpdateProfileRequest>;
export type Direction = z.infer<typeof Direction>;
