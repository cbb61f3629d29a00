import { describe, expect, it } from "vitest";
import { Permission } from "../../core/permissions.ts";
import { BOT_USER_ID, type Member, type Server } from "../../core/records.ts";
import { server } from "../../core/session/session-fakes.ts";
import { userMenuModel } from "./user-menu-model.ts";

const member = (id: string, roleIds: string[] = []): Member => ({
  id,
  name: id,
  image: null,
  roleIds,
  voiceMuted: false,
});
const room = (id: string, position: number) => ({ id, serverId: "s", name: id, position, categoryId: null });

// The owner; mod and peer share a role with MODERATE, KICK_BAN and MANAGE_ROLES; low holds a lower role.
const s: Server = server("s", {
  ownerId: "owner",
  roles: [
    {
      id: "r-mod",
      serverId: "s",
      name: "Mod",
      color: null,
      position: 1,
      hoist: false,
      permissions: Permission.MODERATE | Permission.KICK_BAN | Permission.MANAGE_ROLES,
    },
    { id: "r-low", serverId: "s", name: "Low", color: null, position: 2, hoist: false, permissions: 0 },
  ],
  members: [
    member("owner"),
    member("mod", ["r-mod"]),
    member("peer", ["r-mod"]),
    member("low", ["r-low"]),
    member(BOT_USER_ID),
  ],
  voiceRooms: [room("v1", 0), room("v2", 1), room("v3", 2)],
});

const inRooms: Record<string, { id: string; sharing: boolean }[]> = {
  v2: [
    { id: "peer", sharing: false },
    { id: "low", sharing: true },
    { id: "owner", sharing: false },
  ],
};

const modelFor = (
  me: string,
  target: string,
  where: Server | null = s,
  connectedRoomId: string | null = null,
) =>
  userMenuModel({
    myId: me,
    targetId: target,
    server: where,
    participantsOf: (id) => inRooms[id] ?? [],
    connectedRoomId,
  });

const entries = (m: ReturnType<typeof modelFor>) => ({
  move: m.moveTargets.map((r) => r.id),
  voice: m.mayModerateVoice,
  kickBan: m.mayKickBan,
  roles: m.assignable.map((r) => r.id),
});

describe("the menu on a person", () => {
  it.each([
    // a moderator of equal rank may move but not moderate or kick
    [
      "mod on an equal",
      "mod",
      "peer",
      { move: ["v1", "v3"], voice: false, kickBan: false, roles: ["r-low"] },
    ],
    [
      "mod on someone below",
      "mod",
      "low",
      { move: ["v1", "v3"], voice: true, kickBan: true, roles: ["r-low"] },
    ],
    [
      "mod on the owner",
      "mod",
      "owner",
      { move: ["v1", "v3"], voice: false, kickBan: false, roles: ["r-low"] },
    ],
    [
      "the owner on a moderator",
      "owner",
      "mod",
      { move: [], voice: true, kickBan: true, roles: ["r-mod", "r-low"] },
    ],
    ["a member without rights", "low", "peer", { move: [], voice: false, kickBan: false, roles: [] }],
    ["oneself", "mod", "mod", { move: [], voice: false, kickBan: false, roles: ["r-low"] }],
  ] as const)("%s", (_, me, target, expected) => {
    expect(entries(modelFor(me, target))).toEqual(expected);
  });

  it("offers nothing of the server outside one, and marks the bot", () => {
    expect(entries(modelFor("owner", "low", null))).toEqual({
      move: [],
      voice: false,
      kickBan: false,
      roles: [],
    });
    const bot = modelFor("owner", BOT_USER_ID);
    expect(bot.bot).toBe(true);
  });

  it("offers no move with a single room", () => {
    const oneRoom = { ...s, voiceRooms: [room("v2", 0)] };
    expect(modelFor("owner", "low", oneRoom).moveTargets).toEqual([]);
  });

  it("shows the stream volume only for someone sharing in the room the user is in", () => {
    expect(modelFor("mod", "low", s, "v2").streamVolume).toBe(true);
    expect(modelFor("mod", "low", s, "v1").streamVolume).toBe(false);
    expect(modelFor("mod", "peer", s, "v2").streamVolume).toBe(false);
    expect(modelFor("low", "low", s, "v2").streamVolume).toBe(false);
  });
});
