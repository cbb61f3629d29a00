// Small pixel-art canvases of the game's panels: a piece's sprite, a cat's portrait, a cat walking.
import { useEffect, useRef, useState } from "react";
import type { FurnitureKind } from "../core/enums.ts";
import type { CatLook } from "../core/records.ts";
import { catPortrait, catSprite } from "../look/cat-cache.ts";
import type { PixelCanvas } from "../look/pixel-canvas.ts";
import { furnitureSprite } from "../render/furniture-sprite.ts";

/** Copies an image onto a canvas shown at a CSS size, with pixelated scaling. */
export function ImageCanvas({
  image,
  width,
  height,
  label,
}: {
  image: PixelCanvas;
  width: number;
  height: number;
  label?: string;
}) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current;
    if (!canvas) return;
    canvas.width = image.width;
    canvas.height = image.height;
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    ctx.clearRect(0, 0, image.width, image.height);
    ctx.drawImage(image.canvas, 0, 0);
  }, [image]);
  return (
    <canvas
      ref={ref}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      style={{ width, height, imageRendering: "pixelated" }}
    />
  );
}

/** A piece's sprite; with `fit`, a sprite taller than that is scaled down to it. */
export function PieceIcon({ kind, zoom = 2, fit }: { kind: FurnitureKind; zoom?: number; fit?: number }) {
  const image = furnitureSprite(kind, 0, 0).image;
  let scale = zoom;
  if (fit !== undefined && image.height * scale > fit) scale = fit / image.height;
  return <ImageCanvas image={image} width={image.width * scale} height={image.height * scale} />;
}

export function PortraitCanvas({ look, zoom = 1 }: { look: CatLook; zoom?: number }) {
  const image = catPortrait(look);
  return <ImageCanvas image={image} width={image.width * zoom} height={image.height * zoom} />;
}

/** The cat walking on the spot: its two walking poses every 150 ms. */
export function WalkingCat({ look, zoom = 3 }: { look: CatLook; zoom?: number }) {
  const [step, setStep] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setStep((s) => 1 - s), 150);
    return () => clearInterval(timer);
  }, []);
  const image = catSprite(look, step ? "walk-b" : "walk-a");
  return <ImageCanvas image={image} width={image.width * zoom} height={image.height * zoom} />;
}
