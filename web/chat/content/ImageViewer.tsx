import { ExternalLink } from "lucide-react";
import { useRef } from "react";
import { useEscapeLayer } from "../../shell/ui/escape-layers.ts";
import { useFocusTrap } from "../../shell/ui/focus-trap.ts";
import { platform } from "../../shell/platform/platform.ts";
import { isWebUrl } from "./addresses.ts";
import { closeImageViewer, useImageViewerAddress } from "./image-viewer-store.ts";
import { CloseButton } from "../../shell/ui/CloseButton.tsx";

/** The full-window viewer of a chat image; the app root mounts it once. */
export function ImageViewer() {
  const address = useImageViewerAddress();

  useEscapeLayer(address !== null, closeImageViewer);
  const viewer = useRef<HTMLDivElement>(null);
  useFocusTrap(viewer, address !== null);

  if (address === null) return null;
  return (
    <div
      ref={viewer}
      role="dialog"
      aria-modal="true"
      aria-label="Imagem"
      className="fixed inset-0 z-lightbox flex items-center justify-center bg-black/85 p-8 outline-none"
      onClick={closeImageViewer}
    >
      <img
        src={address}
        alt=""
        className="max-h-full max-w-full object-contain"
        onClick={(event) => event.stopPropagation()}
      />
      <div className="absolute top-3 right-3 flex gap-2" onClick={(event) => event.stopPropagation()}>
        {isWebUrl(address) && (
          <button
            type="button"
            title="Abrir original no navegador"
            className="m2-press flex items-center gap-1 rounded-md bg-surface-2 px-3 py-1.5 text-[13px] text-text-1"
            onClick={() => void platform.openExternal(address)}
          >
            <ExternalLink size={14} aria-hidden /> Abrir original
          </button>
        )}
        <CloseButton
          title="Fechar (Esc)"
          className="m2-press grid size-8 place-items-center rounded-md bg-surface-2 text-text-1"
          onClose={closeImageViewer}
        />
      </div>
    </div>
  );
}
