import { Volume2 } from "lucide-react";
import type { DragEvent, MouseEvent } from "react";
import type { TextChannel } from "../../core/records.ts";
import type { Participant } from "../../core/session/derived.ts";
import { useSession, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import type { DropHandlers } from "./drop-look.ts";
import type { DragItem, DropSpot } from "./drop-rules.ts";
import { DropLine } from "./DropLine.tsx";
import { VoiceMemberRow } from "./VoiceMemberRow.tsx";

/** A voice room's row and, under it, who is in the room. */
export function VoiceRow({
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
  const speakingIds = useSessionSlice("calls", (s) => s.speakingIds);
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
          {people.map((person) => (
            <VoiceMemberRow
              key={person.id}
              person={person}
              speaking={connected && !person.muted && speakingIds.has(person.id)}
              movable={mayDragPerson(person.id)}
              moving={dragging?.type === "user" && dragging.userId === person.id}
              onDragStart={onDragStart({ type: "user", userId: person.id, roomId: room.id }, person.id)}
              onDragEnd={onDragEnd}
              onClick={(event) => onPersonClick(event, person)}
              onMenu={(event) => onPersonMenu(event, person)}
            />
          ))}
        </ul>
      )}
      <DropLine className={lineClass} />
    </div>
  );
}
