import { useCallback, useEffect, useRef, useState } from "react";
import { useEscapeLayer } from "../shell/ui/escape-layers.ts";
import { useFocusTrap } from "../shell/ui/focus-trap.ts";
import { useSession } from "../shell/session/SessionProvider.tsx";
import { StyleCards } from "../shell/styles/StyleCards.tsx";
import { isUiStyleChosen, markUiStyleChosen, uiStyleOf, useUiStyle } from "../shell/styles/ui-style.ts";
import { CloseButton } from "../shell/ui/CloseButton.tsx";

export const STYLE_CHOOSER_DELAY_MS = 600;

/** Offered once to a signed-in user who never picked a style; any way of closing it counts as a choice. */
export function StyleChooserDialog() {
  const { user } = useSession();
  const style = useUiStyle();
  const [open, setOpen] = useState(false);
  const continueRef = useRef<HTMLButtonElement>(null);
  const wanted = user !== null && !isUiStyleChosen();

  useEffect(() => {
    if (!wanted) return;
    const timer = setTimeout(() => setOpen(true), STYLE_CHOOSER_DELAY_MS);
    return () => clearTimeout(timer);
  }, [wanted]);

  const close = useCallback(() => {
    markUiStyleChosen();
    setOpen(false);
  }, []);

  useEscapeLayer(open, close);
  const dialog = useRef<HTMLDivElement>(null);
  useFocusTrap(dialog, open);
  useEffect(() => {
    if (open) continueRef.current?.focus();
  }, [open]);

  if (!open) return null;
  return (
    <div
      ref={dialog}
      className="m2-scrim fixed inset-0 z-sheet flex items-center justify-center overflow-y-auto bg-black/60 p-4 outline-none"
      role="dialog"
      aria-modal="true"
      aria-labelledby="m2-style-chooser-title"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div className="m2-sheet my-auto w-full max-w-[680px] rounded-[var(--radius-xl)] p-4 md:p-6">
        <div className="flex items-start justify-between gap-3">
          <h2 id="m2-style-chooser-title" className="text-[22px] font-semibold">
            Murvela 2.0 — dois estilos
          </h2>
          <CloseButton
            className="m2-press flex size-8 shrink-0 items-center justify-center rounded-full text-text-2 hover:bg-surface-2"
            iconSize={18}
            onClose={close}
          />
        </div>
        <p className="mb-4 mt-1 text-[13px] text-text-2">
          Escolha um para começar. Dá para trocar quando quiser pelo botão Estilo no topo ou em Configurações
          › Aparência.
        </p>
        <StyleCards />
        <div className="mt-5 flex justify-end">
          <button
            ref={continueRef}
            type="button"
            className="m2-press m2-primary h-10 rounded-full bg-accent px-5 text-[13px] font-semibold text-white"
            onClick={close}
          >
            Continuar com {uiStyleOf(style)?.label ?? "Aurora"}
          </button>
        </div>
      </div>
    </div>
  );
}
