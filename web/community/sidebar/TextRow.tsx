import { BellOff, Hash } from "lucide-react";
import type { DragEvent, MouseEvent } from "react";
import type { TextChannel } from "../../core/records.ts";
import { useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { badgeText } from "../rail/rail-model.ts";
import type { DropHandlers } from "./drop-look.ts";
import { DropLine } from "./DropLine.tsx";

/** A text channel's row: its unread and mention badges, its muted bell, and its drag. */
export function TextRow({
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
