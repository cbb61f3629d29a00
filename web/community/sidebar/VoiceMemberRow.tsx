import { HeadphoneOff, MicOff } from "lucide-react";
import type { DragEvent, MouseEvent } from "react";
import type { Participant } from "../../core/session/derived.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";

/** Someone in a voice room: their picture ringed while they speak, their live mark and their mute or deafness. */
export function VoiceMemberRow({
  person,
  speaking,
  movable,
  moving,
  onDragStart,
  onDragEnd,
  onClick,
  onMenu,
}: {
  person: Participant;
  speaking: boolean;
  movable: boolean;
  moving: boolean;
  onDragStart(event: DragEvent): void;
  onDragEnd(): void;
  onClick(event: MouseEvent): void;
  onMenu(event: MouseEvent): void;
}) {
  return (
    <li
      draggable={movable}
      onDragStart={movable ? onDragStart : undefined}
      onDragEnd={onDragEnd}
      className={`flex h-7 cursor-pointer items-center gap-2 rounded-[var(--radius-md)] px-1.5 text-[13px] text-text-2 hover:bg-surface-2 ${
        moving ? "opacity-40" : ""
      }`}
      onClick={onClick}
      onContextMenu={onMenu}
    >
      <span className={`rounded-full ${speaking ? "ring-2 ring-accent" : ""}`}>
        <Avatar name={person.name} image={person.image} size={24} />
      </span>
      <span className="min-w-0 flex-1 truncate">{person.name}</span>
      {person.sharing && (
        <span className="rounded bg-danger px-1 text-[9px] font-bold text-white uppercase">Live</span>
      )}
      {person.deafened ? (
        <HeadphoneOff size={13} aria-label="Ensurdecido (não está ouvindo)" className="text-text-3" />
      ) : (
        person.muted && <MicOff size={13} aria-label="Mutado" className="text-text-3" />
      )}
    </li>
  );
}
