import { useEffect, useLayoutEffect, useRef } from "react";
import type { KeybindAction } from "../../core/keybind-types.ts";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { KEYBIND_ACTIONS, keyBindFromEvent, mouseBindFromEvent } from "../../voice/keybinds.ts";
import { SectionHint, secondaryButtonClass } from "../frame/blocks.tsx";

export interface KeybindsSectionProps {
  recording: KeybindAction | null;
  setRecording: (action: KeybindAction | null) => void;
}

/** While an action records, every key is the recorder's (Escape cancels) and a side button binds itself. */
function useRecorder(
  recording: KeybindAction | null,
  setRecording: (action: KeybindAction | null) => void,
  bind: (action: KeybindAction, event: KeyboardEvent | MouseEvent) => boolean,
) {
  const latest = useRef({ setRecording, bind });
  useLayoutEffect(() => {
    latest.current = { setRecording, bind };
  });
  useEffect(() => {
    if (recording === null) return;
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.key === "Escape") latest.current.setRecording(null);
      else if (latest.current.bind(recording, event)) latest.current.setRecording(null);
    };
    const onMouse = (event: MouseEvent) => {
      if (!latest.current.bind(recording, event)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      latest.current.setRecording(null);
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", onMouse, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", onMouse, true);
    };
  }, [recording]);
}

export function KeybindsSection({ recording, setRecording }: KeybindsSectionProps) {
  const keybinds = useSessionSlice("calls", (s) => s.keybinds);
  const warnings = useSessionSlice("calls", (s) => s.bindWarnings);
  const { setKeybind } = useSessionActions();

  useRecorder(recording, setRecording, (action, event) => {
    const bind = event instanceof KeyboardEvent ? keyBindFromEvent(event) : mouseBindFromEvent(event);
    if (!bind) return false;
    setKeybind(action, bind);
    return true;
  });

  return (
    <>
      <SectionHint hint="Tecla ou botão extra do mouse (4/5) — os dois funcionam mesmo com o jogo na frente." />
      <div className="flex flex-col gap-1.5">
        {KEYBIND_ACTIONS.map(({ action, label }) => {
          const bound = keybinds[action];
          return (
            <div
              key={action}
              className="flex items-center justify-between gap-4 rounded-lg bg-surface-2 px-4 py-3"
            >
              <div className="min-w-0">
                <div className="text-[14px] text-text-1">{label}</div>
                {warnings[action] && <div className="mt-0.5 text-[11px] text-danger">{warnings[action]}</div>}
              </div>
              {recording === action ? (
                <span className="text-[13px] text-accent">Pressione tecla ou mouse… (Esc cancela)</span>
              ) : (
                <div className="flex shrink-0 items-center gap-2">
                  <span className="font-mono text-[12px] text-text-2">{bound?.label ?? "—"}</span>
                  <button
                    type="button"
                    className={`${secondaryButtonClass} !h-8 !px-3`}
                    onClick={() => setRecording(action)}
                  >
                    Gravar
                  </button>
                  {bound && (
                    <button
                      type="button"
                      className={`${secondaryButtonClass} !h-8 !px-3`}
                      onClick={() => setKeybind(action, null)}
                    >
                      Limpar
                    </button>
                  )}
                </div>
              )}
            </div>
          );
        })}
      </div>
      <p className="mt-4 text-[12px] text-text-3">
        Cuidado com letras soltas: o atalho dispara até digitando em outro app.
      </p>
    </>
  );
}
