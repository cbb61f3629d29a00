import { describe, expect, it } from "vitest";
import {
  ALL_PERMISSIONS,
  Permission,
  assignableRoles,
  canActOn,
  grantablePermissions,
  mayGrant,
  roleEditable,
  hasPermission,
  hoistedRoleOf,
  memberColor,
  outranks,
  permissionOptions,
  roleContextOf,
  type RoleContext,
} from "./permissions.ts";
import { BOT_USER_ID, Server, type Role } from "./records.ts";

const role = (id: string, position: number, permissions = 0, extra: Partial<Role> = {}): Role => ({
  id,
  serverId: "s",
  name: id,
  color: null,
  position,
  hoist: false,
  permissions,
  ...extra,
});

const member = (id: string, roleIds: string[]) => ({ id, name: id, roleIds });

const server = Server.parse({
  id: "s",
  name: "Casa",
  ownerId: "owner",
  inviteCode: "x",
  categories: [],
  textChannels: [],
  voiceRooms: [],
  roles: [
    role("admin", 0, Permission.ADMIN, { color: "#ff0000" }),
    role("top", 1, Permission.MODERATE, { hoist: true }),
    role("mods", 2, Permission.MANAGE_ROLES, { color: "#00ff00", hoist: true }),
    role("three", 3),
    role("four", 4, Permission.ADMIN),
  ],
  members: [
    member("owner", []),
    member("admin", ["admin"]),
    member("both", ["three", "top"]),
    member("mod", ["mods", "ghost"]),
    member("rank1", ["top"]),
    member("plain", []),
    member("plain2", []),
    member(BOT_USER_ID, []),
  ],
});

const ctx = (id: string) => roleContextOf(server, id);

describe("role contexts", () => {
  it("gives the owner everything at rank -1 and a member the union of their roles at the best position", () => {
    expect(ctx("owner")).toEqual({ isOwner: true, perms: ALL_PERMISSIONS, rank: -1 });
    expect(ctx("both")).toEqual({ isOwner: false, perms: Permission.MODERATE, rank: 1 });
    expect(ctx("mod")).toEqual({ isOwner: false, perms: Permission.MANAGE_ROLES, rank: 2 }); // "ghost" adds nothing
    expect(ctx("plain")).toEqual({ isOwner: false, perms: 0, rank: Infinity });
    expect(ctx("stranger")).toBeNull();
  });

  it.each([
    ["admin", Permission.KICK_BAN, true],
    ["admin", Permission.MANAGE_SERVER, true],
    ["both", Permission.MODERATE, true],
    ["both", Permission.KICK_BAN, false],
    ["plain", Permission.MANAGE_CHANNELS, false],
    ["owner", Permission.ADMIN, true],
    ["stranger", Permission.MODERATE, false],
  ])("hasPermission(%s, %i) is %s", (id, bit, expected) => {
    expect(hasPermission(ctx(id), bit)).toBe(expected);
  });
});

describe("outranks", () => {
  const at = (rank: number): RoleContext => ({ isOwner: false, perms: 0, rank });
  const owner: RoleContext = { isOwner: true, perms: ALL_PERMISSIONS, rank: -1 };
  it.each<[string, RoleContext | null, RoleContext | null, boolean]>([
    ["rank 1 over rank 2", at(1), at(2), true],
    ["equal ranks", at(1), at(1), false],
    ["owner over anyone", owner, at(0), true],
    ["nobody over the owner", at(0), owner, false],
    ["not even the owner over the owner", owner, owner, false],
    ["two members without roles", at(Infinity), at(Infinity), false],
    ["any role over no role", at(40), at(Infinity), true],
    ["no actor", null, at(3), false],
    ["no target", at(0), null, false],
  ])("%s", (_name, actor, target, expected) => {
    expect(outranks(actor, target)).toBe(expected);
  });

  it("the member at positions 3 and 1 outranks rank 2 but not rank 1", () => {
    expect(outranks(ctx("both"), ctx("mod"))).toBe(true);
    expect(outranks(ctx("both"), ctx("rank1"))).toBe(false);
  });

  it("never lets anyone act on themself or the built-in bot", () => {
    expect(canActOn(server, "owner", "owner")).toBe(false);
    expect(canActOn(server, "owner", BOT_USER_ID)).toBe(false);
    expect(canActOn(server, "owner", "plain")).toBe(true);
    expect(canActOn(server, "plain", "plain2")).toBe(false);
  });
});

