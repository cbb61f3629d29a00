// A live stream in the room: a blurred preview with "Ao vivo" until it is watched, then the video with its
// statistics and controls.
import { Eye, Maximize, Minimize, MoreVertical, Radio } from "lucide-react";
import { useEffect, useRef, useState, type MouseEvent } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import type { Participant } from "../../core/session/derived.ts";
import { ContextMenu, MenuItem, type MenuPosition } from "../../shell/ui/ContextMenu.tsx";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { pageRect, windowPoint } from "../../shell/ui/page-geometry.ts";
import { useVideoTrack } from "../media/VoiceMediaContext.tsx";
import { DecoratedAvatar } from "./DecoratedAvatar.tsx";
import { isActivation, TileNameTag } from "./ParticipantTile.tsx";
import { statsText } from "./stats-line.ts";
import { PREVIEW_VIDEO_STYLE, useStreamPreview } from "../use-stream-preview.ts";
import { StreamVolumeControl } from "./StreamVolumeControl.tsx";
import { useStreamStats } from "./useStreamStats.ts";
import { useAttachedVideo } from "./video.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

export const COMPACT_TILE_WIDTH = 280;
/** A click on the video waits this long, so that a double-click (full screen) does not open the viewer too. */
export const DOUBLE_CLICK_MS = 350;

interface Props {
  participant: Participant;
  speaking: boolean;
  watching: boolean;
  focused: boolean;
  onFocus(): void;
  onExitFocus(): void;
  onMinimize(): void;
  onExpand(): void;
  onContextMenu(event: MouseEvent): void;
  compact: boolean;
}

const chip =
  "m2-press flex h-7 items-center gap-1 rounded-full bg-black/55 px-2.5 text-[12px] font-medium text-white hover:bg-black/70";

function ViewersBadge({ names }: { names: string[] }) {
  if (names.length === 0) return null;
  return (
    <span
      title={`Assistindo: ${names.join(", ")}`}
      className="flex h-7 items-center gap-1 rounded-full bg-black/55 px-2 text-[12px] text-white"
    >
      <Eye size={13} aria-hidden />
      {names.length}
    </span>
  );
}

/** Whether the element is the document's full-screen element, kept current. */
function useIsFullScreen(ref: React.RefObject<HTMLElement | null>): boolean {
  const [full, setFull] = useState(false);
  useEffect(() => {
    const update = () => setFull(!!ref.current && document.fullscreenElement === ref.current);
    document.addEventListener("fullscreenchange", update);
    return () => document.removeEventListener("fullscreenchange", update);
  }, [ref]);
  return full;
}

export function toggleFullScreen(el: HTMLElement | null): void {
  if (!el) return;
  const refused = ignoreFailure("full screen may be refused; the view stays as it is");
  if (document.fullscreenElement === el) void document.exitFullscreen().catch(refused);
  else void el.requestFullscreen?.().catch(refused);
}

