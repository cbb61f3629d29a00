import { useDecorClock } from "./decor-clock.ts";

/** The decorative layer behind the main window; the style sheet paints it and the decoration clock moves it. */
export function Backdrop() {
  useDecorClock("drift");
  return (
    <div className="m2-backdrop" aria-hidden="true">
      <div className="m2-blob m2-blob-1" />
      <div className="m2-blob m2-blob-2" />
      <div className="m2-blob m2-blob-3" />
    </div>
  );
}
