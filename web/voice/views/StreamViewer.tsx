// A stream over the whole window, with zoom at the pointer and pan by dragging.
import { useRef, useState } from "react";
import { createPortal } from "react-dom";
import type { Participant } from "../../core/session/derived.ts";
import { useEscapeLayer } from "../../shell/ui/escape-layers.ts";
import { useFocusTrap } from "../../shell/ui/focus-trap.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { titleBarBottom } from "../../shell/titlebar/title-bar-space.ts";
import { useVideoTrack } from "../media/VoiceMediaContext.tsx";
import { toggleFullScreen } from "./StreamTile.tsx";
import { statsText } from "./stats-line.ts";
import { useStreamStats } from "./useStreamStats.ts";
import { useZoomPan } from "./useZoomPan.ts";
import { useAttachedVideo } from "./video.ts";
import { CloseButton } from "../../shell/ui/CloseButton.tsx";
import { Slider } from "../../shell/ui/Slider.tsx";

const button =
  "m2-press h-8 rounded-full bg-white/10 px-3 text-[13px] font-medium text-white hover:bg-white/20";

export function StreamViewer({
  participant,
  onClose,
  onFocus,
}: {
  participant: Participant;
  onClose(): void;
  onFocus(): void;
}) {
  const session = useSession();
  const own = participant.isSelf;
  const layer = useRef<HTMLDivElement>(null);
  useFocusTrap(layer);
  const area = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const { track, tick } = useVideoTrack("screen", participant.id);
  useAttachedVideo(track, video, tick);
  const zoom = useZoomPan(area, !!track);
  const stats = useStreamStats(participant.id, true);
  const [volume, setVolume] = useState(() => Math.round(session.getStreamVolume(participant.id) * 100));
  // Below the title bar, whose window buttons stay in reach and which the statistics would otherwise sit on.
  const [top] = useState(titleBarBottom);

  useEscapeLayer(true, () => {
    if (document.fullscreenElement) return;
    if (zoom.zoomed) zoom.reset();
    else onClose();
  });

  const line = stats && statsText(stats, false);
  return createPortal(
    <div
      ref={layer}
      role="dialog"
      aria-modal="true"
      aria-label={own ? "Sua tela" : `Tela de ${participant.name}`}
      className="fixed inset-0 z-dialog flex flex-col bg-black/85 p-4 outline-none"
      style={{ top }}
      onClick={onClose}
    >
      <div
        className="relative flex min-h-0 flex-1 flex-col"
        style={{ animation: "dravo-zoom 160ms ease-out" }}
        onClick={(event) => event.stopPropagation()}
      >
        <div ref={area} className="relative min-h-0 flex-1 overflow-hidden rounded-[var(--radius-lg)]">
          <video
            ref={video}
            autoPlay
            playsInline
            muted={own}
            data-viewer-video
            className="absolute inset-0 size-full object-contain select-none"
            style={zoom.style}
            onPointerDown={zoom.onPointerDown}
            onPointerMove={zoom.onPointerMove}
            onPointerUp={zoom.onPointerUp}
            onPointerCancel={zoom.onPointerUp}
            onClick={(event) => {
              if (zoom.consumeDrag()) return;
              zoom.zoomAt(event.clientX, event.clientY);
            }}
            onDoubleClick={zoom.reset}
          />
          {!track && (
            <div className="absolute inset-0 flex items-center justify-center text-[14px] text-white/80">
              Carregando…
            </div>
          )}
          <div className="pointer-events-none absolute bottom-3 left-3 rounded-md bg-black/55 px-2 py-1 text-white">
            <div className="text-[13px] font-semibold">
              {own ? "Sua tela" : `Tela de ${participant.name}`}
            </div>
            <div className="text-[11px] text-white/75">
              {zoom.zoomed ? "arraste para mover · 2 cliques voltam ao normal" : "clique para aproximar"}
            </div>
          </div>
          {line && (
            <span
              data-stream-stats
              className="absolute top-3 right-3 rounded-full bg-black/55 px-2 py-1 font-mono text-[11px] text-white"
            >
              {line.text}
            </span>
          )}
        </div>
        <div className="flex flex-wrap items-center justify-center gap-2 pt-3">
          {!own && (
            <label className="flex items-center gap-2 text-[12px] text-white">
              <Slider
                min={0}
                max={200}
                step={5}
                value={volume}
                aria-label="Volume da live"
                className="w-32"
                onChange={(next) => {
                  setVolume(next);
                  session.setStreamVolume(participant.id, next / 100);
                }}
              />
              <span className={`w-10 tabular-nums ${volume > 100 ? "text-accent" : ""}`}>{volume}%</span>
            </label>
          )}
          <button
            type="button"
            className={button}
            onClick={() => {
              onFocus();
              onClose();
            }}
          >
            Focar
          </button>
          <button type="button" className={button} onClick={() => toggleFullScreen(layer.current)}>
            Tela cheia
          </button>
          {own ? (
            <button
              type="button"
              className={`${button} m2-danger-hover`}
              onClick={() => {
                onClose();
                void session.stopSharing();
              }}
            >
              Parar de compartilhar
            </button>
          ) : (
            <button
              type="button"
              className={button}
              onClick={() => {
                onClose();
                session.watchStream(participant.id, false);
              }}
            >
              Parar de assistir
            </button>
          )}
          <CloseButton
            title="Fechar"
            className={`${button} w-8 px-0`}
            iconClassName="mx-auto"
            onClose={onClose}
          />
        </div>
      </div>
    </div>,
    document.body,
  );
}
