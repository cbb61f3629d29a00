import { Pin } from "lucide-react";
import type { Message } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { pictureUrl } from "../content/addresses.ts";
import { replyQuote } from "./MessageItem.tsx";

export interface PinsButtonProps {
  pins: readonly Message[];
  open: boolean;
  mayUnpin(message: Message): boolean;
  onToggle(): void;
  onClose(): void;
  onUnpin(message: Message): void;
  onJump(message: Message): void;
}

/** The header's pins button and its popover. */
export function PinsButton({ pins, open, mayUnpin, onToggle, onClose, onUnpin, onJump }: PinsButtonProps) {
  return (
    <div className="relative">
      <button
        type="button"
        aria-label="Mensagens fixadas"
        title="Mensagens fixadas"
        className={`m2-press flex h-8 items-center gap-1 rounded px-2 ${pins.length > 0 ? "text-accent" : "text-text-2"}`}
        onClick={onToggle}
      >
        <Pin size={16} aria-hidden />
        {pins.length > 0 && <span className="text-[12px] font-semibold">{pins.length}</span>}
      </button>
      {open && (
        <div
          className="m2-pop absolute top-9 right-0 z-30 max-h-[60vh] w-[320px] overflow-y-auto rounded-lg p-2"
          onMouseLeave={onClose}
        >
          <div className="px-1 pb-1 text-[12px] font-semibold text-text-2">Fixadas</div>
          {pins.length === 0 && <p className="px-1 py-2 text-[13px] text-text-3">Nenhuma mensagem fixada.</p>}
          {pins.map((m) => (
            <div key={m.id} className="rounded-md p-1.5 hover:bg-surface-2">
              <div className="flex items-center gap-1.5 text-[12px]">
                <Avatar name={m.authorName} image={pictureUrl(m.authorImage)} size={18} />
                <span className="min-w-0 flex-1 truncate font-semibold text-text-1">{m.authorName}</span>
                {mayUnpin(m) && (
                  <button type="button" className="text-text-3 hover:text-text-1" onClick={() => onUnpin(m)}>
                    Desafixar
                  </button>
                )}
              </div>
              <button
                type="button"
                title="Ir pra mensagem"
                className="line-clamp-3 w-full text-left text-[13px] text-text-2"
                onClick={() => onJump(m)}
              >
                {replyQuote(m.content)}
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
