import { useEffect, useRef } from "react";
import { paintGlows, type GlowTarget } from "./backdrop-paint.ts";
import { onDriftStep, useDecorClock } from "./decor-clock.ts";

const handedOver = new WeakMap<HTMLCanvasElement, OffscreenCanvas>();

/**
 * The canvas's drawing handed to the compositor where the engine can: its frames then go out as they are, where a
 * canvas of the page would be drawn again into the page's layer at every change. A canvas is handed over once.
 */
function glowTarget(canvas: HTMLCanvasElement): GlowTarget {
  if (typeof canvas.transferControlToOffscreen !== "function") return canvas;
  let offscreen = handedOver.get(canvas);
  if (!offscreen) {
    offscreen = canvas.transferControlToOffscreen();
    handedOver.set(canvas, offscreen);
  }
  return offscreen;
}

/**
 * The decorative layer behind the main window; the style sheet places and colours it, the decoration clock moves
 * it and the canvas shows it.
 */
export function Backdrop() {
  useDecorClock("drift");
  const backdrop = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    if (!canvas.current) return;
    const target = glowTarget(canvas.current);
    const paint = () => {
      if (backdrop.current) paintGlows(target, backdrop.current);
    };
    paint();
    // a style, a season or a comfort switch recolours or stops the glows; a new size moves them
    const observer = new MutationObserver(paint);
    observer.observe(document.documentElement, { attributes: true });
    window.addEventListener("resize", paint);
    const stopFollowing = onDriftStep(paint);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", paint);
      stopFollowing();
    };
  }, []);
  return (
    <div ref={backdrop} className="m2-backdrop" aria-hidden="true">
      <div className="m2-blob m2-blob-1" />
      <div className="m2-blob m2-blob-2" />
      <div className="m2-blob m2-blob-3" />
      <canvas ref={canvas} className="m2-glows" />
    </div>
  );
}
