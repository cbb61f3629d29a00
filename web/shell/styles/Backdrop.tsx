import { useDecorClock } from "./decor-clock.ts";
import { useFirstScreenShown } from "./first-screen.ts";

/**
 * The decorative layer behind the main window; the style sheet paints it and the decoration clock moves it. Its
 * glow fades in once the first screen is up.
 */
export function Backdrop() {
  useDecorClock();
  const lit = useFirstScreenShown();
  return (
    <div className={lit ? "m2-backdrop" : "m2-backdrop is-unlit"} aria-hidden="true">
      <div className="m2-blob m2-blob-1" />
      <div className="m2-blob m2-blob-2" />
      <div className="m2-blob m2-blob-3" />
    </div>
  );
}
