import { useEffect, useRef } from "react";
import { paintGlows } from "./backdrop-paint.ts";
import { onDriftStep, useDecorClock } from "./decor-clock.ts";

/**
 * The decorative layer behind the main window; the style sheet places and colours it, the decoration clock moves
 * it and the canvas shows it.
 */
export function Backdrop() {
  useDecorClock("drift");
  const backdrop = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const paint = () => {
      if (backdrop.current && canvas.current) paintGlows(canvas.current, backdrop.current);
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
