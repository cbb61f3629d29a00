import { describe, expect, it } from "vitest";
import { Permission, roleContextOf } from "../../core/permissions.ts";
import { BOT_USER_ID, type Role, type Server } from "../../core/records.ts";
import { ana, bia, server } from "../../core/session/session-fakes.ts";
import {
  deleteAllowed,
  mayModerate,
  moveGates,
  nextSelection,
  permissionState,
  readOnlyLine,
  roleEditable,
  roleSaveOf,
  serverSettingsSections,
  shownMembers,
  sortedRoles,
} from "./server-settings-model.ts";

const role = (id: string, position: number, permissions = 0): Role => ({
  id,
  serverId: "s1",
  name: id,
  color: null,
  position,
  hoist: false,
  permissions,
});

// Ana owns; Bia holds "mod" (position 1, kick/ban and roles); Caio holds "top" above her; Duda holds nothing.
const caio = { id: "u-caio", name: "Caio", username: "caio" };
const duda = { id: "u-duda", name: "duda", username: "duda" };
const roles = [
  role("top", 0, Permission.ADMIN),
  role("mod", 1, Permission.KICK_BAN | Permission.MANAGE_ROLES),
  role("low", 2),
];
const world: Server = server("s1", {
  roles,
  members: [
    { ...bia, image: null, roleIds: ["mod"], voiceMuted: false },
    { ...caio, image: null, roleIds: ["top"], voiceMuted: false },
    { ...duda, image: null, roleIds: [], voiceMuted: false },
    { ...ana, image: null, roleIds: [], voiceMuted: false },
    { id: BOT_USER_ID, name: "Murvela", username: "murvela", image: null, roleIds: [], voiceMuted: false },
  ],
});
const ctx = (userId: string) => roleContextOf(world, userId);

describe("server settings rules", () => {
  it.each([
    [ana.id, ["overview", "roles", "members", "bans", "delete"]],
    [bia.id, ["overview", "roles", "members", "bans", "leave"]],
    [duda.id, ["overview", "roles", "members", "leave"]],
  ])("shows %s the sections of their rank", (userId, ids) => {
    expect(serverSettingsSections(ctx(userId)).map((s) => s.id)).toEqual(ids);
  });

  it("edits only roles below the user's rank, every role for the owner, and gates moving up by the role above", () => {
    const sorted = sortedRoles(world);
    expect(sorted.map((r) => roleEditable(ctx(ana.id), r))).toEqual([true, true, true]);
    expect(sorted.map((r) => roleEditable(ctx(bia.id), r))).toEqual([false, false, true]);
    expect(sorted.map((r) => roleEditable(ctx(duda.id), r))).toEqual([false, false, false]);
    expect(moveGates(sorted, "low", ctx(bia.id))).toEqual({ canMoveUp: false, canMoveDown: false });
    expect(moveGates(sorted, "mod", ctx(ana.id))).toEqual({ canMoveUp: true, canMoveDown: true });
    expect(moveGates(sorted, "top", ctx(ana.id))).toEqual({ canMoveUp: false, canMoveDown: true });
  });

  it("keeps a role below that grants more than the user holds read-only, and says why", () => {
    const strong = role("strong", 5, Permission.MANAGE_SERVER);
    expect(roleEditable(ctx(bia.id), strong)).toBe(false);
    expect(readOnlyLine(ctx(bia.id), strong)).toBe(
      "Esse cargo tem permissões que você não tem — só leitura.",
    );
    expect(readOnlyLine(ctx(bia.id), roles[0]!)).toBe("Esse cargo está no seu nível ou acima — só leitura.");
    expect(readOnlyLine(ctx(bia.id), roles[2]!)).toBeNull();
    expect(readOnlyLine(ctx(ana.id), strong)).toBeNull();
  });

  it.each([
    // bit, draft permissions, editable, the bits the user may give -> implied, disabled, checked
    [Permission.KICK_BAN, Permission.ADMIN, true, 63, { implied: true, disabled: true, checked: true }],
    [Permission.ADMIN, Permission.ADMIN, true, 63, { implied: false, disabled: false, checked: true }],
    [Permission.ADMIN, 0, true, 31, { implied: false, disabled: true, checked: false }],
    [
      Permission.KICK_BAN,
      Permission.KICK_BAN,
      true,
      Permission.KICK_BAN | Permission.MANAGE_ROLES,
      { implied: false, disabled: false, checked: true },
    ],
    // A bit the user does not hold is offered to nobody who could give it.
    [
      Permission.MANAGE_SERVER,
      0,
      true,
      Permission.MANAGE_ROLES,
      { implied: false, disabled: true, checked: false },
    ],
    [Permission.KICK_BAN, 0, false, 63, { implied: false, disabled: true, checked: false }],
  ])(
    "permission %i over %i (editable %s, may give %i)",
    (bit, permissions, editable, grantable, expected) => {
      const draft = { name: "x", color: null, hoist: false, permissions };
      expect(permissionState(bit, draft, editable, grantable)).toEqual(expected);
    },
  );

  it("keeps the role's name when the field was emptied, and trims a typed one", () => {
    const low = role("low", 2);
    expect(roleSaveOf({ name: "  ", color: "#e0766f", hoist: true, permissions: 8 }, low)).toEqual({
      name: "low",
      color: "#e0766f",
      hoist: true,
      permissions: 8,
    });
    expect(roleSaveOf({ name: " vip ", color: null, hoist: false, permissions: 0 }, low).name).toBe("vip");
  });

  it.each([
    [["a", "b"], ["a", "b", "c"], "a", "c"],
    [["a", "b"], ["b"], "a", "b"],
    [["a", "b"], ["a", "b"], null, "a"],
    [[], ["n"], null, "n"],
    [["a"], [], "a", null],
  ])("selection after %j became %j (was %s)", (before, after, selected, expected) => {
    expect(
      nextSelection(
        before,
        after.map((id, i) => role(id, i)),
        selected,
      ),
    ).toBe(expected);
  });

  it("never offers kick or ban against oneself, the bot, or someone at or above", () => {
    const target = (id: string) => world.members.find((m) => m.id === id)!;
    expect(mayModerate(world, ctx(ana.id), ana.id, target(BOT_USER_ID))).toBe(false);
    expect(mayModerate(world, ctx(ana.id), ana.id, target(ana.id))).toBe(false);
    expect(mayModerate(world, ctx(ana.id), ana.id, target(caio.id))).toBe(true);
    expect(mayModerate(world, ctx(bia.id), bia.id, target(duda.id))).toBe(true);
    expect(mayModerate(world, ctx(bia.id), bia.id, target(caio.id))).toBe(false);
    expect(mayModerate(world, ctx(duda.id), duda.id, target(bia.id))).toBe(false);
  });

  it("lists the owner first, then by name, filtered by the trimmed query", () => {
    expect(shownMembers(world, "").map((m) => m.name)).toEqual(["Ana", "Bia", "Caio", "duda", "Murvela"]);
    expect(shownMembers(world, "  DU ").map((m) => m.name)).toEqual(["duda"]);
  });

  it.each([
    ["Servidor s1", "Servidor s1", true],
    ["  Servidor s1 ", "Servidor s1", true],
    ["servidor s1", "Servidor s1", false],
    ["", "Servidor s1", false],
  ])("delete gate: %j against %j", (typed, name, allowed) => {
    expect(deleteAllowed(typed, name)).toBe(allowed);
  });
});
