// The column at the left edge: the game, home, unread conversations and the servers in the user's order.
import { Gamepad2, House, Plus, Radio, Volume2 } from "lucide-react";
import { useRef, useState, type CSSProperties, type ReactNode } from "react";
import { ImageCropper } from "../../shell/ui/image-cropper/ImageCropper.tsx";
import { IMAGE_TYPES, cropFor, skipsCropper } from "../../shell/ui/image-cropper/picture-choice.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { Permission, hasPermission, roleContextOf } from "../../core/permissions.ts";
import type { Server } from "../../core/records.ts";
import { inviteLink } from "../../core/session/invites.ts";
import { initialsOf } from "../../shell/avatar/avatar-looks.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useLayout } from "../../shell/layout/layout-context.tsx";
import {
  useSessionActions,
  useSessionSelector,
  useSessionSlice,
} from "../../shell/session/SessionProvider.tsx";
import { participantsIn } from "../../core/session/derived.ts";
import { serverHueColor } from "../../shell/styles/server-hue.ts";
import {
  ContextMenu,
  CopyMenuItem,
  MenuItem,
  MenuSeparator,
  type MenuPosition,
} from "../../shell/ui/ContextMenu.tsx";
import { setAddServerOpen } from "./add-server-open.ts";
import { ProxiedImage } from "./ProxiedImage.tsx";
import { badgeText, plural, reorderedServerIds, serverHue, voiceIndicatorOf } from "./rail-model.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

type Pip = "tall" | "short" | "hidden";

const pipClass: Record<Pip, string> = {
  tall: "h-8 opacity-100",
  short: "h-2 opacity-100",
  hidden: "h-2 opacity-0",
};

function RailRow({ pip, children, className = "" }: { pip: Pip; children: ReactNode; className?: string }) {
  return (
    <div className={`relative flex w-full shrink-0 justify-center ${className}`}>
      <span
        aria-hidden
        className={`m2-rail-pip absolute top-1/2 left-0 w-1 -translate-y-1/2 rounded-r-full transition-[height,opacity] duration-200 ${pipClass[pip]}`}
      />
      {children}
    </div>
  );
}

function Badge({
  count,
  tone,
  corner,
  label,
}: {
  count: number;
  tone: "accent" | "danger";
  corner: "top" | "bottom";
  label?: string;
}) {
  return (
    <span
      aria-label={label}
      className={`pointer-events-none absolute right-[-4px] ${corner === "top" ? "top-[-4px]" : "bottom-[-4px]"} flex h-[18px] min-w-[18px] items-center justify-center rounded-full px-1 text-[10px] font-bold text-white ring-2 ring-[var(--m2-cutout)] ${
        tone === "accent" ? "bg-accent" : "bg-danger"
      }`}
    >
      {badgeText(count)}
    </span>
  );
}

/** People in a server's rooms: the live disc wins over the voice disc. */
function VoiceDisc({ server }: { server: Server }) {
  const indicator = useSessionSelector((s) =>
    voiceIndicatorOf(server, (roomId) => participantsIn(s, roomId)),
  );
  if (!indicator) return null;
  const live = indicator === "live";
  return (
    <span
      title={live ? "Alguém transmitindo" : "Gente na sala de voz"}
      className={`pointer-events-none absolute right-[-4px] bottom-[-4px] grid size-[18px] place-items-center rounded-full ring-2 ring-[var(--m2-cutout)] ${
        live ? "bg-accent text-white" : "bg-surface-3 text-text-1"
      }`}
    >
      {live ? <Radio size={11} aria-hidden /> : <Volume2 size={11} aria-hidden />}
    </span>
  );
}

const buttonBase =
  "m2-rail-btn relative grid size-12 shrink-0 place-items-center outline-none focus-visible:ring-2";

