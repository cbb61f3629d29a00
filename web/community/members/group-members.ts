// The member panel's groups: each hoisted role with its online members, then the rest online, then offline.
import { hoistedRoleOf } from "../../core/permissions.ts";
import type { Member, Server } from "../../core/records.ts";

export interface MemberGroup {
  key: string;
  label: string;
  color: string | null;
  members: Member[];
}

const byName = new Intl.Collator("pt-BR").compare;

export function groupMembers(server: Server, isOnline: (userId: string) => boolean): MemberGroup[] {
  const hoisted = server.roles.filter((r) => r.hoist).sort((a, b) => a.position - b.position);
  const byRole = new Map<string, Member[]>(hoisted.map((r) => [r.id, []]));
  const online: Member[] = [];
  const offline: Member[] = [];
  const sorted = [...server.members].sort((a, b) => byName(a.name, b.name));
  for (const member of sorted) {
    if (!isOnline(member.id)) {
      offline.push(member);
      continue;
    }
    const role = hoistedRoleOf(server, member);
    (role ? byRole.get(role.id)! : online).push(member);
  }
  const groups: MemberGroup[] = hoisted
    .filter((r) => byRole.get(r.id)!.length > 0)
    .map((r) => ({ key: r.id, label: r.name, color: r.color, members: byRole.get(r.id)! }));
  if (online.length > 0 || groups.length === 0)
    groups.push({ key: "online", label: "Online", color: null, members: online });
  if (offline.length > 0) groups.push({ key: "offline", label: "Offline", color: null, members: offline });
  return groups;
}
