// A voice room: before joining, who is inside and the join button; in the call, the grid of streams, cameras and
// avatars, one stream in focus, and the full-window viewer.
import { Expand, Headphones, MicOff, MonitorUp } from "lucide-react";
import { useEffect, useState, type MouseEvent, type ReactNode } from "react";
import { pictureUrl } from "../../core/addresses.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { Permission } from "../../core/permissions.ts";
import { BOT_USER_ID, type VoiceRoom } from "../../core/records.ts";
import type { Participant } from "../../core/session/derived.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { MembersToggleButton, OpenNavButton } from "../../shell/layout/LayoutButtons.tsx";
import { platform } from "../../shell/platform/platform.ts";
import { useSession, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { useMediaTick, useVoiceMedia } from "../media/VoiceMediaContext.tsx";
import { CallStageControls, MobileCallControls } from "./CallControls.tsx";
import { DecoratedAvatar } from "./DecoratedAvatar.tsx";
import { usePersonMenu } from "./person-menu.ts";
import { ParticipantTile } from "./ParticipantTile.tsx";
import { isSpeaking, mayKick, peopleCount, roomLayout } from "./room-layout.ts";
import { shareLostNotice } from "./share-lost.ts";
import { COMPACT_TILE_WIDTH, StreamTile } from "./StreamTile.tsx";
import { StreamViewer } from "./StreamViewer.tsx";
import { useTileGrid } from "./useTileGrid.ts";

interface MenuAt {
  x: number;
  y: number;
  userId: string;
  name: string;
}

export function TileGrid({ count, children }: { count: number; children(width: number): ReactNode }) {
  const { ref, width } = useTileGrid(count);
  return (
    <div
      ref={ref}
      className="flex min-h-0 flex-1 flex-wrap content-center items-center justify-center gap-3 p-3"
    >
      {width > 0 && children(width)}
    </div>
  );
}

export function ParticipantChips({
  participants,
  speakingIds,
  onContextMenu,
  onClick,
}: {
  participants: Participant[];
  speakingIds: ReadonlySet<string>;
  onContextMenu(p: Participant, event: MouseEvent): void;
  onClick(p: Participant, event: MouseEvent): void;
}) {
  if (participants.length === 0) return null;
  return (
    <div className="flex shrink-0 flex-wrap justify-center gap-2 px-3 pb-2">
      {participants.map((p) => (
        <button
          key={p.id}
          type="button"
          data-chip={p.id}
          className="m2-press flex items-center gap-2 rounded-full bg-surface-2 py-1 pr-3 pl-1 text-[13px] text-text-1"
          onClick={(event) => onClick(p, event)}
          onContextMenu={(event) => {
            event.preventDefault();
            onContextMenu(p, event);
          }}
        >
          <span className={`rounded-full ${isSpeaking(p, speakingIds) ? "ring-2 ring-accent" : ""}`}>
            <DecoratedAvatar userId={p.id} name={p.name} image={p.image} size={28} />
          </span>
          <span className="max-w-[140px] truncate">
            {p.name}
            {p.isSelf ? " (você)" : ""}
          </span>
          {p.muted && <MicOff size={13} aria-label="Mudo" className="text-danger-soft" />}
        </button>
      ))}
    </div>
  );
}

/** Before joining: who is inside, and the way in. */
function JoinCard({ room, people }: { room: VoiceRoom; people: Participant[] }) {
  const session = useSession();
  const joining = session.joiningRoomId === room.id;
  const failure = session.joinFailure?.roomId === room.id ? session.joinFailure.text : null;
  const elsewhere = session.connectedRoomId ? session.getRoom(session.connectedRoomId) : null;
  const count =
    people.length === 0
      ? "Ninguém por aqui ainda."
      : people.length === 1
        ? "1 pessoa na sala."
        : `${people.length} pessoas na sala.`;
  return (
    <div className="flex flex-1 items-center justify-center p-6">
      <div className="m2-card flex w-full max-w-[380px] flex-col items-center gap-3 rounded-[var(--radius-xl)] p-6 text-center">
        <Headphones size={40} className="text-accent" aria-hidden />
        <h2 className="text-[18px] font-semibold">{room.name}</h2>
        <p className="text-[13px] text-text-2">{count}</p>
        {people.length > 0 && (
          <div className="flex -space-x-2">
            {people.map((p) => (
              <span key={p.id} title={p.name} className="rounded-full ring-2 ring-[var(--m2-cutout)]">
                <Avatar name={p.name} image={pictureUrl(p.image)} size={32} />
              </span>
            ))}
          </div>
        )}
        {elsewhere && (
          <p className="text-[12px] text-text-3">
            Você está em {elsewhere.room.name} · {elsewhere.server?.name ?? "conversa privada"} — entrar aqui
            troca de sala.
          </p>
        )}
        <button
          type="button"
          disabled={joining}
          className="m2-primary m2-press h-10 rounded-full bg-accent px-6 text-[14px] font-semibold text-white disabled:opacity-60"
          onClick={() =>
            void session.joinRoom(room.id).catch(ignoreFailure("the session keeps the failure for this card"))
          }
        >
          {joining ? "Conectando…" : "Entrar na sala"}
        </button>
        {failure && !joining && <p className="text-[12px] text-danger">{failure}</p>}
      </div>
    </div>
  );
}

export function VoiceRoomView({ room }: { room: VoiceRoom }) {
  const session = useSession();
  const speakingIds = useSessionSlice("calls", (s) => s.speakingIds);
  const media = useVoiceMedia();
  // The layout follows the cameras, which come and go with the room's changes.
  useMediaTick();
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [minimisedIds, setMinimisedIds] = useState<ReadonlySet<string>>(new Set());
  const [menu, setMenu] = useState<MenuAt | null>(null);
  const personMenu = usePersonMenu();

  const people = session.participantsOf(room.id);
  const layout = roomLayout(people, (id) => !!media.cameraTrackOf(id), minimisedIds);
  const sharerKey = layout.sharers.map((p) => p.id).join(",");
  const serverId = room.serverId || null;

  // A stream asked for from elsewhere (a notification, a friend's card) is focused once its sharer is here...
  const pending = session.pendingWatch;
  const pendingHere =
    pending && pending.roomId === room.id && layout.sharers.some((p) => p.id === pending.sharerId)
      ? pending
      : null;
  // ...and whoever stopped sharing leaves focus, the viewer and the minimised row.
  const [seen, setSeen] = useState({ pendingHere, sharerKey });
  if (seen.pendingHere !== pendingHere || seen.sharerKey !== sharerKey) {
    setSeen({ pendingHere, sharerKey });
    if (pendingHere) setFocusedId(pendingHere.sharerId);
    const live = new Set(layout.sharers.map((p) => p.id));
    if (focusedId && !live.has(focusedId) && focusedId !== pendingHere?.sharerId) setFocusedId(null);
    if (expandedId && !live.has(expandedId)) setExpandedId(null);
    const kept = [...minimisedIds].filter((id) => live.has(id));
    if (kept.length !== minimisedIds.size) setMinimisedIds(new Set(kept));
  }
  const { watchStream, clearPendingWatch } = session;
  useEffect(() => {
    if (!pendingHere) return;
    watchStream(pendingHere.sharerId, true);
    clearPendingWatch();
  }, [pendingHere, watchStream, clearPendingWatch]);

  if (session.connectedRoomId !== room.id) return <JoinCard room={room} people={people} />;

  const rights = {
    serverId,
    canModerate: !!serverId && session.canIn(serverId, Permission.MODERATE),
    canActOn: (id: string) => !!serverId && session.canActOnIn(serverId, id),
  };
  const kickOf = (p: Participant) =>
    mayKick(p, rights)
      ? () =>
          void session
            .moderate(serverId!, p.id, "disconnect", null)
            .catch(ignoreFailure("the room shows whether they left"))
      : undefined;
  const openProfile = (p: Participant, x: number, y: number) => {
    if (p.id !== BOT_USER_ID) session.openProfile(p.id, x, y);
  };
  const openMenu = (p: Participant, event: MouseEvent) =>
    setMenu({ x: event.clientX, y: event.clientY, userId: p.id, name: p.name });
  const speaking = (p: Participant) => isSpeaking(p, speakingIds);
  const minimise = (id: string) => setMinimisedIds((held) => new Set([...held, id]));
  const restore = (id: string) => setMinimisedIds((held) => new Set([...held].filter((x) => x !== id)));

  const streamTile = (p: Participant, compact: boolean, focused: boolean) => (
    <StreamTile
      key={`stream-${p.id}`}
      participant={p}
      speaking={speaking(p)}
      watching={session.watchingIds.has(p.id)}
      focused={focused}
      compact={compact}
      onFocus={() => setFocusedId(p.id)}
      onExitFocus={() => setFocusedId(null)}
      onMinimize={() => minimise(p.id)}
      onExpand={() => setExpandedId(p.id)}
      onContextMenu={(event) => openMenu(p, event)}
    />
  );
  const participantTile = (p: Participant) => (
    <ParticipantTile
      key={`person-${p.id}`}
      participant={p}
      speaking={speaking(p)}
      onContextMenu={(event) => openMenu(p, event)}
      onClick={p.id === BOT_USER_ID ? undefined : (x, y) => openProfile(p, x, y)}
      onKick={kickOf(p)}
    />
  );

  const focused = layout.sharers.find((p) => p.id === focusedId) ?? null;
  const expanded = layout.sharers.find((p) => p.id === expandedId) ?? null;
  const tail = (
    <>
      <CallStageControls roomId={room.id} />
      <MobileCallControls roomId={room.id} />
      {menu &&
        personMenu?.({
          position: { x: menu.x, y: menu.y },
          userId: menu.userId,
          name: menu.name,
          onClose: () => setMenu(null),
          noServer: !serverId,
        })}
      {expanded && (
        <StreamViewer
          participant={expanded}
          onClose={() => setExpandedId(null)}
          onFocus={() => setFocusedId(expanded.id)}
        />
      )}
    </>
  );

  return (
    <section aria-label={room.name} className="flex min-h-0 flex-1 flex-col">
      <header className="flex min-h-12 shrink-0 items-center gap-2 border-b border-line px-3 py-1">
        <OpenNavButton />
        <Headphones size={18} className="text-text-3" aria-hidden />
        <h1 className="truncate text-[15px] font-semibold">{room.name}</h1>
        <span className="text-[12px] text-text-3">{peopleCount(people.length)}</span>
        <div className="flex-1" />
        {session.shareLost && (
          <button
            type="button"
            title="Dispensar aviso"
            className="m2-press max-w-[520px] rounded-xl bg-[rgb(var(--danger-rgb)/15%)] px-3 py-1 text-left text-[12px] leading-[15px] text-danger-soft"
            onClick={session.dismissShareLost}
          >
            {shareLostNotice(platform.os, session.shareLostCause)}
          </button>
        )}
        {session.audioBlocked && (
          <button
            type="button"
            className="m2-press m2-primary rounded-full bg-accent px-3 py-1 text-[12px] font-semibold text-white"
            onClick={() => void media.unblockAudio()}
          >
            Clique para ativar o áudio
          </button>
        )}
        <MembersToggleButton />
      </header>
      {focused ? (
        <>
          <div className="flex min-h-0 flex-1 p-3">{streamTile(focused, false, true)}</div>
          <div className="flex shrink-0 gap-2 overflow-x-auto px-3 pb-1">
            {people
              .filter((p) => p.id !== focused.id)
              .map((p) => (
                <button
                  key={p.id}
                  type="button"
                  title={p.sharing ? `Focar na live de ${p.name}` : p.name}
                  className="m2-press relative shrink-0 rounded-full"
                  onClick={(event) =>
                    p.sharing ? setFocusedId(p.id) : openProfile(p, event.clientX, event.clientY)
                  }
                  onContextMenu={(event) => {
                    event.preventDefault();
                    openMenu(p, event);
                  }}
                >
                  <span className={`block rounded-full ${speaking(p) ? "ring-2 ring-accent" : ""}`}>
                    <DecoratedAvatar userId={p.id} name={p.name} image={p.image} size={32} />
                  </span>
                  {p.sharing && (
                    <MonitorUp
                      size={12}
                      className="absolute -right-1 -bottom-1 rounded bg-accent text-white"
                      aria-hidden
                    />
                  )}
                  {p.muted && (
                    <MicOff
                      size={12}
                      className="absolute -top-1 -right-1 text-danger-soft"
                      aria-label="Mudo"
                    />
                  )}
                </button>
              ))}
          </div>
          {tail}
        </>
      ) : (
        <>
          {layout.minimised.length > 0 && (
            <div className="flex shrink-0 flex-wrap gap-2 px-3 pt-3">
              {layout.minimised.map((p) => (
                <button
                  key={p.id}
                  type="button"
                  title="Restaurar"
                  className="m2-press flex items-center gap-2 rounded-full bg-surface-2 py-1 pr-2 pl-1 text-[12px]"
                  onClick={() => restore(p.id)}
                >
                  <Avatar name={p.name} image={pictureUrl(p.image)} size={20} />
                  <span>
                    {p.name}
                    {p.isSelf ? " (você)" : ""}
                  </span>
                  <span className="rounded bg-danger px-1 text-[10px] font-bold text-white">Live</span>
                  <Expand size={12} aria-hidden />
                </button>
              ))}
            </div>
          )}
          <TileGrid count={layout.gridCount}>
            {(width) => (
              <>
                {layout.openStreams.map((p) => (
                  <div key={`s-${p.id}`} style={{ width }}>
                    {streamTile(p, width < COMPACT_TILE_WIDTH, false)}
                  </div>
                ))}
                {layout.cameras.map((p) => (
                  <div key={`c-${p.id}`} style={{ width }}>
                    {participantTile(p)}
                  </div>
                ))}
                {layout.avatarsOnly &&
                  layout.others.map((p) => (
                    <div key={`a-${p.id}`} style={{ width }}>
                      {participantTile(p)}
                    </div>
                  ))}
              </>
            )}
          </TileGrid>
          {!layout.avatarsOnly && (
            <ParticipantChips
              participants={layout.quiet}
              speakingIds={speakingIds}
              onContextMenu={openMenu}
              onClick={(p, event) => openProfile(p, event.clientX, event.clientY)}
            />
          )}
          {tail}
        </>
      )}
    </section>
  );
}
