// The gateway's vocabulary: every frame {t, d} each side sends. Both sides are unions keyed on `t`, held in
// catalogues that other modules (the game) extend with frames of their own. Shared with the local service.
import { z } from "zod";
import {
  DmChannel,
  FriendLists,
  Member,
  Message,
  MESSAGE_MAX,
  MyStatus,
  PresenceStatus,
  Quest,
  Server,
  User,
  VoiceState,
  emptyFriendLists,
} from "./records.ts";
import { text, trimmedText } from "./text-length.ts";

/** Any frame as it travels, before its type is known. */
export interface Frame {
  t: string;
  d: unknown;
}

export type FrameSchema = z.ZodType<Frame>;

/** The schema of one frame type. */
export function frame<const T extends string, D extends z.ZodType>(t: T, d: D) {
  return z.object({ t: z.literal(t), d });
}

/** The listeners a module's own frames are handed to whole: the game's rooms and its parties. */
export type FrameFamily = "dravon" | "party";

/** A union of frame schemas keyed on `t`, open to more frame types. */
export class FrameCatalogue {
  private readonly byType = new Map<string, FrameSchema>();
  private readonly familyByType = new Map<string, FrameFamily>();

  constructor(schemas: readonly z.ZodObject<{ t: z.ZodLiteral<string>; d: z.ZodType }>[]) {
    this.add(...schemas);
  }

  add(...schemas: readonly z.ZodObject<{ t: z.ZodLiteral<string>; d: z.ZodType }>[]): void {
    for (const schema of schemas) {
      const t = schema.shape.t.value;
      if (this.byType.has(t)) throw new Error(`frame type ${t} is already in the catalogue`);
      this.byType.set(t, schema as FrameSchema);
    }
  }

  /** Adds frames that reach the listeners of a family whole instead of a handler of their own. */
  addFamily(
    family: FrameFamily,
    ...schemas: readonly z.ZodObject<{ t: z.ZodLiteral<string>; d: z.ZodType }>[]
  ): void {
    this.add(...schemas);
    for (const schema of schemas) this.familyByType.set(schema.shape.t.value, family);
  }

  has(t: string): boolean {
    return this.byType.has(t);
  }

  familyOf(t: string): FrameFamily | undefined {
    return this.familyByType.get(t);
  }

  get types(): string[] {
    return [...this.byType.keys()];
  }

  /** The frame with its payload checked and unknown keys dropped, or null when it is no frame of the catalogue. */
  parse(value: unknown): Frame | null {
    if (typeof value !== "object" || value === null) return null;
    const t = (value as { t?: unknown }).t;
    const schema = typeof t === "string" ? this.byType.get(t) : undefined;
    if (!schema) return null;
    const result = schema.safeParse(value);
    return result.success ? result.data : null;
  }
}

const emptyRecord = z.object({});

// Client to service.
export const clientFrameSchemas = [
  frame("hello", z.object({ token: z.string().min(1), deviceId: text(1, 64).optional() })),
  frame("ping", z.object({ t: z.number() })),
  frame(
    "message:send",
    z.object({
      channelId: z.string(),
      content: trimmedText(1, MESSAGE_MAX),
      nonce: text(1, 64),
      replyToId: z.string().optional(),
    }),
  ),
  frame("voice:join", z.object({ roomId: z.string() })),
  frame("voice:leave", emptyRecord),
  frame("voice:state", z.object({ muted: z.boolean(), deafened: z.boolean(), sharing: z.boolean() })),
  frame("stream:watch", z.object({ sharerId: z.string(), watching: z.boolean() })),
  frame("channel:read", z.object({ channelId: z.string() })),
  frame("presence:set", z.object({ status: MyStatus })),
  frame("game:set", z.object({ name: trimmedText(1, 60).nullable() })),
] as const;