export function StreamTile(props: Props) {
  const { participant, watching, focused, compact, onFocus, onExitFocus, onMinimize, onExpand } = props;
  const session = useSession();
  const own = participant.isSelf;
  const [previewOn, setPreviewOn] = useState(false);
  const shown = own ? previewOn || focused : watching;
  const tile = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const options = useRef<HTMLButtonElement>(null);
  const [menu, setMenu] = useState<MenuPosition | null>(null);
  const fullScreen = useIsFullScreen(tile);
  const clickTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (clickTimer.current && clearTimeout(clickTimer.current)), []);

  const { track, tick } = useVideoTrack("screen", participant.id, shown);
  useAttachedVideo(track, video, tick);
  const { snapshot, peeking, videoRef: previewVideo } = useStreamPreview(participant.id, !shown);
  const stats = useStreamStats(participant.id, shown);
  const viewers = own ? session.myViewers : [];

  const startShowing = () => (own ? setPreviewOn(true) : session.watchStream(participant.id, true));
  const stopWatching = () => {
    if (focused) onExitFocus();
    session.watchStream(participant.id, false);
  };
  const hidePreview = () => {
    if (focused) onExitFocus();
    setPreviewOn(false);
  };
  const stopSharing = () => void session.stopSharing();

  const openOptions = (event: MouseEvent) => {
    event.stopPropagation();
    const r = options.current && pageRect(options.current);
    setMenu(r ? windowPoint({ x: r.left - 160, y: r.bottom + 4 }) : { x: event.clientX, y: event.clientY });
  };
  const close = () => setMenu(null);
  // The menu is drawn over the page, yet its events still pass through the tile on their way up: a choice must
  // not also start watching, nor a right-click open the person's menu.
  const optionsMenu = menu && (
    <span
      className="contents"
      onClick={(event) => event.stopPropagation()}
      onContextMenu={(event) => event.stopPropagation()}
    >
      <ContextMenu position={menu} onClose={close}>
        {own
          ? [
              <MenuItem
                key="preview"
                onSelect={() => (close(), previewOn || focused ? hidePreview() : setPreviewOn(true))}
              >
                {previewOn || focused ? "Ocultar prévia" : "Ver prévia"}
              </MenuItem>,
              <MenuItem key="min" onSelect={() => (close(), focused && onExitFocus(), onMinimize())}>
                Minimizar
              </MenuItem>,
              <MenuItem key="stop" danger onSelect={() => (close(), stopSharing())}>
                Parar de compartilhar
              </MenuItem>,
            ]
          : [
              <MenuItem key="watch" onSelect={() => (close(), watching ? stopWatching() : startShowing())}>
                {watching ? "Parar de assistir" : "Assistir"}
              </MenuItem>,
              watching && !focused && (
                <MenuItem key="focus" onSelect={() => (close(), onFocus())}>
                  Focar nesta live
                </MenuItem>
              ),
              <MenuItem key="min" onSelect={() => (close(), focused && onExitFocus(), onMinimize())}>
                Minimizar
              </MenuItem>,
            ]}
      </ContextMenu>
    </span>
  );
  const optionsButton = (
    <IconButton
      icon={MoreVertical}
      iconSize={14}
      ref={options}
      title="Opções da live"
      label="Opções da live"
      className={`${chip} w-7 justify-center px-0`}
      onClick={openOptions}
    />
  );
  const stop = (act: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    act();
  };
  const contextMenu = (event: MouseEvent) => {
    event.preventDefault();
    props.onContextMenu(event);
  };

  if (!shown) {
    const title = own ? "Ver a prévia da sua live" : `Assistir a live de ${participant.name}`;
    return (
      <div
        ref={tile}
        role="button"
        tabIndex={0}
        title={title}
        aria-label={title}
        data-tile="stream"
        className="m2-tile group relative aspect-video w-full cursor-pointer overflow-hidden rounded-[var(--radius-lg)]"
        onClick={startShowing}
        onKeyDown={(event) => isActivation(event) && startShowing()}
        onContextMenu={contextMenu}
      >
        {snapshot && (
          <img
            src={snapshot}
            alt=""
            className="absolute inset-0 size-full scale-110 object-cover opacity-60 blur-md group-hover:opacity-75"
          />
        )}
        <div className="absolute inset-0 bg-black/35" />
        {peeking && <video ref={previewVideo} muted playsInline style={PREVIEW_VIDEO_STYLE} />}
        <div className="absolute inset-0 flex flex-col items-center justify-center gap-2">
          <DecoratedAvatar
            userId={participant.id}
            name={participant.name}
            image={participant.image}
            size={compact ? 32 : 44}
          />
          <span className="flex items-center gap-1 rounded-full bg-danger px-2 py-0.5 text-[11px] font-bold tracking-wide text-white uppercase">
            <Radio size={12} aria-hidden />
            Ao vivo
          </span>
          {!compact && (
            <div className="flex gap-2">
              {own ? (
                <>
                  <button type="button" className={chip} onClick={stop(() => setPreviewOn(true))}>
                    Ver prévia
                  </button>
                  <button type="button" className={`${chip} m2-danger-hover`} onClick={stop(stopSharing)}>
                    Parar
                  </button>
                </>
              ) : (
                <button
                  type="button"
                  className={`${chip} bg-accent hover:bg-accent`}
                  onClick={stop(startShowing)}
                >
                  Assistir
                </button>
              )}
            </div>
          )}
        </div>
        <div className="absolute top-2 right-2 flex items-center gap-1" onClick={(e) => e.stopPropagation()}>
          <ViewersBadge names={viewers} />
          {optionsButton}
        </div>
        <TileNameTag participant={participant} speaking={props.speaking} />
        {optionsMenu}
      </div>
    );
  }

  const line = stats && statsText(stats, true);
  const controlsAlways = focused && !fullScreen;
  return (
    <div
      ref={tile}
      data-tile="stream"
      className={`m2-tile is-video group relative w-full overflow-hidden rounded-[var(--radius-lg)] bg-black ${
        focused ? "h-full" : "aspect-video"
      }`}
      onContextMenu={contextMenu}
    >
      <video
        ref={video}
        autoPlay
        playsInline
        muted={own}
        className="absolute inset-0 size-full cursor-pointer object-contain"
        onClick={() => {
          if (clickTimer.current) clearTimeout(clickTimer.current);
          clickTimer.current = setTimeout(() => {
            clickTimer.current = null;
            if (document.fullscreenElement !== tile.current) onExpand();
          }, DOUBLE_CLICK_MS);
        }}
        onDoubleClick={() => {
          if (clickTimer.current) clearTimeout(clickTimer.current);
          clickTimer.current = null;
          toggleFullScreen(tile.current);
        }}
      />
      {!track && (
        <div className="absolute inset-0 flex items-center justify-center text-[13px] text-white/80">
          Carregando a tela de {participant.name}…
        </div>
      )}
      <div className="absolute top-2 right-2 flex items-center gap-1" onClick={(e) => e.stopPropagation()}>
        <ViewersBadge names={viewers} />
        {line && (
          <span
            data-stream-stats
            title={line.limited ? "O encoder está segurando a qualidade" : undefined}
            className={`flex h-7 items-center rounded-full bg-black/55 px-2 font-mono text-[11px] ${
              line.limited ? "text-danger-soft" : "text-white"
            }`}
          >
            {line.text}
          </span>
        )}
        {optionsButton}
      </div>
      {/* One bar along the bottom, so the name gives way to the controls instead of lying under them. */}
      <div className="pointer-events-none absolute inset-x-2 bottom-2 flex items-end justify-between gap-2">
        <TileNameTag participant={participant} speaking={props.speaking} inline />
        <div
          data-stream-controls
          className={`pointer-events-auto min-w-0 flex-1 flex-wrap items-center justify-end gap-1 ${controlsAlways ? "flex" : "hidden group-hover:flex"}`}
          onClick={(e) => e.stopPropagation()}
          onDoubleClick={(e) => e.stopPropagation()}
        >
          {own ? (
            !fullScreen && (
              <>
                <button type="button" className={chip} onClick={hidePreview}>
                  Ocultar prévia
                </button>
                <button type="button" className={`${chip} m2-danger-hover`} onClick={stopSharing}>
                  Parar de compartilhar
                </button>
              </>
            )
          ) : (
            <>
              <StreamVolumeControl participantId={participant.id} />
              <button type="button" className={chip} onClick={stopWatching}>
                Parar de assistir
              </button>
            </>
          )}
          <button type="button" className={chip} onClick={focused ? onExitFocus : onFocus}>
            {focused ? "Voltar ao grid" : "Focar nesta live"}
          </button>
          <button
            type="button"
            className={chip}
            title={fullScreen ? "Sair da tela cheia (Esc)" : "Tela cheia (ou dê dois cliques no vídeo)"}
            aria-label={fullScreen ? "Sair da tela cheia" : "Tela cheia"}
            onClick={() => toggleFullScreen(tile.current)}
          >
            {fullScreen ? <Minimize size={13} aria-hidden /> : <Maximize size={13} aria-hidden />}
            {fullScreen ? "Sair" : "Tela cheia"}
          </button>
        </div>
      </div>
      {optionsMenu}
    </div>
  );
}
