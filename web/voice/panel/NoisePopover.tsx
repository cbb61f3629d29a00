// Noise suppression on or off, and the microphone test with its level meter.
import { useEffect, useRef, useState } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { platform } from "../../shell/platform/platform.ts";
import { isAiNoiseMode, noiseModeLabel, onMicTestLevel } from "./noise-modes.ts";
import { METER_EVERY_MS, meterSegments, type SegmentLook } from "./panel-model.ts";
import { Popover } from "./ShareDialogs.tsx";
import { pressedOnToggle } from "./usePopoverClose.ts";

const onNoiseButton = pressedOnToggle("noise");

export const DEEPFILTER_PAGE = "https://github.com/Rikorose/DeepFilterNet";

const SEGMENT_LOOK: Record<SegmentLook, string> = {
  dark: "bg-surface-3",
  grey: "bg-text-3",
  danger: "bg-danger",
  accent: "bg-accent",
};

/** The last test level, taken at most once per 80 ms while testing; forgotten when the test stops. */
function useTestLevel(testing: boolean) {
  const [level, setLevel] = useState<{ db: number; open: boolean } | null>(null);
  const last = useRef(-Infinity);
  useEffect(() => {
    if (!testing) return;
    return onMicTestLevel((report) => {
      const now = performance.now();
      if (now - last.current < METER_EVERY_MS) return;
      last.current = now;
      setLevel({ db: report.db, open: report.open });
    });
  }, [testing]);
  return testing ? level : null;
}

export function NoisePopover({
  mode,
  testing,
  onToggle,
  onToggleTest,
  onOpenSettings,
  onClose,
}: {
  mode: string;
  testing: boolean;
  onToggle(): void;
  onToggleTest(): void;
  onOpenSettings(): void;
  onClose(): void;
}) {
  const on = isAiNoiseMode(mode);
  const level = useTestLevel(testing);
  const segments = meterSegments(level?.db ?? null, testing, level?.open ?? true);
  return (
    <Popover label="Supressão de ruído" onClose={onClose} ignore={onNoiseButton}>
      <div className="flex items-center justify-between gap-2">
        <h3 className="text-[14px] font-semibold">Supressão de ruído</h3>
        <button
          type="button"
          role="switch"
          aria-checked={on}
          aria-label="Supressão de ruído"
          title={on ? "Desligar" : "Ligar"}
          className={`relative h-5 w-9 rounded-full transition-colors ${on ? "bg-accent" : "bg-surface-3"}`}
          onClick={onToggle}
        >
          <span
            className={`absolute top-0.5 size-4 rounded-full bg-white transition-[left] ${on ? "left-[18px]" : "left-0.5"}`}
          />
        </button>
      </div>
      <p className="mt-1.5 text-[12px] text-text-2">
        {on
          ? "Faça barulho — bata palmas, digite — enquanto fala. Seus amigos ouvem só a sua voz."
          : "Desligada: fica só a supressão padrão. Ligue pra usar o filtro por IA."}
      </p>
      <p className="mt-1.5 text-[12px] text-text-3">
        Motor: {noiseModeLabel(mode)} ·{" "}
        <button type="button" className="text-accent underline" onClick={onOpenSettings}>
          trocar
        </button>
      </p>
      <div className="mt-3 flex items-center justify-between">
        <span className="text-[12px] font-semibold text-text-2">Teste do microfone</span>
        <button
          type="button"
          className="m2-press h-7 rounded-full bg-surface-2 px-3 text-[12px] font-semibold hover:bg-surface-3"
          onClick={onToggleTest}
        >
          {testing ? "Parar" : "Testar"}
        </button>
      </div>
      <div
        role="meter"
        aria-label="Nível do microfone"
        data-lit={segments.filter((s) => s !== "dark").length}
        className="mt-2 flex gap-0.5"
      >
        {segments.map((look, k) => (
          <span key={k} data-look={look} className={`h-2 flex-1 rounded-sm ${SEGMENT_LOOK[look]}`} />
        ))}
      </div>
      <p className="mt-1.5 text-[12px] text-text-3">
        {testing
          ? "Você está mudo na call enquanto testa — fale e se ouça já com o filtro."
          : "Ouça como você chega pros outros, já com o filtro. A call fica muda sozinha durante o teste."}
      </p>
      <p className="mt-2 border-t border-line pt-2 text-[11px] text-text-3">
        Feito com DeepFilterNet + RNNoise, open source{" "}
        <button
          type="button"
          className="text-accent underline"
          onClick={() =>
            void platform.openExternal(DEEPFILTER_PAGE).catch(ignoreFailure("the link simply does not open"))
          }
        >
          Saiba mais
        </button>
      </p>
    </Popover>
  );
}
