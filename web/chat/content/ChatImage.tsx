import { useEffect, useState } from "react";
import { usePerformanceMode } from "../../shell/styles/ui-style.ts";
import { LinkifiedText } from "../LinkifiedText.tsx";
import { openImageViewer } from "./image-viewer-store.ts";

const gifAddress = /\.gif(?:[?#]|$)/iu;
const imageBox = "max-h-[340px] max-w-[min(100%,420px)] rounded-md object-contain";

type Frame = { state: "loading" } | { state: "none" } | { state: "ready"; src: string };

function useFirstFrame(address: string): Frame {
  const [frame, setFrame] = useState<{ address: string; frame: Frame } | null>(null);
  useEffect(() => {
    let live = true;
    const image = new Image();
    image.crossOrigin = "anonymous";
    const settle = (next: Frame) => {
      if (live) setFrame({ address, frame: next });
    };
    image.onload = () => {
      try {
        const canvas = document.createElement("canvas");
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext("2d");
        if (!context) return settle({ state: "none" });
        context.drawImage(image, 0, 0);
        settle({ state: "ready", src: canvas.toDataURL("image/png") });
      } catch {
        settle({ state: "none" });
      }
    };
    image.onerror = () => settle({ state: "none" });
    image.src = address;
    return () => {
      live = false;
    };
  }, [address]);
  return frame?.address === address ? frame.frame : { state: "loading" };
}

/** A GIF that stays on its first frame until hovered or focused (performance mode). */
export function FrozenGif({ address }: { address: string }) {
  const frame = useFirstFrame(address);
  const [live, setLive] = useState(false);
  return (
    <button
      type="button"
      title="Abrir imagem"
      className="relative block"
      onMouseEnter={() => setLive(true)}
      onMouseLeave={() => setLive(false)}
      onFocus={() => setLive(true)}
      onBlur={() => setLive(false)}
      onClick={() => openImageViewer(address)}
    >
      {live ? (
        <img src={address} alt="" className={imageBox} />
      ) : frame.state === "ready" ? (
        <img src={frame.src} alt="" className={imageBox} />
      ) : (
        <span className="grid h-[120px] w-[200px] place-items-center rounded-md bg-surface-2 text-[12px] text-text-3">
          Passe o mouse pra ver
        </span>
      )}
      {!live && (
        <span className="absolute top-1 left-1 rounded bg-black/70 px-1 text-[10px] font-bold text-white">
          GIF
        </span>
      )}
    </button>
  );
}

/** An inline chat image; a click opens the viewer, a failed load shows the address instead. */
export function ChatImage({ address }: { address: string }) {
  const performance = usePerformanceMode();
  const [failed, setFailed] = useState(false);
  if (failed) return <LinkifiedText text={address} />;
  if (performance && gifAddress.test(address)) return <FrozenGif address={address} />;
  return (
    <button type="button" title="Abrir imagem" className="block" onClick={() => openImageViewer(address)}>
      <img src={address} alt="" loading="lazy" className={imageBox} onError={() => setFailed(true)} />
    </button>
  );
}
