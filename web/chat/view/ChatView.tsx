import { AtSign } from "lucide-react";
import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentType,
  type DragEvent,
} from "react";
import { api } from "../../core/api.ts";
import { failureText, ignoreFailure } from "../../core/failures.ts";
import { Permission, hasPermission, memberColor, roleContextOf } from "../../core/permissions.ts";
import { BOT_USER_ID, type Message, type User } from "../../core/records.ts";
import type { ChatMessage } from "../../core/session/state.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { commandTableFor } from "../commands/bot-commands.ts";
import { MembersToggleButton, OpenNavButton } from "../../shell/layout/LayoutButtons.tsx";
import { useLayout } from "../../shell/layout/layout-context.tsx";
import { PAGE_EVENTS } from "../../shell/prefs/keys.ts";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { useDisplayNameOf, usePictureOf, useStatusOf } from "../../shell/session/session-hooks.ts";
import {
  chatBackgroundDim,
  chatBackgroundOf,
  hasChatBackgroundOverride,
  setChatBackground,
} from "../../shell/styles/chat-background.ts";
import { usePageEvents } from "../../shell/styles/page-events.ts";
import { pictureUrl } from "../content/addresses.ts";
import { cssUrl } from "../../shell/ui/css-url.ts";
import type { MentionCandidate } from "../mentions.ts";
import { BackgroundButton } from "./BackgroundButton.tsx";
import { Composer, type ComposerHandle } from "./Composer.tsx";
import { editedText } from "./InlineEditor.tsx";
import { MessageItem, type MessageItemProps } from "./MessageItem.tsx";
import { BeginningBlock, MessageList, type ChatBackground, type MessageListHandle } from "./MessageList.tsx";
import { MessageMenu, type MenuItem } from "./MessageMenu.tsx";
import { PinsButton } from "./PinsButton.tsx";

/** What the chat view is told about the conversation it shows. */
export type ChatTarget = { kind: "text"; name: string } | { kind: "dm"; other: User };

/** A conversation's call: the button in its header and the call shown above its messages. */
export interface DmCallViews {
  Button: ComponentType<{ dmId: string; other: User }>;
  Panel: ComponentType<{ dmId: string; other: User }>;
}

export interface ChatViewProps {
  channelId: string;
  target: ChatTarget;
  /** The call of a direct conversation; without it a conversation shows no call. */
  dmCall?: DmCallViews;
}

const BACKGROUND_UPLOAD_ERROR = "Não deu pra enviar o plano de fundo. Tente de novo.";
const noMessages: ChatMessage[] = [];

/** The chat background as a cover image; the address only ever inside a quoted url(). */
export function backgroundOf(address: string | null, dim: number): ChatBackground | null {
  if (!address) return null;
  return {
    image: { backgroundImage: cssUrl(address), backgroundSize: "cover", backgroundPosition: "center" },
    dim,
  };
}

function useChatBackground(channelId: string) {
  const [, redraw] = useState(0);
  const onEvent = useCallback(() => redraw((n) => n + 1), []);
  usePageEvents([PAGE_EVENTS.chatBg], onEvent);
  return {
    address: chatBackgroundOf(channelId),
    own: hasChatBackgroundOverride(channelId),
    dim: chatBackgroundDim(),
  };
}

/** One row: its author's status dot and picture are the only session values it reads, so other people's changes pass it by. */
const MessageRow = memo(function MessageRow(props: Omit<MessageItemProps, "status" | "picture">) {
  const { authorId, authorImage } = props.message;
  return (
    <MessageItem {...props} status={useStatusOf(authorId)} picture={usePictureOf(authorId, authorImage)} />
  );
});

/** One conversation: a server text channel or a direct conversation. */
export function ChatView(props: ChatViewProps) {
  return <Conversation key={props.channelId} {...props} />;
}

