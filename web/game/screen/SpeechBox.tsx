// The speech box at the bottom of the stage; it keeps its text when the send fails.
import type { GameScreen } from "./game-screen.ts";
import { SPEECH_CUT } from "./screen-rules.ts";
import { bottomRowPlace } from "./stage-layout.ts";

export function SpeechBox({
  screen,
  entered,
  inPlace,
  boxRef,
  speech,
  setSpeech,
}: {
  screen: GameScreen;
  entered: boolean;
  inPlace: boolean;
  boxRef(box: HTMLInputElement | null): void;
  /** Kept by the screen, so the text outlives the box while a panel takes its place. */
  speech: string;
  setSpeech(text: string): void;
}) {
  return (
    <form
      className="absolute bottom-3 z-10 flex gap-1.5"
      style={bottomRowPlace("420px")}
      onSubmit={(event) => {
        event.preventDefault();
        if (screen.say(speech)) setSpeech("");
      }}
    >
      <input
        ref={boxRef}
        aria-label="Falar na cabana"
        maxLength={SPEECH_CUT}
        disabled={!entered}
        value={speech}
        placeholder={!entered ? "Aguarde…" : inPlace ? "Fale aqui…" : "Fale na cabana…"}
        onChange={(event) => setSpeech(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") event.currentTarget.blur();
        }}
        className="min-w-0 flex-1 rounded-md bg-[#14101cdd] px-3 py-1.5 text-sm text-white placeholder:text-white/60"
      />
      <button
        type="submit"
        disabled={!entered || speech.trim() === ""}
        className="m2-primary m2-press rounded-md px-3 py-1.5 text-sm font-semibold disabled:opacity-50"
      >
        Falar
      </button>
    </form>
  );
}
