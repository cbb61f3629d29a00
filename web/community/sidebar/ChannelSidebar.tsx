// The open server's channels and voice rooms, with who is in each room, and their menus and drags.
import {
  BellOff,
  ChevronDown,
  ChevronRight,
  Hash,
  HeadphoneOff,
  MicOff,
  Plus,
  Search,
  Volume2,
} from "lucide-react";
import { useState, type DragEvent, type MouseEvent, type ReactNode } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { Permission, hasPermission, roleContextOf } from "../../core/permissions.ts";
import {
  BOT_USER_ID,
  type Category,
  type ChannelKind,
  type Server,
  type TextChannel,
} from "../../core/records.ts";
import { viewedChannelIdOf } from "../../core/session/state.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { alertDialog, confirmDialog } from "../../shell/dialogs/dialog-queue.ts";
import { useIsMobile, useLayout } from "../../shell/layout/layout-context.tsx";
import { PAGE_EVENTS, dispatchPageEvent } from "../../shell/prefs/keys.ts";
import { useSession, useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import {
  ContextMenu,
  CopyMenuItem,
  MenuItem,
  MenuLabel,
  MenuSeparator,
  type MenuPosition,
} from "../../shell/ui/ContextMenu.tsx";
import { UserContextMenu } from "../menus/UserContextMenu.tsx";
import { badgeText } from "../rail/rail-model.ts";
import { NoServersWelcome } from "../rail/NoServersWelcome.tsx";
import type { Participant } from "../../core/session/derived.ts";
import { readCollapsed, writeCollapsed } from "./collapsed.ts";
import {
  ZONE_ID,
  categoryKey,
  categoryOnCategory,
  channelOnChannel,
  edgeOf,
  groupList,
  indicatorFor,
  mayDragPerson,
  placementToSend,
  sameIndicator,
  showsUncategorisedZone,
  type DragItem,
  type DropSpot,
  type Edge,
  type Indicator,
} from "./drop-rules.ts";
import { InviteFriendsDialog } from "./InviteFriendsDialog.tsx";
import { TextPromptDialog } from "./TextPromptDialog.tsx";
import { pagePoint, pageRect } from "../../shell/styles/ui-scale.ts";

type Menu =
  | { at: MenuPosition; of: "server" }
  | { at: MenuPosition; of: "category"; category: Category }
  | { at: MenuPosition; of: "channel"; kind: ChannelKind; channel: TextChannel }
  | { at: MenuPosition; of: "person"; userId: string; name: string };

interface Prompt {
  title: string;
  placeholder: string;
  submitLabel: string;
  initial?: string;
  run(text: string): Promise<unknown>;
}

const at = (event: MouseEvent): MenuPosition => ({ x: event.clientX, y: event.clientY });
const serverAt = (pos: MenuPosition): Menu => ({ at: pos, of: "server" });

function lineClass(indicator: Indicator | null, id: string): string {
  if (!indicator || !("line" in indicator) || indicator.line !== id) return "";
  return indicator.edge === "before" ? "m2-drop-before" : "m2-drop-after";
}
const intoClass = (indicator: Indicator | null, id: string) =>
  indicator && "into" in indicator && indicator.into === id
    ? "bg-[rgb(var(--accent-rgb)/10%)] ring-1 ring-accent"
    : "";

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
  const viewedChannelId = useSessionSlice("navigation", viewedChannelIdOf);
  const mutedChannels = useSessionSlice("reads", (s) => s.mutedChannels);
  const { closeNav } = useLayout();
  const mine = roleContextOf(server, myId);
  const mayManage = hasPermission(mine, Permission.MANAGE_CHANNELS);
  const mayModerate = hasPermission(mine, Permission.MODERATE);

  const [collapsed, setCollapsed] = useState(readCollapsed);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [prompt, setPrompt] = useState<Prompt | null>(null);
  const [inviting, setInviting] = useState(false);
  const [drag, setDrag] = useState<DragItem | null>(null);
  const [indicator, setIndicatorState] = useState<Indicator | null>(null);

  // Replaced only when it really changes, so a drag moving inside one row renders nothing.
  const setIndicator = (next: Indicator | null) =>
    setIndicatorState((held) => (sameIndicator(held, next) ? held : next));
  const endDrag = () => {
    setDrag(null);
    setIndicator(null);
  };

  const toggleCollapsed = (id: string) => {
    const next = new Set(collapsed);
    if (!next.delete(id)) next.add(id);
    setCollapsed(next);
    writeCollapsed(next);
  };

  // --- drag and drop: the drop is decided from the recorded drag item alone, never from the drag's data ---

  const dragFrom = (item: DragItem, id: string) => (event: DragEvent) => {
    event.stopPropagation();
    event.dataTransfer.effectAllowed = "move";
    event.dataTransfer.setData("text/plain", id);
    setDrag(item);
    setIndicator(null);
  };

  // A voice room's edge is its own button's: the people listed under it do not count.
  const shownAt = (event: DragEvent, item: DragItem, spot: DropSpot) => {
    const area = event.currentTarget as HTMLElement;
    const box = pageRect(area.querySelector("[data-drop-edge]") ?? area);
    const edge = edgeOf(pagePoint({ x: event.clientX, y: event.clientY }).y, box);
    return { edge, shown: indicatorFor(item, spot, edge) };
  };

  const dropTarget = (spot: DropSpot) => ({
    onDragOver: (event: DragEvent) => {
      const shown = drag && shownAt(event, drag, spot).shown;
      if (!shown) return;
      event.preventDefault();
      event.stopPropagation();
      event.dataTransfer.dropEffect = "move";
      setIndicator(shown);
    },
    onDrop: (event: DragEvent) => {
      const item = drag;
      endDrag();
      const landed = item && shownAt(event, item, spot);
      if (!item || !landed?.shown) return;
      event.preventDefault();
      event.stopPropagation();
      drop(item, spot, landed.edge);
    },
  });

  const place = (placement: ReturnType<typeof channelOnChannel>) => {
    const send = placementToSend(server, placement);
    if (send)
      actions
        .placeChannel(send.kind, send.id, send.categoryId, send.index)
        .catch(ignoreFailure("the session puts the old order back"));
  };

  const drop = (item: DragItem, spot: DropSpot, edge: Edge) => {
    if (item.type === "channel") {
      if (spot.type === "channel") place(channelOnChannel(server, item, spot, edge));
      else if (spot.type === "category")
        place({ kind: item.kind, id: item.id, categoryId: spot.id, index: 0 });
      else place({ kind: item.kind, id: item.id, categoryId: null, index: 0 });
    } else if (item.type === "category" && spot.type === "category") {
      const index = categoryOnCategory(server, item.id, spot.id, edge);
      if (index !== null)
        actions.placeCategory(item.id, index).catch(ignoreFailure("the session puts the old order back"));
    } else if (
      item.type === "user" &&
      spot.type === "channel" &&
      spot.kind === "voice" &&
      spot.id !== item.roomId
    ) {
      if (item.userId === myId) void joinRoom(spot.id);
      else
        actions
          .moderate(server.id, item.userId, "move", spot.id)
          .catch(ignoreFailure("the rooms show where the service says people are"));
    }
  };

  // --- actions ---

  const joinRoom = (roomId: string) =>
    actions.joinRoom(roomId).catch(ignoreFailure("the session reports a failed join itself"));

  const createPrompt = (kind: ChannelKind | "category", categoryId: string | null): Prompt =>
    kind === "category"
      ? {
          title: "Criar categoria",
          placeholder: "ex. Jogos",
          submitLabel: "Criar",
          run: (name) => actions.createCategory(server.id, name),
        }
      : {
          title: kind === "text" ? "Criar canal de texto" : "Criar sala de voz",
          placeholder: kind === "text" ? "ex. memes" : "ex. Sala 2",
          submitLabel: "Criar",
          run: (name) => actions.createChannel(server.id, kind, name, categoryId),
        };

  const deleteChannel = async (kind: ChannelKind, channel: TextChannel) => {
    const text = kind === "text";
    const confirmed = await confirmDialog({
      danger: true,
      title: text ? `Excluir #${channel.name}?` : `Excluir a sala "${channel.name}"?`,
      message: text
        ? "Todas as mensagens desse canal somem pra todo mundo. Não dá pra desfazer."
        : "A sala some do servidor. Se tiver gente dentro, esvazie antes.",
      confirmLabel: text ? "Excluir canal" : "Excluir sala",
    });
    if (confirmed !== true) return;
    try {
      await actions.deleteChannel(kind, channel.id);
    } catch (error) {
      const message = error instanceof Error && error.message.trim() ? error.message : "Tenta de novo.";
      await alertDialog({ title: "Não deu para excluir", message });
    }
  };

  const quiet = (promise: Promise<unknown>) =>
    void promise.catch(ignoreFailure("the list follows the server as the session holds it"));

  // --- menus ---

  const choose = (run: () => void) => () => {
    setMenu(null);
    run();
  };

  const serverMenu = () => [
    <MenuItem key="invite" onSelect={choose(() => setInviting(true))}>
      Convidar amigos
    </MenuItem>,
    <CopyMenuItem key="copy" label="Copiar convite" value={server.inviteCode} onDone={() => setMenu(null)} />,
    <MenuItem key="settings" onSelect={choose(() => actions.openServerSettings(server.id))}>
      Configurações do servidor
    </MenuItem>,
    ...(mayManage
      ? [
          <MenuSeparator key="sep" />,
          <MenuItem key="text" onSelect={choose(() => setPrompt(createPrompt("text", null)))}>
            Criar canal de texto
          </MenuItem>,
          <MenuItem key="voice" onSelect={choose(() => setPrompt(createPrompt("voice", null)))}>
            Criar sala de voz
          </MenuItem>,
          <MenuItem key="category" onSelect={choose(() => setPrompt(createPrompt("category", null)))}>
            Criar categoria
          </MenuItem>,
        ]
      : []),
  ];

  const categoryMenu = (category: Category) =>
    mayManage
      ? [
          <MenuLabel key="label">{category.name}</MenuLabel>,
          <MenuItem key="text" onSelect={choose(() => setPrompt(createPrompt("text", category.id)))}>
            Criar canal de texto
          </MenuItem>,
          <MenuItem key="voice" onSelect={choose(() => setPrompt(createPrompt("voice", category.id)))}>
            Criar sala de voz
          </MenuItem>,
          <MenuSeparator key="sep1" />,
          <MenuItem key="up" onSelect={choose(() => quiet(actions.moveCategory(category.id, "up")))}>
            Mover para cima
          </MenuItem>,
          <MenuItem key="down" onSelect={choose(() => quiet(actions.moveCategory(category.id, "down")))}>
            Mover para baixo
          </MenuItem>,
          <MenuSeparator key="sep2" />,
          <MenuItem
            key="rename"
            onSelect={choose(() =>
              setPrompt({
                title: "Renomear categoria",
                placeholder: "Novo nome",
                submitLabel: "Salvar",
                initial: category.name,
                run: (name) => actions.renameCategory(category.id, name),
              }),
            )}
          >
            Renomear categoria
          </MenuItem>,
          <MenuItem key="delete" danger onSelect={choose(() => quiet(actions.deleteCategory(category.id)))}>
            Excluir categoria
          </MenuItem>,
        ]
      : [];

  const channelMenu = (kind: ChannelKind, channel: TextChannel, muted: boolean) => {
    const entries: ReactNode[] = [];
    if (kind === "text") {
      if (!mayManage) entries.push(<MenuLabel key="name">{channel.name}</MenuLabel>);
      entries.push(
        <MenuItem key="mute" onSelect={choose(() => actions.toggleChannelMute(channel.id))}>
          {muted ? "Reativar notificações" : "Silenciar canal"}
        </MenuItem>,
      );
      if (mayManage) entries.push(<MenuSeparator key="sep0" />);
    }
    if (!mayManage) return entries;
    const others = server.categories.filter((c) => c.id !== channel.categoryId);
    entries.push(
      <MenuLabel key="label">{channel.name}</MenuLabel>,
      <MenuItem key="up" onSelect={choose(() => quiet(actions.moveChannel(kind, channel.id, "up")))}>
        Mover para cima
      </MenuItem>,
      <MenuItem key="down" onSelect={choose(() => quiet(actions.moveChannel(kind, channel.id, "down")))}>
        Mover para baixo
      </MenuItem>,
    );
    if (server.categories.length > 0 || channel.categoryId !== null) {
      entries.push(<MenuSeparator key="sep1" />, <MenuLabel key="to">Mover para</MenuLabel>);
      for (const c of others)
        entries.push(
          <MenuItem
            key={`to-${c.id}`}
            onSelect={choose(() => quiet(actions.moveChannelToCategory(kind, channel.id, c.id)))}
          >
            {c.name}
          </MenuItem>,
        );
      if (channel.categoryId !== null)
        entries.push(
          <MenuItem
            key="to-none"
            onSelect={choose(() => quiet(actions.moveChannelToCategory(kind, channel.id, null)))}
          >
            Sem categoria
          </MenuItem>,
        );
    }
    entries.push(
      <MenuSeparator key="sep2" />,
      <MenuItem
        key="rename"
        onSelect={choose(() =>
          setPrompt({
            title: kind === "text" ? "Renomear canal" : "Renomear sala",
            placeholder: "Novo nome",
            submitLabel: "Salvar",
            initial: channel.name,
            run: (name) => actions.renameChannel(kind, channel.id, name),
          }),
        )}
      >
        Renomear
      </MenuItem>,
      <MenuItem key="delete" danger onSelect={choose(() => void deleteChannel(kind, channel))}>
        {kind === "text" ? "Excluir canal" : "Excluir sala"}
      </MenuItem>,
    );
    return entries;
  };

  const openMenu = (next: (at: MenuPosition) => Menu) => (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    setMenu(next(at(event)));
  };

  // --- rows ---

  const rowsOf = (categoryId: string | null) => (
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

  let menuEntries: ReactNode[] = [];
  if (menu?.of === "server") menuEntries = serverMenu();
  else if (menu?.of === "category") menuEntries = categoryMenu(menu.category);
  else if (menu?.of === "channel")
    menuEntries = channelMenu(menu.kind, menu.channel, mutedChannels.has(menu.channel.id));

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <button
        type="button"
        title="Opções do servidor"
        className="m2-side-head flex h-12 shrink-0 items-center gap-2 px-4 text-left font-semibold hover:bg-surface-2 max-md:h-14"
        onClick={openMenu(serverAt)}
        onContextMenu={openMenu(serverAt)}
      >
        <span className="min-w-0 flex-1 truncate">{server.name}</span>
        <ChevronDown size={16} aria-hidden />
      </button>
      <button
        type="button"
        className="mx-2 mb-2 flex items-center gap-2 rounded-[var(--radius-md)] bg-surface-2 px-3 py-1.5 text-[13px] text-text-3 hover:text-text-1"
        onClick={() => {
          dispatchPageEvent(PAGE_EVENTS.quickSwitcher);
          closeNav();
        }}
      >
        <Search size={14} aria-hidden />
        Buscar em tudo
      </button>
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
        {server.categories.map((category) => {
          const shut = collapsed.has(category.id);
          const key = categoryKey(category.id);
          return (
            <div
              key={category.id}
              className={`mt-3 rounded-[var(--radius-md)] ${intoClass(indicator, key)} ${
                drag?.type === "category" && drag.id === category.id ? "opacity-40" : ""
              }`}
            >
              <div
                className={`group relative flex items-center gap-1 px-1 py-1 ${lineClass(indicator, key)}`}
                draggable={mayManage}
                onDragStart={
                  mayManage ? dragFrom({ type: "category", id: category.id }, category.id) : undefined
                }
                onDragEnd={endDrag}
                onContextMenu={openMenu((pos) => ({ at: pos, of: "category", category }))}
                {...dropTarget({ type: "category", id: category.id })}
              >
                <button
                  type="button"
                  aria-expanded={!shut}
                  className="flex min-w-0 flex-1 items-center gap-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase hover:text-text-1"
                  onClick={() => toggleCollapsed(category.id)}
                >
                  {shut ? <ChevronRight size={12} aria-hidden /> : <ChevronDown size={12} aria-hidden />}
                  <span className="truncate">{category.name}</span>
                </button>
                <button
                  type="button"
                  title="Adicionar canal"
                  aria-label={`Adicionar canal em ${category.name}`}
                  className="text-text-3 opacity-0 group-hover:opacity-100 hover:text-text-1 focus-visible:opacity-100"
                  onClick={openMenu((pos) => ({ at: pos, of: "category", category }))}
                >
                  <Plus size={14} aria-hidden />
                </button>
              </div>
              {!shut && rowsOf(category.id)}
            </div>
          );
        })}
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

interface DropHandlers {
  onDragOver(event: DragEvent): void;
  onDrop(event: DragEvent): void;
}

/** The accent line a drop would go to, drawn inside the row's top or bottom edge. */
function DropLine({ className }: { className: string }) {
  if (!className) return null;
  return (
    <span
      aria-hidden
      className={`pointer-events-none absolute inset-x-1 h-0.5 rounded bg-accent ${
        className === "m2-drop-before" ? "top-0" : "bottom-0"
      }`}
    />
  );
}

function TextRow({
  channel,
  active,
  dragging,
  lineClass,
  draggable,
  onDragStart,
  onDragEnd,
  drop,
  onClick,
  onMenu,
}: {
  channel: TextChannel;
  active: boolean;
  dragging: boolean;
  lineClass: string;
  draggable: boolean;
  onDragStart(event: DragEvent): void;
  onDragEnd(): void;
  drop: DropHandlers;
  onClick(): void;
  onMenu(event: MouseEvent): void;
}) {
  const unread = useSessionSlice("reads", (s) => s.channelUnread[channel.id] ?? 0);
  const mentions = useSessionSlice("reads", (s) => s.channelMentions[channel.id] ?? 0);
  const muted = useSessionSlice("reads", (s) => s.mutedChannels.has(channel.id));
  const look = active
    ? "is-active text-text-1"
    : unread > 0 || mentions > 0
      ? "font-semibold text-text-1"
      : muted
        ? "text-text-3 opacity-60"
        : "text-text-2";
  return (
    <div className={`relative ${dragging ? "opacity-40" : ""}`} {...drop}>
      <button
        type="button"
        draggable={draggable}
        onDragStart={draggable ? onDragStart : undefined}
        onDragEnd={onDragEnd}
        aria-current={active ? "true" : undefined}
        className={`m2-row flex h-8 w-full items-center gap-1.5 px-2 text-left text-[14px] hover:bg-surface-2 max-md:h-11 ${look}`}
        onClick={onClick}
        onContextMenu={onMenu}
      >
        <Hash size={16} aria-hidden className="shrink-0 text-text-3" />
        <span className="min-w-0 flex-1 truncate">{channel.name}</span>
        {muted && <BellOff size={13} aria-label="Canal silenciado" className="shrink-0 text-text-3" />}
        {!active && mentions > 0 ? (
          <span
            title="Você foi marcado"
            className="rounded-full bg-danger px-1.5 text-[10px] leading-[18px] font-bold text-white"
          >
            {badgeText(mentions)}
          </span>
        ) : (
          !active &&
          unread > 0 && (
            <span className="rounded-full bg-accent px-1.5 text-[10px] leading-[18px] font-bold text-white">
              {badgeText(unread)}
            </span>
          )
        )}
      </button>
      <DropLine className={lineClass} />
    </div>
  );
}

function VoiceRow({
  room,
  viewed,
  dragging,
  lineClass,
  intoClass,
  draggable,
  mayDragPerson,
  onDragStart,
  onDragEnd,
  drop,
  onClick,
  onMenu,
  onPersonMenu,
  onPersonClick,
}: {
  room: TextChannel;
  viewed: boolean;
  dragging: DragItem | null;
  lineClass: string;
  intoClass: string;
  draggable: boolean;
  mayDragPerson(personId: string): boolean;
  onDragStart(item: DragItem, id: string): (event: DragEvent) => void;
  onDragEnd(): void;
  drop(spot: DropSpot): DropHandlers;
  onClick(): void;
  onMenu(event: MouseEvent): void;
  onPersonMenu(event: MouseEvent, person: Participant): void;
  onPersonClick(event: MouseEvent, person: Participant): void;
}) {
  const presence = useSession();
  const people = presence.participantsOf(room.id);
  const connected = presence.connectedRoomId === room.id;
  const spot: DropSpot = { type: "channel", kind: "voice", id: room.id, categoryId: room.categoryId };
  return (
    <div
      className={`relative rounded-[var(--radius-md)] ${intoClass} ${
        dragging?.type === "channel" && dragging.id === room.id ? "opacity-40" : ""
      }`}
      {...drop(spot)}
    >
      <button
        data-drop-edge
        type="button"
        draggable={draggable}
        onDragStart={
          draggable
            ? onDragStart(
                { type: "channel", kind: "voice", id: room.id, categoryId: room.categoryId },
                room.id,
              )
            : undefined
        }
        onDragEnd={onDragEnd}
        className={`m2-row flex h-8 w-full items-center gap-1.5 px-2 text-left text-[14px] hover:bg-surface-2 max-md:h-11 ${
          viewed || connected ? "is-active text-text-1" : "text-text-2"
        }`}
        onClick={onClick}
        onContextMenu={onMenu}
      >
        <Volume2 size={16} aria-hidden className={`shrink-0 ${connected ? "text-accent" : "text-text-3"}`} />
        <span className="min-w-0 flex-1 truncate">{room.name}</span>
      </button>
      {people.length > 0 && (
        <ul aria-label={`Na sala ${room.name}`} className="pb-1 pl-7">
          {people.map((person) => {
            const speaking = connected && !person.muted && presence.speakingIds.has(person.id);
            const movable = mayDragPerson(person.id);
            const moving = dragging?.type === "user" && dragging.userId === person.id;
            return (
              <li
                key={person.id}
                draggable={movable}
                onDragStart={
                  movable
                    ? onDragStart({ type: "user", userId: person.id, roomId: room.id }, person.id)
                    : undefined
                }
                onDragEnd={onDragEnd}
                className={`flex h-7 cursor-pointer items-center gap-2 rounded-[var(--radius-md)] px-1.5 text-[13px] text-text-2 hover:bg-surface-2 ${
                  moving ? "opacity-40" : ""
                }`}
                onClick={(event) => onPersonClick(event, person)}
                onContextMenu={(event) => onPersonMenu(event, person)}
              >
                <span className={`rounded-full ${speaking ? "ring-2 ring-accent" : ""}`}>
                  <Avatar name={person.name} image={person.image} size={24} />
                </span>
                <span className="min-w-0 flex-1 truncate">{person.name}</span>
                {person.sharing && (
                  <span className="rounded bg-danger px-1 text-[9px] font-bold text-white uppercase">
                    Live
                  </span>
                )}
                {person.deafened ? (
                  <HeadphoneOff
                    size={13}
                    aria-label="Ensurdecido (não está ouvindo)"
                    className="text-text-3"
                  />
                ) : (
                  person.muted && <MicOff size={13} aria-label="Mutado" className="text-text-3" />
                )}
              </li>
            );
          })}
        </ul>
      )}
      <DropLine className={lineClass} />
    </div>
  );
}
