import { describe, expect, it } from "vitest";
import type { Member, Role } from "../../core/records.ts";
import { server } from "../../core/session/session-fakes.ts";
import { groupMembers } from "./group-members.ts";

const role = (id: string, position: number, hoist: boolean): Role => ({
  id,
  serverId: "s",
  name: id.toUpperCase(),
  color: hoist ? "#c6d370" : null,
  position,
  hoist,
  permissions: 0,
});
const member = (id: string, name: string, roleIds: string[] = []): Member => ({
  id,
  name,
  image: null,
  roleIds,
  voiceMuted: false,
});

const summary = (groups: ReturnType<typeof groupMembers>) =>
  groups.map((g) => `${g.label}: ${g.members.map((m) => m.name).join(",")}`);

describe("member groups", () => {
  it("lists an online member under the highest hoisted role only, the rest online by name, then offline", () => {
    const s = server("s", {
      roles: [role("b", 2, true), role("a", 1, true), role("c", 0, false)],
      members: [
        member("1", "Zé", ["a", "b"]),
        member("2", "Ísis", ["b"]),
        member("3", "Ana", ["c"]),
        member("4", "Bruno"),
        member("5", "Caio", ["a"]),
      ],
    });
    expect(summary(groupMembers(s, (id) => id !== "5"))).toEqual([
      "A: Zé",
      "B: Ísis",
      "Online: Ana,Bruno",
      "Offline: Caio",
    ]);
  });

  it("shows an empty Online group when nobody is online and no role is hoisted", () => {
    const s = server("s", { members: [member("1", "Ana"), member("2", "Bia")] });
    const groups = groupMembers(s, () => false);
    expect(groups.map((g) => [g.key, g.members.length])).toEqual([
      ["online", 0],
      ["offline", 2],
    ]);
  });

  it("leaves the Online group out when every online member sits under a role", () => {
    const s = server("s", { roles: [role("a", 0, true)], members: [member("1", "Ana", ["a"])] });
    expect(summary(groupMembers(s, () => true))).toEqual(["A: Ana"]);
  });
});
