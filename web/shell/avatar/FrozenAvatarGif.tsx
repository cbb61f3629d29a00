import { useEffect, useRef, useState } from "react";

interface Props {
  src: string;
  size: number;
  className?: string;
}

/** The first frame of a GIF, drawn once on a canvas so the picture stays still. */
export function FrozenAvatarGif({ src, size, className = "" }: Props) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [failedSrc, setFailedSrc] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    const image = new Image();
    image.decoding = "async";
    image.onload = () => {
      if (!current) return;
      const canvas = canvasRef.current;
      const context = canvas?.getContext("2d");
      if (!canvas || !context) {
        setFailedSrc(src);
        return;
      }
      const ratio = window.devicePixelRatio || 1;
      canvas.width = Math.round(size * ratio);
      canvas.height = Math.round(size * ratio);
      const side = Math.min(image.naturalWidth, image.naturalHeight) || 1;
      const sx = (image.naturalWidth - side) / 2;
      const sy = (image.naturalHeight - side) / 2;
      context.drawImage(image, sx, sy, side, side, 0, 0, canvas.width, canvas.height);
      // Release the decoded frames; the handlers go first so the empty source raises nothing.
      image.onload = null;
      image.onerror = null;
      image.src = "";
    };
    image.onerror = () => {
      if (current) setFailedSrc(src);
    };
    image.src = src;
    return () => {
      current = false;
      image.onload = null;
      image.onerror = null;
    };
  }, [src, size]);

  const box = { width: size, height: size };
  if (failedSrc === src) {
    return (
      <img
        src={src}
        alt=""
        aria-hidden="true"
        draggable={false}
        className={`rounded-full object-cover ${className}`}
        style={box}
      />
    );
  }
  return <canvas ref={canvasRef} aria-hidden="true" className={`rounded-full ${className}`} style={box} />;
}