describe("role lists", () => {
  const ids = (roles: Role[]) => roles.map((r) => r.id);

  it("offers a MANAGE_ROLES member only lower roles and no ADMIN role", () => {
    expect(ids(assignableRoles(server, ctx("mod")))).toEqual(["three"]);
    expect(ids(assignableRoles(server, ctx("owner")))).toEqual(["admin", "top", "mods", "three", "four"]);
    expect(ids(assignableRoles(server, ctx("admin")))).toEqual(["top", "mods", "three", "four"]);
    expect(assignableRoles(server, ctx("both"))).toEqual([]);
    expect(assignableRoles(server, null)).toEqual([]);
  });

  it("lets a member give, make or change only roles whose permissions they hold themselves", () => {
    const manager: RoleContext = {
      isOwner: false,
      perms: Permission.MANAGE_ROLES | Permission.MODERATE,
      rank: 1,
    };
    const below = (id: string, permissions: number) => role(id, 5, permissions);
    const cases: [number, boolean][] = [
      [0, true],
      [Permission.MODERATE, true],
      [Permission.MANAGE_ROLES | Permission.MODERATE, true],
      [Permission.KICK_BAN, false],
      [Permission.MODERATE | Permission.MANAGE_SERVER, false],
      [Permission.ADMIN, false],
    ];
    for (const [permissions, allowed] of cases) {
      expect(mayGrant(manager, permissions), String(permissions)).toBe(allowed);
      expect(roleEditable(manager, below("r", permissions)), String(permissions)).toBe(allowed);
    }
    const withStronger = Server.parse({
      ...server,
      roles: [...server.roles, role("five", 5, Permission.KICK_BAN), role("six", 6, Permission.MODERATE)],
    });
    expect(ids(assignableRoles(withStronger, roleContextOf(withStronger, "mod")))).toEqual(["three"]);
    expect(ids(assignableRoles(withStronger, manager))).toEqual(["mods", "three", "six"]);
    // The owner and administrators hold every bit; nobody without a context holds any.
    expect(grantablePermissions(ctx("owner"))).toBe(ALL_PERMISSIONS);
    expect(grantablePermissions(ctx("admin"))).toBe(ALL_PERMISSIONS);
    expect(grantablePermissions(null)).toBe(0);
  });

  it("colours and groups a member by their highest role that has a colour or hoist", () => {
    const both = server.members.find((m) => m.id === "both")!;
    expect(memberColor(server, both)).toBeNull();
    expect(hoistedRoleOf(server, both)?.id).toBe("top");
    expect(memberColor(server, { roleIds: ["four", "mods", "admin"] })).toBe("#ff0000");
    expect(hoistedRoleOf(server, { roleIds: ["three"] })).toBeNull();
  });

  it("takes a role colour only in the #rrggbb form", () => {
    for (const color of ["red", "#fff", "#12345g", "#123456;background:url(x)", "url(x)"]) {
      const odd = { ...server, roles: [role("odd", 0, 0, { color })] };
      expect(memberColor(odd, { roleIds: ["odd"] })).toBeNull();
    }
    expect(
      memberColor({ ...server, roles: [role("ok", 0, 0, { color: "#A1b2C3" })] }, { roleIds: ["ok"] }),
    ).toBe("#A1b2C3");
  });

  it("lists the permission options in the editor's order", () => {
    expect(permissionOptions.map((o) => o.bit)).toEqual([32, 16, 2, 1, 4, 8]);
  });
});
