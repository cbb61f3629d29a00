import { describe, expect, it } from "vitest";
import type { z } from "zod";
import {
  Access,
  Bootstrap,
  DmChannel,
  GifItem,
  Member,
  Message,
  Profile,
  Role,
  Server,
  User,
  VoiceState,
} from "./records.ts";
import {
  CreateChannelRequest,
  MessageHistoryQuery,
  PlaceChannelRequest,
  RoleInput,
  UpdateProfileRequest,
} from "./requests.ts";

const user = { id: "u1", name: "Ana" };
const message = { id: "m1", channelId: "c1", authorId: "u1", authorName: "Ana", content: "oi", createdAt: 1 };
const server = {
  id: "s1",
  name: "Casa",
  ownerId: "u1",
  inviteCode: "abc",
  categories: [],
  textChannels: [{ id: "t1", serverId: "s1", name: "geral", position: 0, categoryId: null }],
  voiceRooms: [],
  members: [{ ...user }],
};

describe("record schemas", () => {
  it.each<[string, z.ZodType, unknown, unknown]>([
    ["a member without roles or mute flag", Member, user, { ...user, roleIds: [], voiceMuted: false }],
    [
      "a server without roles or capture flag",
      Server,
      server,
      {
        ...server,
        captureProtected: false,
        roles: [],
        members: [{ ...user, roleIds: [], voiceMuted: false }],
      },
    ],
    [
      "a bootstrap without dms or friends",
      Bootstrap,
      { user, servers: [] },
      { user, servers: [], dms: [], friends: { friends: [], incoming: [], outgoing: [] } },
    ],
    [
      "a profile without decoration, badges or card frame",
      Profile,
      { user, banner: null, bio: null },
      { user, banner: null, bio: null, decoration: null, badges: [], cardFrame: null },
    ],
    [
      "access without its optional flags",
      Access,
      { user, admin: false },
      { user, admin: false, perms: [], nativeShare: false, game: false },
    ],
    [
      "a gif without title",
      GifItem,
      { id: "g", url: "https://x.test/a.gif", preview: "https://x.test/p.gif", width: 10, height: 5 },
      {
        id: "g",
        url: "https://x.test/a.gif",
        preview: "https://x.test/p.gif",
        width: 10,
        height: 5,
        title: "",
      },
    ],
  ])("fills the defaults of %s", (_name, schema, input, expected) => {
    expect(schema.parse(input)).toEqual(expected);
  });

  it("drops keys it does not name, also in nested records", () => {
    const parsed = Server.parse({
      ...server,
      secret: "x",
      members: [{ ...user, email: "a@b.c" }],
      textChannels: [{ ...server.textChannels[0], topic: "t" }],
    });
    expect(parsed).not.toHaveProperty("secret");
    expect(parsed.members[0]).not.toHaveProperty("email");
    expect(parsed.textChannels[0]).not.toHaveProperty("topic");
    // The client's own fields are never taken from the wire.
    expect(Message.parse({ ...message, pending: true, clientKey: "k" })).toEqual(message);
  });

  it.each<[string, z.ZodType, unknown]>([
    ["a server without members", Server, { ...server, members: undefined }],
    ["a message whose createdAt is 1.5", Message, { ...message, createdAt: 1.5 }],
    ["a message whose createdAt is infinite", Message, { ...message, createdAt: Infinity }],
    [
      "a role with fractional permissions",
      Role,
      { id: "r", serverId: "s", name: "x", color: null, position: 0, hoist: false, permissions: 1.5 },
    ],
    [
      "a role without its colour key",
      Role,
      { id: "r", serverId: "s", name: "x", position: 0, hoist: false, permissions: 0 },
    ],
    ["a dm without lastMessage", DmChannel, { id: "d", other: user, unread: 0, updatedAt: 0 }],
    [
      "a voice state without roomId",
      VoiceState,
      { userId: "u", muted: false, deafened: false, sharing: false },
    ],
    [
      "a gif of width 0",
      GifItem,
      { id: "g", url: "https://x.test/a", preview: "https://x.test/b", width: 0, height: 1 },
    ],
    [
      "a gif with a relative url",
      GifItem,
      { id: "g", url: "/a.gif", preview: "https://x.test/b", width: 1, height: 1 },
    ],
    ["a user with a numeric id", User, { id: 1, name: "Ana" }],
  ])("refuses %s", (_name, schema, input) => {
    expect(schema.safeParse(input).success).toBe(false);
  });

  it("tells optional keys, null and missing keys apart", () => {
    expect(User.parse({ ...user, username: null, image: null })).toEqual({
      ...user,
      username: null,
      image: null,
    });
    expect(Message.parse({ ...message, editedAt: null, replyTo: null }).replyTo).toBeNull();
    expect(
      DmChannel.parse({ id: "d", other: user, lastMessage: null, unread: 2, updatedAt: 3 }).lastMessage,
    ).toBeNull();
    expect(
      VoiceState.parse({ userId: "u", roomId: null, muted: true, deafened: false, sharing: false }).roomId,
    ).toBeNull();
  });
});

describe("request schemas", () => {
  it.each<[string, z.ZodType, unknown, boolean]>([
    [
      "a channel name of 40 after trimming",
      CreateChannelRequest,
      { kind: "text", name: ` ${"a".repeat(40)} ` },
      true,
    ],
    ["a channel name of 41", CreateChannelRequest, { kind: "text", name: "a".repeat(41) }, false],
    ["a blank channel name", CreateChannelRequest, { kind: "voice", name: "   " }, false],
    ["a channel of an unknown kind", CreateChannelRequest, { kind: "video", name: "x" }, false],
    ["a place index of 1000", PlaceChannelRequest, { kind: "text", categoryId: null, index: 1000 }, true],
    ["a place index of 1001", PlaceChannelRequest, { kind: "text", categoryId: null, index: 1001 }, false],
    ["a fractional place index", PlaceChannelRequest, { kind: "text", categoryId: null, index: 1.5 }, false],
    ["a role colour in upper case", RoleInput, { name: "Mod", color: "#A0b1C2" }, true],
    ["a role colour of three digits", RoleInput, { name: "Mod", color: "#abc" }, false],
    ["role permissions of 64", RoleInput, { name: "Mod", permissions: 64 }, false],
    ["a bio of 190 after trimming", UpdateProfileRequest, { bio: ` ${"b".repeat(190)} ` }, true],
    ["a bio of 191", UpdateProfileRequest, { bio: "b".repeat(191) }, false],
  ])("%s", (_name, schema, input, ok) => {
    expect(schema.safeParse(input).success).toBe(ok);
  });

  it("reads the history limit from query text, 50 when missing", () => {
    expect(MessageHistoryQuery.parse({})).toEqual({ limit: 50 });
    expect(MessageHistoryQuery.parse({ limit: "100", before: "m1" })).toEqual({ limit: 100, before: "m1" });
    for (const limit of ["0", "101", "2.5", "abc", ""]) {
      expect(MessageHistoryQuery.safeParse({ limit }).success, limit).toBe(false);
    }
  });

  it("hands the trimmed name on", () => {
    expect(CreateChannelRequest.parse({ kind: "text", name: "  geral " }).name).toBe("geral");
  });
});
