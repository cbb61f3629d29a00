// The home screen's side panel: the switcher button, "Amigos" with pending requests, and the direct conversations.
import { Search, Users, X } from "lucide-react";
import { useState, type MouseEvent } from "react";
import { pictureUrl } from "../../core/addresses.ts";
import type { DmChannel } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useLayout } from "../../shell/layout/layout-context.tsx";
import { PAGE_EVENTS } from "../../shell/prefs/keys.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { usePictureOf } from "../../shell/session/session-hooks.ts";
import type { MenuPosition } from "../../shell/ui/ContextMenu.tsx";
import { UserContextMenu } from "../menus/UserContextMenu.tsx";
import { dmPreview, isListed, unreadLabel } from "./home-model.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

export function DmSidebar() {
  const session = useSession();
  const { closeNav, isMobile } = useLayout();
  const [menu, setMenu] = useState<{ at: MenuPosition; userId: string; name: string } | null>(null);
  const incoming = session.friends.incoming.length;
  const listed = session.dms.filter((dm) => isListed(dm, session.closedDms));
  const friendsOpen = session.homeTab === "friends";

  return (
    <div className="flex min-h-0 flex-1 flex-col" aria-label="Mensagens diretas">
      <header className="flex h-12 shrink-0 items-center border-b border-line px-4 max-md:h-14">
        <h2 className="text-[15px] font-semibold">{isMobile ? "Mensagens" : "Início"}</h2>
      </header>
      <div className="px-2 pt-2">
        <button
          type="button"
          className="m2-press flex h-8 w-full items-center gap-2 rounded-[var(--radius-md)] bg-surface-2 px-2.5 text-left text-[13px] text-text-3 hover:text-text-2"
          onClick={() => {
            window.dispatchEvent(new Event(PAGE_EVENTS.quickSwitcher));
            closeNav();
          }}
        >
          <Search size={14} aria-hidden />
          Buscar ou começar uma conversa
        </button>
        <button
          type="button"
          aria-current={friendsOpen ? "page" : undefined}
          className={`m2-row mt-2 flex h-10 w-full items-center gap-3 rounded-[var(--radius-md)] px-2.5 text-[14px] font-medium ${
            friendsOpen ? "bg-surface-3 text-text-1" : "text-text-2 hover:bg-surface-2 hover:text-text-1"
          }`}
          onClick={() => {
            session.openFriends();
            closeNav();
          }}
        >
          <Users size={18} aria-hidden />
          <span className="flex-1 text-left">Amigos</span>
          {incoming > 0 && (
            <span className="min-w-5 rounded-full bg-accent px-1.5 text-center text-[11px] font-bold text-white">
              {incoming}
            </span>
          )}
        </button>
      </div>
      <h3 className="px-4 pt-4 pb-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase">
        Mensagens diretas
      </h3>
      <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-2">
        {session.dms.length === 0 ? (
          <p className="px-2 py-3 text-[13px] text-text-3">
            Clique em alguém na lista de membros e escolha “Mensagem” para começar uma conversa.
          </p>
        ) : listed.length === 0 ? (
          <p className="px-2 py-3 text-[13px] text-text-3">
            Nenhuma conversa aberta. Abra pelo perfil de alguém ou pela lista de amigos.
          </p>
        ) : (
          listed.map((dm) => (
            <DmRow
              key={dm.id}
              dm={dm}
              onMenu={(event) => {
                event.preventDefault();
                setMenu({
                  at: { x: event.clientX, y: event.clientY },
                  userId: dm.other.id,
                  name: dm.other.name,
                });
              }}
            />
          ))
        )}
      </div>
      {menu && (
        <UserContextMenu
          position={menu.at}
          userId={menu.userId}
          name={menu.name}
          noServer
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
}

function DmRow({ dm, onMenu }: { dm: DmChannel; onMenu(event: MouseEvent): void }) {
  const session = useSession();
  const { closeNav, isMobile } = useLayout();
  const picture = usePictureOf(dm.other.id, dm.other.image);
  const active = session.activeDmId === dm.id && session.homeTab === "dms";
  const unread = dm.unread > 0;
  const nameLook = unread ? "font-bold text-text-1" : active ? "text-text-1" : "text-text-2";
  return (
    <div
      data-dm={dm.id}
      className={`group m2-row relative flex h-12 items-center rounded-[var(--radius-md)] max-md:h-14 ${
        active ? "bg-surface-3" : "hover:bg-surface-2"
      }`}
      onContextMenu={onMenu}
    >
      <button
        type="button"
        aria-current={active ? "page" : undefined}
        className="flex h-full min-w-0 flex-1 items-center gap-2.5 px-2 text-left"
        onClick={() => {
          session.selectDm(dm.id);
          closeNav();
        }}
      >
        <Avatar
          name={dm.other.name}
          image={pictureUrl(picture)}
          size={isMobile ? 40 : 32}
          status={session.statusOf(dm.other.id)}
        />
        <span className="min-w-0 flex-1">
          <span className={`block truncate text-[14px] ${nameLook}`}>{dm.other.name}</span>
          <span className="block truncate text-[12px] text-text-3">
            {dmPreview(dm, session.user?.id, session.displayNameOf)}
          </span>
        </span>
      </button>
      {unread && (
        <span className="mr-1 min-w-5 shrink-0 rounded-full bg-accent px-1.5 text-center text-[11px] font-bold text-white">
          {unreadLabel(dm.unread)}
        </span>
      )}
      <IconButton
        icon={X}
        iconSize={14}
        title="Fechar conversa"
        label={`Fechar conversa com ${dm.other.name}`}
        className={`mr-1.5 grid size-6 shrink-0 place-items-center rounded-full text-text-3 hover:bg-surface-3 hover:text-text-1 ${
          isMobile ? "" : "opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
        }`}
        onClick={() => session.closeDm(dm.id)}
      />
    </div>
  );
}
