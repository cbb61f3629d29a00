import type { MouseEvent } from "react";
import { BOT_USER_ID, type Server } from "../../core/records.ts";
import { viewedChannelIdOf } from "../../core/session/state.ts";
import { useLayout } from "../../shell/layout/layout-context.tsx";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import type { MenuPosition } from "../../shell/ui/ContextMenu.tsx";
import type { Menu } from "./channel-menus.tsx";
import { intoClass, lineClass } from "./drop-look.ts";
import { groupList, mayDragPerson } from "./drop-rules.ts";
import { TextRow } from "./TextRow.tsx";
import type { SidebarDrag } from "./useSidebarDrag.ts";
import { VoiceRow } from "./VoiceRow.tsx";

export type OpenMenu = (next: (at: MenuPosition) => Menu) => (event: MouseEvent) => void;

/** The text channels and then the voice rooms of one category, or of none. */
export function ChannelRows({
  server,
  categoryId,
  myId,
  mayManage,
  mayModerate,
  dnd,
  openMenu,
  joinRoom,
}: {
  server: Server;
  categoryId: string | null;
  myId: string;
  mayManage: boolean;
  mayModerate: boolean;
  dnd: SidebarDrag;
  openMenu: OpenMenu;
  joinRoom(roomId: string): unknown;
}) {
  const actions = useSessionActions();
  const viewedChannelId = useSessionSlice("navigation", viewedChannelIdOf);
  const { closeNav } = useLayout();
  const { drag, indicator, dragFrom, endDrag, dropTarget } = dnd;
  return (
    <>
      {groupList(server, "text", categoryId).map((channel) => (
        <TextRow
          key={channel.id}
          channel={channel}
          active={channel.id === viewedChannelId}
          dragging={drag?.type === "channel" && drag.id === channel.id}
          lineClass={lineClass(indicator, channel.id)}
          draggable={mayManage}
          onDragStart={dragFrom({ type: "channel", kind: "text", id: channel.id, categoryId }, channel.id)}
          onDragEnd={endDrag}
          drop={dropTarget({ type: "channel", kind: "text", id: channel.id, categoryId })}
          onClick={() => {
            actions.viewChannel(channel.id);
            closeNav();
          }}
          onMenu={openMenu((pos) => ({ at: pos, of: "channel", kind: "text", channel }))}
        />
      ))}
      {groupList(server, "voice", categoryId).map((room) => (
        <VoiceRow
          key={room.id}
          room={room}
          viewed={room.id === viewedChannelId}
          dragging={drag}
          lineClass={lineClass(indicator, room.id)}
          intoClass={intoClass(indicator, room.id)}
          draggable={mayManage}
          mayDragPerson={(personId) => mayDragPerson(server, personId, myId, mayModerate)}
          onDragStart={dragFrom}
          onDragEnd={endDrag}
          drop={dropTarget}
          onClick={() => {
            void joinRoom(room.id);
            closeNav();
          }}
          onMenu={openMenu((pos) => ({ at: pos, of: "channel", kind: "voice", channel: room }))}
          onPersonMenu={(event, person) =>
            openMenu((pos) => ({ at: pos, of: "person", userId: person.id, name: person.name }))(event)
          }
          onPersonClick={(event, person) => {
            if (person.id !== BOT_USER_ID) actions.openProfile(person.id, event.clientX, event.clientY);
          }}
        />
      ))}
    </>
  );
}
