import { useEffect, useState, type CSSProperties } from "react";
import { useDecorClock } from "./decor-clock.ts";
import { useSeason } from "./seasons.ts";
import { SNOW_FLAKES } from "./snow.ts";

const BULB_COLOURS = ["#ff5a5a", "#ffd166", "#4ade80", "#60a5fa"];
const SWAG_COUNT = 26;

function usePageVisible(): boolean {
  const [visible, setVisible] = useState(() => document.visibilityState === "visible");
  useEffect(() => {
    const onChange = () => setVisible(document.visibilityState === "visible");
    document.addEventListener("visibilitychange", onChange);
    return () => document.removeEventListener("visibilitychange", onChange);
  }, []);
  return visible;
}

const hasVideoTile = () => document.querySelector(".m2-tile.is-video") !== null;

/** Follows whether a video tile is on the page (the desktop engine has no :has() to do it in the sheet). */
function useVideoTileShown(): boolean {
  const [shown, setShown] = useState(hasVideoTile);
  useEffect(() => {
    const observer = new MutationObserver(() => setShown(hasVideoTile()));
    observer.observe(document.body, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ["class"],
    });
    return () => observer.disconnect();
  }, []);
  return shown;
}

export function SnowLayer() {
  const visible = usePageVisible();
  const videoShown = useVideoTileShown();
  if (!visible) return null;
  return (
    <div className="mv-snow" aria-hidden="true" hidden={videoShown}>
      {SNOW_FLAKES.map((flake, n) => (
        <div
          key={n}
          className="mv-flake"
          style={
            {
              "--x": flake.x,
              "--s": flake.s,
              "--fall": flake.fall,
              "--sway": flake.sway,
              "--drift": flake.drift,
              "--delay": flake.delay,
              "--o": flake.o,
            } as CSSProperties
          }
        >
          <i />
        </div>
      ))}
    </div>
  );
}

export function ChristmasLights() {
  return (
    <div className="mv-lights" aria-hidden="true">
      <div className="mv-lights-row">
        {Array.from({ length: SWAG_COUNT }, (_, index) => (
          <span key={index} className="mv-swag">
            <span
              className="mv-bulb"
              style={
                {
                  "--c": BULB_COLOURS[index % 4],
                  "--delay": `${(-(index % 4) * 0.7).toFixed(1)}s`,
                } as CSSProperties
              }
            />
          </span>
        ))}
      </div>
    </div>
  );
}

export function SeasonDecor() {
  const season = useSeason();
  useDecorClock(season.active === "xmas" ? "season" : "drift");
  if (season.active !== "xmas") return null;
  return (
    <>
      <ChristmasLights />
      {season.effects && <SnowLayer />}
    </>
  );
}
