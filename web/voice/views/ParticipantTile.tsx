// A person's tile in the room grid: their camera, or their avatar with a ring while they speak.
import { HeadphoneOff, MicOff, UserX } from "lucide-react";
import { useRef, type KeyboardEvent, type MouseEvent } from "react";
import type { Participant } from "../../core/session/derived.ts";
import { pageRect, windowPoint } from "../../shell/ui/page-geometry.ts";
import { useVideoTrack } from "../media/VoiceMediaContext.tsx";
import { DecoratedAvatar } from "./DecoratedAvatar.tsx";
import { useAttachedVideo } from "./video.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

/** At the tile's bottom left; `inline` leaves the placing to a bar that shares the bottom edge with controls. */
export function TileNameTag({
  participant,
  speaking,
  inline = false,
}: {
  participant: Participant;
  speaking: boolean;
  inline?: boolean;
}) {
  return (
    <div
      data-name-tag
      className={`${inline ? "max-w-[45%] min-w-0 shrink-0" : "absolute bottom-2 left-2 max-w-[calc(100%-16px)]"} flex items-center gap-1 rounded-md bg-black/55 px-2 py-0.5 text-[12px] font-medium text-white ${
        speaking ? "ring-2 ring-accent" : ""
      }`}
    >
      <span className="truncate">
        {participant.name}
        {participant.isSelf ? " (você)" : ""}
      </span>
      {participant.deafened ? (
        <HeadphoneOff size={13} aria-label="Ensurdecido" className="shrink-0 text-danger-soft" />
      ) : participant.muted ? (
        <MicOff size={13} aria-label="Mudo" className="shrink-0 text-danger-soft" />
      ) : null}
    </div>
  );
}

export function KickButton({ onKick }: { onKick(): void }) {
  return (
    <IconButton
      icon={UserX}
      iconSize={15}
      title="Desconectar da sala"
      label="Desconectar da sala"
      className="m2-press m2-danger-hover absolute top-2 right-2 hidden size-7 items-center justify-center rounded-full bg-black/55 text-white group-hover:flex"
      onClick={(event) => {
        event.stopPropagation();
        onKick();
      }}
    />
  );
}

/** Enter and Space on an element that stands in for a button (not on a button inside it) act as a click. */
export function isActivation(event: KeyboardEvent): boolean {
  if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return false;
  event.preventDefault();
  return true;
}

interface TileProps {
  participant: Participant;
  speaking: boolean;
  onContextMenu(event: MouseEvent): void;
  /** At the pointer, or at the tile's centre from the keyboard. */
  onClick?: (x: number, y: number) => void;
  onKick?: () => void;
}

export function ParticipantTile({ participant, speaking, onContextMenu, onClick, onKick }: TileProps) {
  // Asked again at every room change, since a camera comes and goes with the room's events.
  const { track, tick } = useVideoTrack("camera", participant.id);
  const video = useRef<HTMLVideoElement>(null);
  useAttachedVideo(track, video, tick);
  const clickable = !!onClick;
  return (
    // Not a <button>: the tile holds the kick button, and buttons do not nest.
    <div
      role="button"
      tabIndex={0}
      aria-label={participant.name}
      data-tile="participant"
      className={`m2-tile group relative aspect-video w-full overflow-hidden rounded-[var(--radius-lg)] ${
        track ? "is-video" : ""
      } ${clickable ? "cursor-pointer" : ""}`}
      onClick={onClick && ((event) => onClick(event.clientX, event.clientY))}
      onKeyDown={(event) => {
        if (!onClick || !isActivation(event)) return;
        const r = pageRect(event.currentTarget);
        const centre = windowPoint({ x: r.left + r.width / 2, y: r.top + r.height / 2 });
        onClick(centre.x, centre.y);
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        onContextMenu(event);
      }}
    >
      {track ? (
        <video ref={video} autoPlay playsInline muted className="absolute inset-0 size-full object-cover" />
      ) : (
        <div className="absolute inset-0 flex items-center justify-center">
          <div
            className={`rounded-full ${speaking ? "ring-2 ring-accent ring-offset-2 ring-offset-transparent" : ""}`}
          >
            <DecoratedAvatar
              userId={participant.id}
              name={participant.name}
              image={participant.image}
              size={72}
            />
          </div>
        </div>
      )}
      <TileNameTag participant={participant} speaking={speaking} />
      {onKick && <KickButton onKick={onKick} />}
    </div>
  );
}
