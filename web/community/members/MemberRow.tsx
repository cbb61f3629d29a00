import { Crown, Volume2 } from "lucide-react";
import type { MouseEvent } from "react";
import type { PresenceStatus } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";

interface Props {
  name: string;
  image: string | null | undefined;
  color?: string | null;
  inRoom: boolean;
  owner?: boolean;
  dim?: boolean;
  isSelf?: boolean;
  game?: string | null;
  status: PresenceStatus;
  onContextMenu(event: MouseEvent): void;
  onClick(event: MouseEvent): void;
}

export function MemberRow({
  name,
  image,
  color = null,
  inRoom,
  owner = false,
  dim = false,
  isSelf = false,
  game = null,
  status,
  onContextMenu,
  onClick,
}: Props) {
  return (
    <button
      type="button"
      className={`m2-row flex h-10 w-full items-center gap-2.5 px-2 text-left hover:bg-surface-2 ${dim ? "opacity-45" : ""}`}
      onClick={onClick}
      onContextMenu={onContextMenu}
    >
      <Avatar name={name} image={image} size={32} status={status} />
      <span className="min-w-0 flex-1">
        <span className="block truncate text-[13px] font-medium" style={color ? { color } : undefined}>
          {name}
          {isSelf && " (você)"}
        </span>
        {game && (
          <span className="block truncate text-[11px] text-text-3">
            Jogando <strong className="font-semibold">{game}</strong>
          </span>
        )}
      </span>
      {owner && <Crown size={14} aria-label="Dono" className="shrink-0 text-[#f0b072]" />}
      {inRoom && <Volume2 size={14} aria-hidden className="shrink-0 text-text-3" />}
    </button>
  );
}