export const ReadyPayload = z.object({
  user: User,
  servers: z.array(Server),
  presence: z.record(z.string(), PresenceStatus),
  games: z.record(z.string(), z.string()).default(() => ({})),
  blocks: z.array(z.string()).default(() => []),
  globalChat: z.boolean().default(false),
  voiceStates: z.array(VoiceState),
  dms: z.array(DmChannel).default(() => []),
  friends: FriendLists.default(emptyFriendLists),
  unread: z.record(z.string(), z.int()).default(() => ({})),
  mentions: z.record(z.string(), z.int()).default(() => ({})),
  musicAccess: z.boolean().default(false),
  heartbeatIntervalMs: z.int(),
});
export type ReadyPayload = z.infer<typeof ReadyPayload>;

// Service to client.
export const serverFrameSchemas = [
  frame("ready", ReadyPayload),
  frame("pong", z.object({ t: z.number() })),
  frame("message:new", z.object({ message: Message, nonce: z.string().optional() })),
  frame("message:update", z.object({ message: Message })),
  frame("message:delete", z.object({ channelId: z.string(), messageId: z.string() })),
  frame("presence:update", z.object({ userId: z.string(), status: PresenceStatus })),
  frame("game:update", z.object({ userId: z.string(), game: z.string().nullable() })),
  frame("voice:state", VoiceState),
  frame("server:created", z.object({ server: Server })),
  frame("server:updated", z.object({ server: Server })),
  frame("server:deleted", z.object({ serverId: z.string() })),
  frame("dm:channel", z.object({ channel: DmChannel })),
  frame("music:access", z.object({ allowed: z.boolean() })),
  frame("friends:update", FriendLists),
  frame("quests:update", z.object({ serverId: z.string(), quests: z.array(Quest) })),
  frame("server:member_joined", z.object({ serverId: z.string(), member: Member })),
  frame(
    "moderation",
    z.object({
      serverId: z.string(),
      action: z.enum(["move", "disconnect", "mute", "unmute", "kick"]),
      roomId: z.string().optional(),
      byName: z.string(),
    }),
  ),
  frame(
    "stream:viewer",
    z.object({ viewerId: z.string(), viewerName: z.string(), sharerId: z.string(), watching: z.boolean() }),
  ),
  frame("voice:takeover", z.object({ roomId: z.string() })),
  frame("error", z.object({ code: z.string(), message: z.string(), nonce: z.string().optional() })),
] as const;

export type ClientMessage = z.input<(typeof clientFrameSchemas)[number]>;
export type ServerMessage = z.infer<(typeof serverFrameSchemas)[number]>;
export type ServerMessageType = ServerMessage["t"];
export type ServerPayload<T extends ServerMessageType> = Extract<ServerMessage, { t: T }>["d"];

/**
 * Payloads of frame types that other modules add, by type. They extend these with declaration merging, next to the
 * schemas they add to the catalogues, so that their frames are typed like the core ones.
 */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- filled in by declaration merging
export interface ExtraClientPayloads {}
// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- filled in by declaration merging
export interface ExtraServerPayloads {}

/** The frames each family's listeners receive, filled in by declaration merging where the family's frames are. */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- filled in by declaration merging
export interface ExtraFamilyFrames {}

type FramesOf<P> = { [T in keyof P & string]: { t: T; d: P[T] } }[keyof P & string];
export type OutgoingFrame = ClientMessage | FramesOf<ExtraClientPayloads>;
export type IncomingFrame = ServerMessage | FramesOf<ExtraServerPayloads>;
export type FamilyFrame<F extends FrameFamily> = F extends keyof ExtraFamilyFrames
  ? ExtraFamilyFrames[F]
  : IncomingFrame;

/** Frames the client may send; the service checks what arrives with it. */
export const clientMessages = new FrameCatalogue(clientFrameSchemas);
/** Frames the service may send; the client drops whatever fails it. */
export const serverMessages = new FrameCatalogue(serverFrameSchemas);
