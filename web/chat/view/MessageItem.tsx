import { Pencil, Pin, Reply, Trash2 } from "lucide-react";
import { memo, useState, type MouseEvent, type ReactNode } from "react";
import type { PresenceStatus } from "../../core/records.ts";
import type { ChatMessage } from "../../core/session/state.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { mentionsToPlainText } from "../../core/mentions.ts";
import type { OnMention, ResolveName } from "../MentionText.tsx";
import { MessageText } from "../MessageText.tsx";
import { messageTime } from "../times.ts";
import { pictureUrl } from "../content/addresses.ts";
import { InlineEditor } from "./InlineEditor.tsx";

export const replyQuote = (text: string) => mentionsToPlainText(text, () => "…");

export interface MessageItemProps {
  message: ChatMessage;
  head: boolean;
  own: boolean;
  ownUserId: string | null;
  mayDelete: boolean;
  nameColor: string | null;
  status: PresenceStatus;
  /** The author's picture as the session knows it now, which may be newer than the one the message carried. */
  picture: string | null;
  highlighted: boolean;
  editing: boolean;
  confirmingDelete: boolean;
  alwaysShowBar: boolean;
  resolveName: ResolveName;
  onMention: OnMention;
  onProfile(userId: string, x: number, y: number): void;
  onJump(messageId: string): void;
  onReply(message: ChatMessage): void;
  onEdit(message: ChatMessage | null): void;
  onSaveEdit(message: ChatMessage, text: string): void;
  onAskDelete(message: ChatMessage | null): void;
  onDelete(message: ChatMessage): void;
  onMenu(message: ChatMessage, x: number, y: number): void;
  onRetry(message: ChatMessage): void;
  onDiscard(message: ChatMessage): void;
}

function BarButton({ label, onClick, children }: { label: string; onClick(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      className="m2-press grid size-7 place-items-center rounded text-text-2 hover:bg-surface-3 hover:text-text-1"
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function HoverBar(p: MessageItemProps) {
  const { message } = p;
  if (p.confirmingDelete)
    return (
      <div className="m2-pop absolute -top-4 right-3 z-10 flex items-center gap-1 rounded-md px-2 py-0.5 text-[12px]">
        <span className="text-text-2">Apagar?</span>
        <button
          type="button"
          className="rounded px-2 py-0.5 hover:bg-surface-3"
          onClick={() => p.onAskDelete(null)}
        >
          Não
        </button>
        <button
          type="button"
          className="rounded px-2 py-0.5 text-danger hover:bg-surface-3"
          onClick={() => p.onDelete(message)}
        >
          Sim
        </button>
      </div>
    );
  return (
    <div className="m2-pop absolute -top-4 right-3 z-10 flex items-center gap-0.5 rounded-md p-0.5">
      <BarButton label="Responder" onClick={() => p.onReply(message)}>
        <Reply size={15} aria-hidden />
      </BarButton>
      {p.own && (
        <BarButton label="Editar" onClick={() => p.onEdit(message)}>
          <Pencil size={14} aria-hidden />
        </BarButton>
      )}
      {p.mayDelete && (
        <BarButton label="Apagar" onClick={() => p.onAskDelete(message)}>
          <Trash2 size={14} aria-hidden />
        </BarButton>
      )}
    </div>
  );
}

function Body(p: MessageItemProps) {
  const { message } = p;
  if (p.editing)
    return (
      <InlineEditor
        initial={message.content}
        onSave={(text) => p.onSaveEdit(message, text)}
        onCancel={() => p.onEdit(null)}
      />
    );
  return (
    <MessageText
      text={message.content}
      editedAt={message.editedAt}
      resolveName={p.resolveName}
      ownUserId={p.ownUserId}
      onMention={p.onMention}
    />
  );
}

/** One message of the list: a group head with its author and time, or a grouped body. */
export const MessageItem = memo(function MessageItem(p: MessageItemProps) {
  const { message } = p;
  const live = !message.pending && message.failed === undefined;
  // The bar is made only while the pointer is over the message: a long history scrolls through many rows, and
  // each would otherwise make its buttons to hide them.
  const [hovered, setHovered] = useState(false);
  const profile = (event: MouseEvent) => p.onProfile(message.authorId, event.clientX, event.clientY);
  return (
    <div
      id={`msg-${message.id}`}
      data-pending={message.pending || undefined}
      className={`relative px-4 transition-colors hover:bg-[rgb(var(--surface-1-rgb)/60%)] ${p.head ? "mt-3 pt-1" : ""} ${
        message.pending ? "opacity-50" : ""
      } ${p.highlighted ? "bg-[rgb(var(--accent-rgb)/0.14)]" : ""}`}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onContextMenu={
        live
          ? (event) => {
              event.preventDefault();
              p.onMenu(message, event.clientX, event.clientY);
            }
          : undefined
      }
    >
      {p.head && message.replyTo && (
        <button
          type="button"
          title="Ir para a mensagem"
          className="ml-12 flex max-w-[calc(100%-3rem)] items-center gap-1 overflow-hidden text-[12px] whitespace-nowrap text-text-3 hover:text-text-1"
          onClick={() => p.onJump(message.replyTo!.id)}
        >
          <Reply size={12} className="shrink-0 -scale-x-100" aria-hidden />
          <span className="max-w-[40%] shrink-0 truncate font-semibold [unicode-bidi:isolate]">
            {message.replyTo.authorName}
          </span>
          <span className="min-w-0 truncate [unicode-bidi:isolate]">
            {replyQuote(message.replyTo.content)}
          </span>
        </button>
      )}
      {/* The body keeps its place in the tree whether or not the message heads a group, so an edit being typed
          survives the message becoming a head or being grouped. */}
      <div className={p.head ? "flex gap-3" : "pl-[52px]"}>
        {p.head && (
          <button
            type="button"
            className="mt-0.5 shrink-0 self-start"
            aria-label={message.authorName}
            onClick={profile}
          >
            <Avatar name={message.authorName} image={pictureUrl(p.picture)} size={40} status={p.status} />
          </button>
        )}
        <div className="min-w-0 flex-1">
          {p.head && (
            <div className="flex items-baseline gap-2">
              <button
                type="button"
                className="truncate text-[15px] font-semibold text-text-1 [unicode-bidi:isolate] hover:underline"
                style={p.nameColor ? { color: p.nameColor } : undefined}
                onClick={profile}
              >
                {message.authorName}
              </button>
              <span className="shrink-0 text-[11px] text-text-3">{messageTime(message.createdAt)}</span>
              {message.pinnedAt ? (
                <Pin size={12} className="shrink-0 text-accent" aria-label="Fixada" />
              ) : null}
            </div>
          )}
          <Body {...p} />
        </div>
      </div>
      {message.failed !== undefined && (
        <div className="pl-[52px] text-[12px] text-danger">
          Não foi enviada: {message.failed}{" "}
          <button type="button" className="underline" onClick={() => p.onRetry(message)}>
            Tentar de novo
          </button>{" "}
          ·{" "}
          <button type="button" className="underline" onClick={() => p.onDiscard(message)}>
            Descartar
          </button>
        </div>
      )}
      {live && !p.editing && (hovered || p.alwaysShowBar || p.confirmingDelete) && <HoverBar {...p} />}
    </div>
  );
});
