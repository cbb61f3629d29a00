// The members of the open server, grouped by hoisted role and presence. A server may hold thousands of members:
// only the rows near the view are drawn.
import { useVirtualizer, type VirtualItem } from "@tanstack/react-virtual";
import { useMemo, useRef, useState } from "react";
import { memberColor, safeRoleColor } from "../../core/permissions.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import type { MenuPosition } from "../../shell/ui/ContextMenu.tsx";
import { UserContextMenu } from "../menus/UserContextMenu.tsx";
import { groupMembers } from "./group-members.ts";
import {
  GROUP_GAP_PX,
  HEADING_GUESS_PX,
  MEMBER_ROW_PX,
  memberListRows,
  type MemberListRow,
} from "./member-rows.ts";
import { MemberRow } from "./MemberRow.tsx";

// Rows drawn beyond each edge of the view, so a quick scroll does not show blank space before they are drawn.
const OVERSCAN_ROWS = 10;
const LIST_PADDING_PX = 12;

export function MemberList() {
  const session = useSession();
  const [menu, setMenu] = useState<{ at: MenuPosition; userId: string; name: string } | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const server = session.activeServerId ? session.getServer(session.activeServerId) : null;
  const { presence } = session;
  const myId = session.user?.id ?? null;
  // Grouping sorts every member: done again only when the members or someone's presence change, never for a
  // message or a call.
  const groups = useMemo(
    () =>
      server ? groupMembers(server, (id) => id === myId || (presence[id] ?? "offline") !== "offline") : [],
    [server, presence, myId],
  );
  const { rows, spans } = useMemo(() => memberListRows(groups), [groups]);
  // Until the list is laid out: about the window's height, so the first frame draws enough rows.
  const openingRect = useMemo(() => ({ width: 0, height: window.innerHeight }), []);
  // The view reads the virtualizer's rows afresh on every render and is not compiled.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => sizeOf(rows[index]),
    getItemKey: (index) => rows[index]?.key ?? index,
    overscan: OVERSCAN_ROWS,
    paddingStart: LIST_PADDING_PX,
    paddingEnd: LIST_PADDING_PX,
    initialRect: openingRect,
  });
  if (!server || !session.user) return null;
  const { participantsOf } = session;
  const inVoice = new Set(
    session.serverList.flatMap((s) => s.voiceRooms.flatMap((r) => participantsOf(r.id).map((p) => p.id))),
  );

  const drawn = drawnByGroup(virtualizer.getVirtualItems(), rows);
  const renderRow = (row: MemberListRow, item: VirtualItem, groupStart: number) => {
    if (row.kind === "gap") return null;
    const group = groups[row.group];
    const place = { top: item.start - groupStart };
    if (row.kind === "heading") {
      const colour = safeRoleColor(group.color);
      return (
        <h3
          key={item.key}
          data-index={item.index}
          ref={virtualizer.measureElement}
          className="absolute inset-x-0 px-2 pb-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase"
          style={colour ? { ...place, color: colour } : place}
        >
          {group.label} — {group.members.length}
        </h3>
      );
    }
    const { member } = row;
    const offline = group.key === "offline";
    return (
      <div key={item.key} className="absolute inset-x-0" style={place}>
        <MemberRow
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
            setMenu({ at: { x: event.clientX, y: event.clientY }, userId: member.id, name: member.name });
          }}
        />
      </div>
    );
  };

  const placed = virtualizer.measurementsCache;
  return (
    <div ref={scroller} className="min-h-0 w-full flex-1 overflow-y-auto px-2">
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {drawn.map(({ group, items }) => {
          const start = placed[spans[group].heading]?.start ?? 0;
          const end = placed[spans[group].gap]?.start ?? start;
          return (
            <section
              key={groups[group].key}
              aria-label={groups[group].label}
              className="absolute inset-x-0"
              style={{ top: start, height: end - start }}
            >
              {items.map((item) => renderRow(rows[item.index], item, start))}
            </section>
          );
        })}
      </div>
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

function sizeOf(row: MemberListRow | undefined): number {
  switch (row?.kind) {
    case "heading":
      return HEADING_GUESS_PX;
    case "gap":
      return GROUP_GAP_PX;
    default:
      return MEMBER_ROW_PX;
  }
}

// The drawn rows gathered under their group, so each group stays one labelled region.
function drawnByGroup(
  items: readonly VirtualItem[],
  rows: readonly MemberListRow[],
): { group: number; items: VirtualItem[] }[] {
  const out: { group: number; items: VirtualItem[] }[] = [];
  for (const item of items) {
    const group = rows[item.index]?.group;
    if (group === undefined) continue;
    const last = out[out.length - 1];
    if (last?.group === group) last.items.push(item);
    else out.push({ group, items: [item] });
  }
  return out;
}
