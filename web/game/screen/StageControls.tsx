// Bottom right: the instruments the story gave, the instruments' mute, and the zoom.
import { Minus, Plus, Volume2, VolumeX } from "lucide-react";
import { instrumentSpecs } from "../core/catalogues.ts";
import type { GameHome } from "../core/records.ts";
import { carriedInstruments } from "../core/story.ts";
import { SideButton } from "../ui/SideButton.tsx";
import type { GameScreen, ScreenSnapshot } from "./game-screen.ts";
import { storyPreview } from "./story-switch.ts";

export function StageControls({
  screen,
  snap,
  home,
}: {
  screen: GameScreen;
  snap: ScreenSnapshot;
  home: GameHome | null;
}) {
  const { world, zoom, decorating, entered } = snap;
  return (
    <div className="absolute bottom-3 right-3 z-10 flex items-center gap-1.5">
      {storyPreview &&
        entered &&
        !decorating &&
        home &&
        carriedInstruments(home.story).map((instrument) => (
          <SideButton
            key={instrument}
            label={`Tocar ${instrumentSpecs[instrument].name}`}
            onClick={() => screen.playCarried(instrument)}
          />
        ))}
      <button
        type="button"
        aria-label={snap.muted ? "Ligar o som dos instrumentos" : "Silenciar os instrumentos"}
        title={snap.muted ? "Ligar o som dos instrumentos" : "Silenciar os instrumentos"}
        className="m2-press rounded-md bg-[#14101cdd] p-1.5 text-white"
        onClick={screen.toggleMuted}
      >
        {snap.muted ? <VolumeX size={16} aria-hidden /> : <Volume2 size={16} aria-hidden />}
      </button>
      <button
        type="button"
        aria-label="Afastar"
        title="Afastar"
        disabled={zoom.scale <= zoom.min}
        className="m2-press rounded-md bg-[#14101cdd] p-1.5 text-white disabled:opacity-40"
        onClick={() => world?.zoomBy(-1)}
      >
        <Minus size={16} aria-hidden />
      </button>
      <span
        className="min-w-8 text-center text-xs font-semibold text-white"
        data-testid="zoom"
      >{`${zoom.scale}×`}</span>
      <button
        type="button"
        aria-label="Aproximar"
        title="Aproximar"
        disabled={zoom.scale >= zoom.max}
        className="m2-press rounded-md bg-[#14101cdd] p-1.5 text-white disabled:opacity-40"
        onClick={() => world?.zoomBy(1)}
      >
        <Plus size={16} aria-hidden />
      </button>
    </div>
  );
}
