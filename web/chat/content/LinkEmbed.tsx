import { useEffect, useRef, useState } from "react";
import { isXOrigin, parseEmbedUrl, xPostEmbedUrl, youtubeEmbedUrl } from "./addresses.ts";

// Frames run scripts of their own but may never navigate the app, open dialogs over it, or reach its storage.
export const FRAME_SANDBOX = "allow-scripts allow-same-origin allow-presentation";

const frameBox = "block aspect-video w-full max-w-[520px] rounded-lg border-0 bg-black";

export function YouTubeEmbed({ id }: { id: string }) {
  return (
    <iframe
      src={youtubeEmbedUrl(id)}
      title="YouTube"
      loading="lazy"
      allowFullScreen
      sandbox={FRAME_SANDBOX}
      allow="accelerometer; autoplay; clipboard-write; encrypted-media; gyroscope; picture-in-picture; web-share"
      className={frameBox}
    />
  );
}

export const X_HEIGHT_START = 300;
export const X_HEIGHT_MAX = 2200;

/** The height a resize message asks for, or null when it is not a valid one. */
export function xResizeHeight(data: unknown): number | null {
  if (typeof data !== "object" || data === null) return null;
  const embed = (data as Record<string, unknown>)["twttr.embed"];
  if (typeof embed !== "object" || embed === null) return null;
  const { method, params } = embed as { method?: unknown; params?: unknown };
  if (method !== "twttr.private.resize" || !Array.isArray(params)) return null;
  const first: unknown = params[0];
  const height =
    typeof first === "object" && first !== null ? (first as { height?: unknown }).height : undefined;
  if (typeof height !== "number" || !Number.isFinite(height) || height <= 80) return null;
  return Math.min(height, X_HEIGHT_MAX);
}

export function XPostEmbed({ id }: { id: string }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const [height, setHeight] = useState(X_HEIGHT_START);
  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      // Only this very frame, served from X's own domains, may resize it.
      if (event.source === null || event.source !== frame.current?.contentWindow) return;
      if (!isXOrigin(event.origin)) return;
      let data: unknown = event.data;
      if (typeof data === "string") {
        try {
          data = JSON.parse(data);
        } catch {
          return;
        }
      }
      const next = xResizeHeight(data);
      if (next !== null) setHeight(next);
    };
    window.addEventListener("message", onMessage);
    return () => window.removeEventListener("message", onMessage);
  }, []);
  return (
    <iframe
      ref={frame}
      src={xPostEmbedUrl(id)}
      title="Post do X"
      loading="lazy"
      scrolling="no"
      allowFullScreen
      sandbox={FRAME_SANDBOX}
      className="block w-full max-w-[520px] rounded-lg border-0"
      style={{ height }}
    />
  );
}

export function VideoEmbed({ url }: { url: string }) {
  return (
    <video
      src={url}
      controls
      playsInline
      preload="metadata"
      className="block max-h-[360px] max-w-[min(100%,520px)] rounded-lg bg-black"
    />
  );
}

/** The embed of a recognised address (a YouTube video, an X post or a video file). */
export function LinkEmbed({ address }: { address: string }) {
  const embed = parseEmbedUrl(address);
  if (!embed) return null;
  if (embed.kind === "youtube") return <YouTubeEmbed id={embed.id} />;
  if (embed.kind === "tweet") return <XPostEmbed id={embed.id} />;
  return <VideoEmbed url={embed.url} />;
}
