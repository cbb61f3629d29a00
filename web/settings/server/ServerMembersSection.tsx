import { Crown } from "lucide-react";
import { useState } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import {
  Permission,
  assignableRoles,
  hasPermission,
  memberColor,
  memberRoles,
  safeRoleColor,
  type RoleContext,
} from "../../core/permissions.ts";
import type { Member, Server } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useSession, useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { SectionHint, dangerButtonClass, inputClass, secondaryButtonClass } from "../frame/blocks.tsx";
import { RoleChip, roleDotColor } from "../../shell/ui/RoleChip.tsx";
import { mayModerate, membersHint, shownMembers } from "./server-settings-model.ts";

type Question = { memberId: string; action: "kick" | "ban" };

export function ServerMembersSection({
  server,
  mine,
  myId,
}: {
  server: Server;
  mine: RoleContext | null;
  myId: string;
}) {
  const actions = useSessionActions();
  const session = useSession();
  const [query, setQuery] = useState("");
  const [expanded, setExpanded] = useState<string | null>(null);
  const [question, setQuestion] = useState<Question | null>(null);
  const assignable = assignableRoles(server, mine);
  const mayKickBan = hasPermission(mine, Permission.KICK_BAN);

  const toggleRole = (member: Member, roleId: string) => {
    const list = member.roleIds.includes(roleId)
      ? member.roleIds.filter((id) => id !== roleId)
      : [...member.roleIds, roleId];
    void actions
      .setMemberRoles(server.id, member.id, list)
      .catch(ignoreFailure("the member keeps the roles the record shows"));
  };

  return (
    <div>
      <SectionHint hint={membersHint(server.members.length)} />
      <input
        type="search"
        className={`${inputClass} mb-4`}
        placeholder="Buscar membro…"
        aria-label="Buscar membro"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      <ul className="flex flex-col gap-1">
        {shownMembers(server, query).map((member) => {
          const above = mayKickBan && mayModerate(server, mine, myId, member);
          const expandable = assignable.length > 0 || above;
          const open = expandable && expanded === member.id;
          const colour = safeRoleColor(memberColor(server, member));
          const held = memberRoles(server, member);
          const asked = question?.memberId === member.id ? question : null;
          return (
            <li key={member.id} data-member={member.id} className="rounded-lg bg-surface-2">
              <button
                type="button"
                aria-expanded={expandable ? open : undefined}
                className="flex w-full items-center gap-3 px-3 py-2 text-left"
                onClick={() => expandable && setExpanded(open ? null : member.id)}
              >
                <Avatar name={member.name} image={member.image} size={32} />
                <span className="min-w-0 flex-1">
                  <span className="flex items-center gap-1.5 text-[14px]">
                    <span className="truncate font-medium" style={colour ? { color: colour } : undefined}>
                      {member.name}
                    </span>
                    {member.id === server.ownerId && (
                      <Crown size={13} aria-label="dono" className="shrink-0 text-[#f0b072]" />
                    )}
                    {member.id === myId && <span className="text-[12px] text-text-3">(você)</span>}
                    <span
                      aria-hidden
                      className={`size-1.5 shrink-0 rounded-full ${
                        session.isOnline(member.id) ? "bg-accent" : "bg-text-3"
                      }`}
                    />
                  </span>
                  <span className="mt-1 flex flex-wrap gap-1">
                    {held.length === 0 ? (
                      <span className="text-[11px] text-text-3">sem cargo</span>
                    ) : (
                      held.map((role) => <RoleChip key={role.id} role={role} />)
                    )}
                  </span>
                </span>
              </button>
              {open && (
                <div className="border-t border-line px-3 py-3">
                  {assignable.length > 0 && (
                    <>
                      <p className="mb-2 text-[11px] font-semibold text-text-3">
                        Cargos (marque quantos quiser)
                      </p>
                      <div className="mb-3 flex flex-wrap gap-2">
                        {assignable.map((role) => (
                          <label
                            key={role.id}
                            className="flex cursor-pointer items-center gap-1.5 rounded-lg bg-surface-3 px-2 py-1 text-[13px]"
                          >
                            <input
                              type="checkbox"
                              className="size-3.5 accent-[var(--color-accent)]"
                              checked={member.roleIds.includes(role.id)}
                              onChange={() => toggleRole(member, role.id)}
                            />
                            <span
                              aria-hidden
                              className="size-2 rounded-full"
                              style={{ background: roleDotColor(role) }}
                            />
                            {role.name}
                          </label>
                        ))}
                      </div>
                    </>
                  )}
                  {above &&
                    (asked ? (
                      <div className="flex flex-wrap items-center gap-2 text-[13px]">
                        <span>{`${asked.action === "kick" ? "Expulsar" : "Banir"} ${member.name}?`}</span>
                        <button
                          type="button"
                          className={secondaryButtonClass}
                          onClick={() => setQuestion(null)}
                        >
                          Cancelar
                        </button>
                        <button
                          type="button"
                          className={dangerButtonClass}
                          onClick={() => {
                            setQuestion(null);
                            void actions
                              .moderate(server.id, member.id, asked.action, null)
                              .catch(ignoreFailure("the member stays; the list shows it"));
                          }}
                        >
                          Confirmar
                        </button>
                      </div>
                    ) : (
                      <div className="flex gap-2">
                        <button
                          type="button"
                          className={secondaryButtonClass}
                          onClick={() => setQuestion({ memberId: member.id, action: "kick" })}
                        >
                          Expulsar
                        </button>
                        <button
                          type="button"
                          className={dangerButtonClass}
                          onClick={() => setQuestion({ memberId: member.id, action: "ban" })}
                        >
                          Banir
                        </button>
                      </div>
                    ))}
                </div>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
