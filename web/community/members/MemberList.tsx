// The members of the open server, grouped by hoisted role and presence.
import { useState } from "react";
import { memberColor, safeRoleColor } from "../../core/permissions.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import type { MenuPosition } from "../../shell/ui/ContextMenu.tsx";
import { UserContextMenu } from "../menus/UserContextMenu.tsx";
import { groupMembers } from "./group-members.ts";
import { MemberRow } from "./MemberRow.tsx";

export function MemberList() {
  const session = useSession();
  const [menu, setMenu] = useState<{ at: MenuPosition; userId: string; name: string } | null>(null);
  const server = session.activeServerId ? session.getServer(session.activeServerId) : null;
  if (!server || !session.user) return null;
  const { participantsOf } = session;
  const inVoice = new Set(
    session.serverList.flatMap((s) => s.voiceRooms.flatMap((r) => participantsOf(r.id).map((p) => p.id))),
  );
  const groups = groupMembers(server, session.isOnline);

  return (
    <div className="min-h-0 w-full flex-1 overflow-y-auto px-2 py-3">
      {groups.map((group) => {
        const offline = group.key === "offline";
        const colour = safeRoleColor(group.color);
        return (
          <section key={group.key} aria-label={group.label} className="mb-3">
            <h3
              className="px-2 pb-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase"
              style={colour ? { color: colour } : undefined}
            >
              {group.label} — {group.members.length}
            </h3>
            {group.members.map((member) => (
              <MemberRow
                key={member.id}
                name={member.name}
                image={member.image}
                color={offline ? null : memberColor(server, member)}
                inRoom={!offline && inVoice.has(member.id)}
                owner={member.id === server.ownerId}
                status={session.statusOf(member.id)}
                dim={offline}
                game={offline ? null : session.gameOf(member.id)}
                isSelf={member.id === session.user?.id}
                onClick={(event) => session.openProfile(member.id, event.clientX, event.clientY)}
                onContextMenu={(event) => {
                  event.preventDefault();
                  setMenu({
                    at: { x: event.clientX, y: event.clientY },
                    userId: member.id,
                    name: member.name,
                  });
                }}
              />
            ))}
          </section>
        );
      })}
      {menu && (
        <UserContextMenu
          position={menu.at}
          userId={menu.userId}
          name={menu.name}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}
