// Frames a chosen picture before it is uploaded, and turns it into a WebP image of a fixed size.
import { Minus, Plus } from "lucide-react";
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { createPortal } from "react-dom";
import { ModalSheet, primaryButton, quietButton } from "../ModalSheet.tsx";
import {
  clampOffset,
  clampZoom,
  cropViewport,
  displayedSize,
  outputPlan,
  wheelZoom,
  ZOOM_MAX,
  ZOOM_MIN,
  type Offset,
  type Size,
} from "./crop-geometry.ts";
import { Slider } from "../Slider.tsx";

export interface ImageCropperProps {
  file: Blob | null;
  /** Width over height. */
  aspect: number;
  outputWidth: number;
  round?: boolean;
  title: string;
  onCancel(): void;
  onDone(image: Blob): void;
}

export const CONVERSION_FAILED = "conversão";

/** The canvas as WebP; an engine that hands back another type, or nothing, fails instead of mislabelling it. */
export function exportWebp(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) => (blob && blob.type === "image/webp" ? resolve(blob) : reject(new Error(CONVERSION_FAILED))),
      "image/webp",
      0.9,
    );
  });
}

export function ImageCropper(props: ImageCropperProps) {
  if (!props.file) return null;
  return <OpenCropper {...props} file={props.file} />;
}

function OpenCropper({
  file,
  aspect,
  outputWidth,
  round = false,
  title,
  onCancel,
  onDone,
}: ImageCropperProps & { file: Blob }) {
  const [natural, setNatural] = useState<Size | null>(null);
  const [zoom, setZoom] = useState(1);
  const [stored, setStored] = useState<Offset>({ x: 0, y: 0 });
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [shownFile, setShownFile] = useState(file);
  const drag = useRef<{ px: number; py: number; ox: number; oy: number } | null>(null);
  const image = useRef<HTMLImageElement>(null);
  const viewportEl = useRef<HTMLDivElement>(null);
  const savingNow = useRef(false);
  // The file reaches the image through an object address, revoked when the file is replaced or the cropper goes.
  useEffect(() => {
    const made = URL.createObjectURL(file);
    if (image.current) image.current.src = made;
    return () => URL.revokeObjectURL(made);
  }, [file]);
  const [windowWidth, setWindowWidth] = useState(() => window.innerWidth);

  // A new file starts over: no size known, zoom 1, centred.
  if (shownFile !== file) {
    setShownFile(file);
    setNatural(null);
    setZoom(1);
    setStored({ x: 0, y: 0 });
    setError(null);
  }

  useEffect(() => {
    const follow = () => setWindowWidth(window.innerWidth);
    window.addEventListener("resize", follow);
    return () => window.removeEventListener("resize", follow);
  }, []);

  const view = cropViewport(aspect, windowWidth);
  const shown = displayedSize(natural, view, zoom);
  const offset = clampOffset(stored, shown, view);

  // The wheel must not scroll the page: React's wheel listener is passive, so it goes on the element directly.
  const zoomRef = useRef(zoom);
  useEffect(() => {
    zoomRef.current = zoom;
  });
  useEffect(() => {
    const el = viewportEl.current;
    if (!el) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      setZoom(wheelZoom(zoomRef.current, event.deltaY));
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, []);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { px: event.clientX, py: event.clientY, ox: offset.x, oy: offset.y };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const start = drag.current;
    if (!start) return;
    setStored(
      clampOffset(
        { x: start.ox + event.clientX - start.px, y: start.oy + event.clientY - start.py },
        shown,
        view,
      ),
    );
  };
  const endDrag = () => {
    drag.current = null;
  };

  const save = async () => {
    const img = image.current;
    if (!img || !natural || savingNow.current) return;
    savingNow.current = true;
    setSaving(true);
    setError(null);
    try {
      const plan = outputPlan(outputWidth, aspect, view, shown, offset);
      const canvas = document.createElement("canvas");
      canvas.width = plan.canvas.width;
      canvas.height = plan.canvas.height;
      const ctx = canvas.getContext("2d");
      if (!ctx) throw new Error(CONVERSION_FAILED);
      ctx.imageSmoothingQuality = "high";
      ctx.drawImage(img, plan.draw.x, plan.draw.y, plan.draw.width, plan.draw.height);
      onDone(await exportWebp(canvas));
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : CONVERSION_FAILED);
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };

  return createPortal(
    <ModalSheet label={title} onClose={onCancel} width="max-w-[400px]">
      <h2 className="text-[16px] font-semibold">{title}</h2>
      <p className="mt-1 text-[12px] text-text-2">
        Arraste para posicionar · zoom no controle ou na roda do mouse.
      </p>
      <div
        ref={viewportEl}
        data-crop-viewport
        className={`relative mx-auto mt-4 cursor-grab touch-none overflow-hidden bg-black/40 select-none ${
          round ? "rounded-full" : "rounded-[var(--radius-lg)]"
        }`}
        style={{ width: view.width, height: view.height }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
      >
        {
          <img
            ref={image}
            alt=""
            draggable={false}
            className="pointer-events-none absolute max-w-none"
            style={{
              width: shown.width,
              height: shown.height,
              left: (view.width - shown.width) / 2 + offset.x,
              top: (view.height - shown.height) / 2 + offset.y,
            }}
            onLoad={(event) =>
              setNatural({
                width: event.currentTarget.naturalWidth,
                height: event.currentTarget.naturalHeight,
              })
            }
          />
        }
        <div
          aria-hidden
          className={`pointer-events-none absolute inset-0 ring-2 ring-accent ring-inset ${
            round ? "rounded-full" : "rounded-[var(--radius-lg)]"
          }`}
        />
      </div>
      <div className="mt-4 flex items-center gap-2 text-text-3">
        <Minus size={14} aria-hidden />
        <Slider
          aria-label="Zoom"
          min={ZOOM_MIN}
          max={ZOOM_MAX}
          step={0.01}
          value={zoom}
          className="flex-1"
          onChange={(next) => setZoom(clampZoom(next))}
        />
        <Plus size={14} aria-hidden />
      </div>
      {error && (
        <p role="alert" className="mt-2 text-[12px] text-danger">
          {error}
        </p>
      )}
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={quietButton} onClick={onCancel}>
          Cancelar
        </button>
        <button
          type="button"
          className={primaryButton}
          disabled={!natural || saving}
          onClick={() => void save()}
        >
          {saving ? "Salvando…" : "Usar"}
        </button>
      </div>
    </ModalSheet>,
    document.body,
  );
}
