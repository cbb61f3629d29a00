// A server icon; an animated GIF stays on its first frame until the pointer rests on it.
import { useEffect, useState } from "react";
import { API_BASE } from "../../core/config.ts";

export const isGifSource = (src: string) => /\.gif([?#]|$)/i.test(src);

export const proxiedImageUrl = (src: string) => `${API_BASE}/media/proxy?u=${encodeURIComponent(src)}`;

export function ProxiedImage({
  src,
  alt = "",
  className = "",
}: {
  src: string;
  alt?: string;
  className?: string;
}) {
  const gif = isGifSource(src);
  const [still, setStill] = useState<{ src: string; url: string } | null>(null);
  const [hovered, setHovered] = useState(false);

  useEffect(() => {
    if (!gif) return;
    let current = true;
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.onload = () => {
      if (!current) return;
      try {
        const canvas = document.createElement("canvas");
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        canvas.getContext("2d")?.drawImage(image, 0, 0);
        setStill({ src, url: canvas.toDataURL("image/png") });
      } catch {
        // A canvas that refuses export leaves the picture animated.
      }
    };
    image.src = proxiedImageUrl(src);
    return () => {
      current = false;
      image.onload = null;
      image.src = "";
    };
  }, [gif, src]);

  const stillUrl = still?.src === src ? still.url : null;
  const shown = gif && stillUrl && !hovered ? stillUrl : src;
  return (
    <img
      src={shown}
      alt={alt}
      draggable={false}
      className={className}
      onMouseEnter={gif ? () => setHovered(true) : undefined}
      onMouseLeave={gif ? () => setHovered(false) : undefined}
    />
  );
}