function Conversation({ channelId, target, dmCall }: ChatViewProps) {
  const { isMobile } = useLayout();
  const {
    ensureHistory,
    loadOlderMessages,
    loadMessagesUntil,
    sendMessage,
    editMessage,
    deleteMessage,
    pinMessage,
    openProfile,
    retryMessage,
    discardMessage,
  } = useSessionActions();
  const dm = target.kind === "dm";
  const user = useSessionSlice("account", (s) => s.user);
  const gatewayStatus = useSessionSlice("account", (s) => s.gatewayStatus);
  const isAdmin = useSessionSlice("account", (s) => s.access?.admin ?? false);
  const musicAccess = useSessionSlice("account", (s) => s.musicAccess);
  const activeServerId = useSessionSlice("navigation", (s) => s.activeServerId);
  const server = useSessionSlice("servers", (s) =>
    !dm && activeServerId ? (s.serverList.find((x) => x.id === activeServerId) ?? null) : null,
  );
  const messages = useSessionSlice("messages", (s) => s.messages[channelId] ?? noMessages);
  const pinChanges = useSessionSlice("messages", (s) => s.pinChanges[channelId] ?? 0);
  const blocks = useSessionSlice("people", (s) => s.blocks);
  const isBlocked = useCallback((userId: string) => blocks.has(userId), [blocks]);
  const resolveName = useDisplayNameOf();
  const name = target.kind === "dm" ? target.other.name : target.name;
  const moderator = !!server && !!user && hasPermission(roleContextOf(server, user.id), Permission.MODERATE);
  const mayPin = dm || moderator;
  const bot = target.kind === "dm" && target.other.id === BOT_USER_ID;
  const ownId = user?.id ?? null;
  const commands = commandTableFor({ botConversation: bot, serverChannel: !dm, isAdmin, musicAccess });

  const list = useRef<MessageListHandle>(null);
  const composer = useRef<ComposerHandle>(null);
  const [replyTo, setReplyTo] = useState<Message | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [confirmDeleteId, setConfirmDeleteId] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; message: ChatMessage } | null>(null);
  const [errorLine, setErrorLine] = useState<string | null>(null);
  const [showNewer, setShowNewer] = useState(false);
  const [pins, setPins] = useState<Message[]>([]);
  const [pinsOpen, setPinsOpen] = useState(false);
  const [bgUploading, setBgUploading] = useState(false);
  const [dragDepth, setDragDepth] = useState(0);
  const background = useChatBackground(channelId);

  const candidates = useMemo<MentionCandidate[]>(() => {
    if (target.kind === "dm") return user ? [target.other, user] : [target.other];
    return (server?.members ?? []).map((m) => ({
      id: m.id,
      name: m.name,
      username: m.username,
      image: m.image,
    }));
  }, [target, user, server]);

  useEffect(() => {
    void ensureHistory(channelId);
  }, [channelId, gatewayStatus, ensureHistory]);

  const reloadPins = useCallback(() => {
    api.getPins(channelId).then(
      (answer) => setPins(answer.messages),
      () => setPins([]),
    );
  }, [channelId]);
  // Asked when the conversation opens, on each connection (changes may have been missed while away) and when the
  // gateway tells of a pin change; never for a new message, which pins nothing.
  const connected = gatewayStatus === "connected";
  useEffect(reloadPins, [reloadPins, connected, pinChanges]);
  const [pinsSeenAt, setPinsSeenAt] = useState(messages.length);
  if (pinsSeenAt !== messages.length) {
    setPinsSeenAt(messages.length);
    setPinsOpen(false);
  }

  const loadOlder = useCallback(() => loadOlderMessages(channelId), [loadOlderMessages, channelId]);
  const loadUntil = useCallback(
    (id: string) => loadMessagesUntil(channelId, id),
    [loadMessagesUntil, channelId],
  );
  const jump = useCallback((id: string) => list.current?.jumpTo(id), []);
  const showFailure = useCallback((error: unknown) => setErrorLine(failureText(error)), []);
  const reply = useCallback((m: ChatMessage) => {
    setReplyTo(m);
    composer.current?.focus();
  }, []);
  const edit = useCallback((m: ChatMessage | null) => setEditingId(m?.id ?? null), []);
  const saveEdit = useCallback(
    (m: ChatMessage, text: string) => {
      setEditingId(null);
      const next = editedText(text, m.content);
      if (next !== null) editMessage(m.id, next).catch(showFailure);
    },
    [editMessage, showFailure],
  );
  const askDelete = useCallback((m: ChatMessage | null) => setConfirmDeleteId(m?.id ?? null), []);
  const remove = useCallback(
    (m: ChatMessage) => {
      setConfirmDeleteId(null);
      // The menu or hover bar that asked goes with the message; the focus goes back to writing.
      composer.current?.focus();
      deleteMessage(m.id).catch(showFailure);
    },
    [deleteMessage, showFailure],
  );
  const openMenu = useCallback((m: ChatMessage, x: number, y: number) => setMenu({ x, y, message: m }), []);
  const retry = useCallback(
    (m: ChatMessage) => void retryMessage(channelId, m.id),
    [retryMessage, channelId],
  );
  const discard = useCallback(
    (m: ChatMessage) => discardMessage(channelId, m.id),
    [discardMessage, channelId],
  );
  const togglePin = useCallback(
    // The service's message event that follows reloads the pins.
    (m: Message, pinned: boolean) => void pinMessage(m.id, pinned).catch(showFailure),
    [pinMessage, showFailure],
  );

  const renderMessage = (m: ChatMessage, head: boolean, highlighted: boolean) => {
    const own = m.authorId === ownId;
    const member = server?.members.find((x) => x.id === m.authorId);
    return (
      <MessageRow
        message={m}
        head={head}
        own={own}
        ownUserId={ownId}
        mayDelete={own || moderator}
        nameColor={server && member ? memberColor(server, member) : null}
        highlighted={highlighted}
        editing={editingId === m.id}
        confirmingDelete={confirmDeleteId === m.id}
        alwaysShowBar={isMobile}
        resolveName={resolveName}
        onMention={openProfile}
        onProfile={openProfile}
        onJump={jump}
        onReply={reply}
        onEdit={edit}
        onSaveEdit={saveEdit}
        onAskDelete={askDelete}
        onDelete={remove}
        onMenu={openMenu}
        onRetry={retry}
        onDiscard={discard}
      />
    );
  };

  const menuItems = (m: ChatMessage): MenuItem[] => {
    const own = m.authorId === ownId;
    const items: MenuItem[] = [{ label: "Responder", act: () => reply(m) }];
    if (own) items.push({ label: "Editar mensagem", act: () => edit(m) });
    if (m.content.trim() !== "")
      items.push({
        label: "Copiar texto",
        act: () =>
          void navigator.clipboard
            ?.writeText(m.content)
            .catch(ignoreFailure("the text stays on screen to copy by hand")),
      });
    if (mayPin || own)
      items.push({
        label: m.pinnedAt ? "Desafixar mensagem" : "Fixar mensagem",
        act: () => togglePin(m, !m.pinnedAt),
      });
    if (own || moderator)
      items.push({ label: "Apagar mensagem", danger: true, separatorBefore: true, act: () => remove(m) });
    return items;
  };

  const send = (text: string, to: Message | null) => sendMessage(channelId, text, to);
  const stickNow = () => list.current?.stickToBottom(false);

  const chooseBackground = async (file: File) => {
    setBgUploading(true);
    try {
      setChatBackground(await api.uploadChatBackground(file), channelId);
    } catch {
      setErrorLine(BACKGROUND_UPLOAD_ERROR);
    } finally {
      setBgUploading(false);
    }
  };

  const hasFiles = (event: DragEvent) => [...event.dataTransfer.types].includes("Files");
  const placeholder = bot
    ? isAdmin
      ? "Digite / pra ver os comandos da Murvela"
      : "Manda um miau pra Murvela 🐾"
    : dm
      ? `Mensagem para ${name}`
      : `Conversar em #${name}`;

  return (
    <section
      className="relative flex min-h-0 flex-1 flex-col"
      aria-label={dm ? name : `#${name}`}
      onDragEnter={(e) => hasFiles(e) && (e.preventDefault(), setDragDepth((d) => d + 1))}
      onDragOver={(e) => hasFiles(e) && e.preventDefault()}
      onDragLeave={(e) => hasFiles(e) && setDragDepth((d) => Math.max(0, d - 1))}
      onDrop={(e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        setDragDepth(0);
        composer.current?.addFiles([...e.dataTransfer.files]);
      }}
    >
      <header className="flex h-12 shrink-0 items-center gap-2 border-b border-line px-3 max-md:h-14">
        <OpenNavButton />
        {target.kind === "dm" ? (
          <button
            type="button"
            className="flex min-w-0 items-center gap-2"
            onClick={(e) => openProfile(target.other.id, e.clientX, e.clientY)}
          >
            <Avatar name={target.other.name} image={pictureUrl(target.other.image)} size={24} />
            <h1 className="truncate text-[15px] font-semibold [unicode-bidi:isolate]">{name}</h1>
          </button>
        ) : (
          <h1
            aria-label={`#${name}`}
            className="flex min-w-0 items-center gap-1 truncate text-[15px] font-semibold"
          >
            <span className="text-text-3" aria-hidden>
              #
            </span>
            <span className="truncate [unicode-bidi:isolate]">{name}</span>
          </h1>
        )}
        {gatewayStatus !== "connected" && <span className="text-[12px] text-text-3">reconectando…</span>}
        <div className="flex-1" />
        <PinsButton
          pins={pins}
          open={pinsOpen}
          mayUnpin={(m) => mayPin || m.authorId === ownId}
          onToggle={() => {
            setPinsOpen((o) => !o);
            reloadPins();
          }}
          onClose={() => setPinsOpen(false)}
          onUnpin={(m) => togglePin(m, false)}
          onJump={(m) => {
            setPinsOpen(false);
            jump(m.id);
          }}
        />
        <BackgroundButton
          set={background.address !== null}
          own={background.own}
          uploading={bgUploading}
          onChoose={(file) => void chooseBackground(file)}
          onUseGeneral={() => setChatBackground(null, channelId)}
          onNone={() => setChatBackground("none", channelId)}
        />
        {bot && (
          <button
            type="button"
            title="A Murvela não atende ligação — mas mia de volta"
            className="m2-press rounded-md bg-surface-2 px-3 py-1 text-[13px] text-text-1"
            onClick={() => {
              if (sendMessage(channelId, "miau 🐾")) stickNow();
              else setErrorLine("Sem conexão — a mensagem não foi enviada. Tente de novo.");
            }}
          >
            Miau
          </button>
        )}
        {target.kind === "dm" && !bot && dmCall && <dmCall.Button dmId={channelId} other={target.other} />}
        {!dm && <MembersToggleButton />}
      </header>
      {target.kind === "dm" && !bot && dmCall && <dmCall.Panel dmId={channelId} other={target.other} />}
      <MessageList
        ref={list}
        channelId={channelId}
        messages={messages}
        isBlocked={isBlocked}
        loadOlder={loadOlder}
        loadUntil={loadUntil}
        background={backgroundOf(background.address, background.dim)}
        beginning={
          <BeginningBlock
            dm={dm}
            name={name}
            image={target.kind === "dm" ? pictureUrl(target.other.image) : null}
            empty={messages.length === 0}
          />
        }
        renderMessage={renderMessage}
        onShowNewer={setShowNewer}
        keepDrawn={[editingId, confirmDeleteId]}
      />
      <Composer
        ref={composer}
        channelId={channelId}
        placeholder={placeholder}
        label={dm ? `Mensagem para ${name}` : `Mensagem para #${name}`}
        candidates={candidates}
        ownUserId={ownId}
        replyTo={replyTo}
        errorLine={errorLine}
        showNewer={showNewer}
        autoFocus={!isMobile}
        commands={commands}
        send={send}
        onReplyDone={() => setReplyTo(null)}
        onSent={stickNow}
        onShowNewer={() => list.current?.stickToBottom(true)}
        onError={setErrorLine}
      />
      {dragDepth > 0 && (
        <div className="pointer-events-none absolute inset-0 z-40 grid place-items-center bg-black/60">
          <div className="m2-pop rounded-xl px-8 py-6 text-center">
            <AtSign size={28} className="mx-auto mb-2 text-accent" aria-hidden />
            <div className="text-[16px] font-semibold text-text-1">Solte pra enviar</div>
            <div className="text-[13px] text-text-2">{dm ? `Para ${name}` : `Em #${name}`}</div>
          </div>
        </div>
      )}
      {menu && (
        <MessageMenu
          x={menu.x}
          y={menu.y}
          title={menu.message.authorName}
          items={() => menuItems(menu.message)}
          onClose={() => setMenu(null)}
        />
      )}
    </section>
  );
}
