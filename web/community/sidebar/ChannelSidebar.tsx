// The open server's channels and voice rooms, with who is in each room, and their menus and drags.
import { useState, type MouseEvent } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { Permission, hasPermission, roleContextOf } from "../../core/permissions.ts";
import type { Server } from "../../core/records.ts";
import { useIsMobile } from "../../shell/layout/layout-context.tsx";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { ContextMenu, type MenuPosition } from "../../shell/ui/ContextMenu.tsx";
import { UserContextMenu } from "../menus/UserContextMenu.tsx";
import { NoServersWelcome } from "../rail/NoServersWelcome.tsx";
import { CategorySection } from "./CategorySection.tsx";
import { ChannelRows, type OpenMenu } from "./ChannelRows.tsx";
import { useMenuEntries, type Menu, type Prompt } from "./channel-menus.tsx";
import { readCollapsed, writeCollapsed } from "./collapsed.ts";
import { intoClass } from "./drop-look.ts";
import { ZONE_ID, showsUncategorisedZone } from "./drop-rules.ts";
import { InviteFriendsDialog } from "./InviteFriendsDialog.tsx";
import { SidebarHeader } from "./SidebarHeader.tsx";
import { TextPromptDialog } from "./TextPromptDialog.tsx";
import { useSidebarDrag } from "./useSidebarDrag.ts";

const at = (event: MouseEvent): MenuPosition => ({ x: event.clientX, y: event.clientY });
const serverAt = (pos: MenuPosition): Menu => ({ at: pos, of: "server" });

export function ChannelSidebar() {
  const isMobile = useIsMobile();
  const user = useSessionSlice("account", (s) => s.user);
  const serverList = useSessionSlice("servers", (s) => s.serverList);
  const activeServerId = useSessionSlice("navigation", (s) => s.activeServerId);
  const server = serverList.find((s) => s.id === activeServerId) ?? null;
  if (!server || !user)
    return isMobile ? (
      <NoServersWelcome />
    ) : (
      <div className="flex flex-1 items-center justify-center px-6 text-center text-[13px] text-text-3">
        Seus canais e salas aparecem aqui.
      </div>
    );
  return <ServerChannels server={server} myId={user.id} />;
}

function ServerChannels({ server, myId }: { server: Server; myId: string }) {
  const actions = useSessionActions();
  const mutedChannels = useSessionSlice("reads", (s) => s.mutedChannels);
  const mine = roleContextOf(server, myId);
  const mayManage = hasPermission(mine, Permission.MANAGE_CHANNELS);
  const mayModerate = hasPermission(mine, Permission.MODERATE);

  const [collapsed, setCollapsed] = useState(readCollapsed);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [prompt, setPrompt] = useState<Prompt | null>(null);
  const [inviting, setInviting] = useState(false);

  const joinRoom = (roomId: string) =>
    actions.joinRoom(roomId).catch(ignoreFailure("the room's view shows the failure the session keeps"));
  const dnd = useSidebarDrag(server, myId, joinRoom);
  const { drag, indicator, setIndicator, dropTarget } = dnd;
  const menuEntries = useMenuEntries({
    server,
    mayManage,
    closeMenu: () => setMenu(null),
    prompt: setPrompt,
    invite: () => setInviting(true),
  })(menu, mutedChannels);

  const toggleCollapsed = (id: string) => {
    const next = new Set(collapsed);
    if (!next.delete(id)) next.add(id);
    setCollapsed(next);
    writeCollapsed(next);
  };

  const openMenu: OpenMenu = (next) => (event) => {
    event.preventDefault();
    event.stopPropagation();
    setMenu(next(at(event)));
  };

  const rowsOf = (categoryId: string | null) => (
    <ChannelRows
      server={server}
      categoryId={categoryId}
      myId={myId}
      mayManage={mayManage}
      mayModerate={mayModerate}
      dnd={dnd}
      openMenu={openMenu}
      joinRoom={joinRoom}
    />
  );

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <SidebarHeader name={server.name} onMenu={openMenu(serverAt)} />
      <div
        className="min-h-0 flex-1 overflow-y-auto px-2 pb-3"
        onContextMenu={openMenu(serverAt)}
        onDragOver={() => setIndicator(null)}
        onDragLeave={(event) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setIndicator(null);
        }}
      >
        {showsUncategorisedZone(server, drag) && (
          <div
            className={`mb-1 flex h-8 items-center justify-center rounded-[var(--radius-md)] border border-dashed border-line text-[12px] ${
              indicator && "into" in indicator && indicator.into === ZONE_ID ? "text-accent" : "text-text-3"
            } ${intoClass(indicator, ZONE_ID)}`}
            {...dropTarget({ type: "zone" })}
          >
            Sem categoria
          </div>
        )}
        {rowsOf(null)}
        {server.categories.map((category) => (
          <CategorySection
            key={category.id}
            category={category}
            shut={collapsed.has(category.id)}
            mayManage={mayManage}
            dnd={dnd}
            openMenu={openMenu}
            onToggle={() => toggleCollapsed(category.id)}
          >
            {rowsOf(category.id)}
          </CategorySection>
        ))}
      </div>
      {menu?.of === "person" ? (
        <UserContextMenu
          position={menu.at}
          userId={menu.userId}
          name={menu.name}
          onClose={() => setMenu(null)}
        />
      ) : (
        menu &&
        menuEntries.length > 0 && (
          <ContextMenu position={menu.at} onClose={() => setMenu(null)}>
            {menuEntries}
          </ContextMenu>
        )
      )}
      {prompt && (
        <TextPromptDialog
          open
          title={prompt.title}
          placeholder={prompt.placeholder}
          submitLabel={prompt.submitLabel}
          initial={prompt.initial}
          onSubmit={prompt.run}
          onClose={() => setPrompt(null)}
        />
      )}
      {inviting && <InviteFriendsDialog server={server} onClose={() => setInviting(false)} />}
    </div>
  );
}