export function ServerRail() {
  const serverList = useSessionSlice("servers", (s) => s.serverList);
  const activeServerId = useSessionSlice("navigation", (s) => s.activeServerId);
  const homeOpen = useSessionSlice("navigation", (s) => s.homeOpen);
  const homeTab = useSessionSlice("navigation", (s) => s.homeTab);
  const user = useSessionSlice("account", (s) => s.user);
  const gameAllowed = useSessionSlice("account", (s) => s.access?.game === true);
  const dms = useSessionSlice("conversations", (s) => s.dms);
  const incoming = useSessionSlice("people", (s) => s.friends.incoming.length);
  const reads = useSessionSlice("reads", (s) => s);
  const actions = useSessionActions();
  const { openNav } = useLayout();

  const [dragged, setDragged] = useState<string | null>(null);
  const [target, setTarget] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ at: MenuPosition; server: Server } | null>(null);
  const [iconCrop, setIconCrop] = useState<{ file: File; serverId: string } | null>(null);
  const iconFor = useRef<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const gameShowing = homeOpen && homeTab === "game" && gameAllowed;
  const unreadDms = dms.filter((d) => d.unread > 0).sort((a, b) => b.updatedAt - a.updatedAt);
  const sumIn = (counts: Record<string, number>, server: Server) =>
    server.textChannels.reduce((sum, c) => sum + (counts[c.id] ?? 0), 0);
  const endDrag = () => {
    setDragged(null);
    setTarget(null);
  };
  const mayManage = (server: Server) =>
    !!user && hasPermission(roleContextOf(server, user.id), Permission.MANAGE_SERVER);

  return (
    <div className="m2-rail flex w-[72px] shrink-0 flex-col items-center gap-2 overflow-y-auto py-3">
      {gameAllowed && (
        <RailRow pip={gameShowing ? "tall" : "hidden"}>
          <IconButton
            icon={Gamepad2}
            iconSize={22}
            title="Jogo — sua cabana e as dos amigos"
            label="Jogo"
            className={`${buttonBase} is-home ${gameShowing ? "is-active" : ""}`}
            onClick={() => {
              actions.openGame();
              openNav();
            }}
          />
        </RailRow>
      )}
      <RailRow pip={homeOpen && !gameShowing ? "tall" : incoming > 0 ? "short" : "hidden"}>
        <button
          type="button"
          title="Início — mensagens diretas"
          aria-label="Início"
          className={`${buttonBase} is-home ${homeOpen && !gameShowing ? "is-active" : ""}`}
          onClick={() => {
            actions.openHome();
            openNav();
          }}
        >
          <House size={22} aria-hidden />
          {incoming > 0 && <Badge count={incoming} tone="accent" corner="bottom" />}
        </button>
      </RailRow>
      {unreadDms.map((dm) => (
        <RailRow key={dm.id} pip="short">
          <button
            type="button"
            title={dm.other.name}
            aria-label={`${dm.other.name}: ${dm.unread} ${plural(dm.unread, "mensagem não lida", "mensagens não lidas")}`}
            className={`${buttonBase} rounded-full`}
            onClick={() => {
              actions.selectDm(dm.id);
              openNav();
            }}
          >
            <Avatar name={dm.other.name} image={dm.other.image} size={48} />
            <Badge count={dm.unread} tone="accent" corner="bottom" />
          </button>
        </RailRow>
      ))}
      <div aria-hidden className="h-px w-8 shrink-0 bg-line" />
      {serverList.map((server) => {
        const active = server.id === activeServerId && !homeOpen;
        const unread = sumIn(reads.channelUnread, server);
        const mentions = sumIn(reads.channelMentions, server);
        const hue = serverHue(server.id);
        const shifted = dragged !== null && dragged !== server.id && target === server.id;
        return (
          <RailRow
            key={server.id}
            pip={active ? "tall" : unread > 0 ? "short" : "hidden"}
            className={`transition-transform ${shifted ? "translate-y-1" : ""} ${dragged === server.id ? "opacity-50" : ""}`}
          >
            <button
              type="button"
              draggable
              title={server.name}
              aria-label={server.name}
              aria-current={active ? "true" : undefined}
              className={`${buttonBase} is-server ${server.image ? "has-image" : ""} ${active ? "is-active" : ""} text-[15px] font-semibold`}
              style={{ "--hue": hue, "--hue-color": serverHueColor(hue) } as CSSProperties}
              onClick={() => {
                actions.selectServer(server.id);
                openNav();
              }}
              onContextMenu={(event) => {
                event.preventDefault();
                setMenu({ at: { x: event.clientX, y: event.clientY }, server });
              }}
              onDragStart={(event) => {
                event.dataTransfer.effectAllowed = "move";
                event.dataTransfer.setData("text/plain", server.id);
                setDragged(server.id);
              }}
              onDragOver={(event) => {
                if (dragged === null) return;
                event.preventDefault();
                if (target !== server.id) setTarget(server.id);
              }}
              onDragLeave={() => setTarget((held) => (held === server.id ? null : held))}
              onDrop={(event) => {
                event.preventDefault();
                // Only our own recorded drag moves a server; text dragged in from elsewhere does nothing.
                const order =
                  dragged &&
                  reorderedServerIds(
                    serverList.map((s) => s.id),
                    dragged,
                    server.id,
                  );
                endDrag();
                if (order) actions.reorderServers(order);
              }}
              onDragEnd={endDrag}
            >
              {server.image ? (
                <ProxiedImage src={server.image} className="size-full rounded-[inherit] object-cover" />
              ) : (
                initialsOf(server.name)
              )}
              {mentions > 0 && (
                <Badge
                  count={mentions}
                  tone="danger"
                  corner="top"
                  label={`${mentions} ${plural(mentions, "menção não lida", "menções não lidas")}`}
                />
              )}
              <VoiceDisc server={server} />
            </button>
          </RailRow>
        );
      })}
      <RailRow pip="hidden" className="mt-auto">
        <IconButton
          icon={Plus}
          iconSize={22}
          title="Adicionar servidor"
          label="Adicionar servidor"
          className={`${buttonBase} is-add`}
          onClick={() => setAddServerOpen(true)}
        />
      </RailRow>
      <input
        ref={fileInput}
        type="file"
        hidden
        accept={IMAGE_TYPES}
        onChange={(event) => {
          const file = event.target.files?.[0];
          const serverId = iconFor.current;
          event.target.value = "";
          iconFor.current = null;
          if (!file || !serverId) return;
          if (skipsCropper(file))
            actions.uploadServerIcon(serverId, file).catch(ignoreFailure("the icon stays as it was"));
          else setIconCrop({ file, serverId });
        }}
      />
      <ImageCropper
        file={iconCrop?.file ?? null}
        {...cropFor("server-icon")}
        onCancel={() => setIconCrop(null)}
        onDone={(image) => {
          const serverId = iconCrop?.serverId;
          setIconCrop(null);
          if (serverId)
            actions.uploadServerIcon(serverId, image).catch(ignoreFailure("the icon stays as it was"));
        }}
      />
      {menu && (
        <ContextMenu position={menu.at} onClose={() => setMenu(null)}>
          <CopyMenuItem
            label="Copiar link de convite"
            value={inviteLink(menu.server.inviteCode)}
            onDone={() => setMenu(null)}
          />
          <CopyMenuItem
            label="Copiar só o código"
            value={menu.server.inviteCode}
            onDone={() => setMenu(null)}
          />
          <MenuSeparator />
          <MenuItem
            onSelect={() => {
              setMenu(null);
              actions.openServerSettings(menu.server.id);
            }}
          >
            Configurações do servidor
          </MenuItem>
          {mayManage(menu.server) && (
            <MenuItem
              onSelect={() => {
                iconFor.current = menu.server.id;
                setMenu(null);
                fileInput.current?.click();
              }}
            >
              Trocar ícone do servidor
            </MenuItem>
          )}
          {menu.server.ownerId === user?.id && (
            <>
              <MenuSeparator />
              <MenuItem
                danger
                onSelect={() => {
                  setMenu(null);
                  actions.openServerSettings(menu.server.id, "delete");
                }}
              >
                Excluir servidor
              </MenuItem>
            </>
          )}
        </ContextMenu>
      )}
    </div>
  );
}
