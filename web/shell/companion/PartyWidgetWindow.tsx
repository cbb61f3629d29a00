import { useEffect, type MouseEvent } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { emit, listen } from "../../host/event.ts";
import { getCurrentWindow } from "../../host/window.ts";
import { platform } from "../platform/platform.ts";
import { PREF_KEYS } from "../prefs/keys.ts";
import { writePref } from "../prefs/storage.ts";
import { storedPosition } from "./call-widget.ts";
import { useTransparentPage } from "./useTransparentPage.ts";

export const PARTY_WIDGET_EVENTS = {
  visibility: "party-widget:visibility",
  closed: "party-widget:closed",
} as const;

const SAVE_DELAY_MS = 300;

function startDrag(event: MouseEvent): void {
  if (!platform.isDesktop || event.button !== 0) return;
  event.preventDefault();
  void getCurrentWindow().startDragging().catch(ignoreFailure("the widget stays where it is"));
}

function close(): void {
  void getCurrentWindow().hide().catch(ignoreFailure("the game view hides it on its next change"));
  void emit(PARTY_WIDGET_EVENTS.closed).catch(
    ignoreFailure("the widget just opens again with the next party"),
  );
}

/** The party-widget window's root: a small card of the game's party, which the game view shows and hides. */
export function PartyWidgetWindow() {
  useTransparentPage();

  useEffect(() => {
    if (!platform.isDesktop) return;
    let gone = false;
    const stops: (() => void)[] = [];
    const keep = (stop: () => void) => (gone ? stop() : stops.push(stop));
    const win = getCurrentWindow();
    const position = storedPosition(PREF_KEYS.widgetPosition);
    if (position)
      void win.setPosition(position, "physical").catch(ignoreFailure("it keeps the native place"));
    // every move is remembered; the place reached 300 ms after a burst's first move is saved
    let last: { x: number; y: number } | null = null;
    let pending = false;
    void win
      .onMoved((at) => {
        last = at;
        if (pending) return;
        pending = true;
        setTimeout(() => {
          pending = false;
          if (last) writePref(PREF_KEYS.widgetPosition, JSON.stringify(last));
        }, SAVE_DELAY_MS);
      })
      .then(keep)
      .catch(ignoreFailure("its place is just not remembered"));
    void listen<{ visible?: unknown }>(PARTY_WIDGET_EVENTS.visibility, (event) => {
      const show = event.payload?.visible === true;
      void (show ? win.show() : win.hide()).catch(ignoreFailure("the next change tries again"));
    })
      .then(keep)
      .catch(ignoreFailure("the widget stays hidden"));
    return () => {
      gone = true;
      stops.splice(0).forEach((stop) => stop());
    };
  }, []);

  return (
    <div data-root="party-widget" className="flex h-screen flex-col p-[6px]">
      <div className="m2-pop m2-solid flex flex-col gap-2 rounded-xl bg-surface-1 p-2 ring-1 ring-white/10">
        <div className="flex items-center justify-between gap-2 text-[11px] font-bold tracking-wide">
          <div
            aria-label="Mover o widget"
            title="Arrasta pra mover"
            onMouseDown={startDrag}
            className="flex cursor-grab items-center gap-1.5"
          >
            <span aria-hidden>⠿</span>
            <span>GRUPO</span>
          </div>
          <button
            type="button"
            aria-label="Fechar o widget"
            title="Fechar"
            className="m2-press rounded px-1"
            onClick={close}
          >
            ✕
          </button>
        </div>
        <p className="text-xs text-text-2">Esperando o grupo conversar…</p>
      </div>
    </div>
  );
}
