// "Compartilhar tela" in the desktop program: a monitor or one window, at a chosen size and rate, with or without
// its sound, handed to the native share. The choices stay while the main window lives; the lists are fresh at
// every opening.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useEscapeLayer } from "../../shell/ui/escape-layers.ts";
import { useFocusTrap } from "../../shell/ui/focus-trap.ts";
import { systemName } from "../../shell/platform/os.ts";
import { platform } from "../../shell/platform/platform.ts";
import type { MonitorInfo, WindowInfo } from "../../shell/platform/records.ts";
import type { PlatformBridge } from "../../shell/platform/types.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import {
  initialChoices,
  keptSelection,
  listFailureText,
  monitorDetail,
  monitorTitle,
  NATIVE_SHARE_RESOLUTIONS,
  shareSize,
  startFailureText,
  thumbAt,
  windowDetail,
  type PickerChoices,
} from "./picker-model.ts";
import { CloseButton } from "../../shell/ui/CloseButton.tsx";

export type PickerBridge = Pick<
  PlatformBridge,
  "os" | "listMonitors" | "monitorPreviews" | "listWindows" | "windowPreviews"
>;

const segment = (on: boolean) =>
  `m2-press h-8 flex-1 rounded-[var(--radius-md)] px-3 text-[13px] font-medium ${
    on ? "bg-accent text-white" : "bg-surface-2 text-text-1 hover:bg-surface-3"
  }`;

const card = (selected: boolean) =>
  `m2-press flex flex-col gap-1 rounded-[var(--radius-lg)] bg-surface-2 p-2 text-left ${
    selected ? "ring-2 ring-accent" : "hover:bg-surface-3"
  }`;

function Thumb({ src, placeholder }: { src: string | null; placeholder: string }) {
  return (
    <div className="relative aspect-video w-full overflow-hidden rounded-[var(--radius-md)] bg-black/40">
      {src ? (
        <img src={src} alt="" className="absolute inset-0 size-full object-cover" />
      ) : (
        <span className="absolute inset-0 flex items-center justify-center text-[11px] text-text-3">
          {placeholder}
        </span>
      )}
    </div>
  );
}

export function ShareSourcePicker({
  open,
  onClose,
  bridge = platform,
}: {
  open: boolean;
  onClose(): void;
  bridge?: PickerBridge;
}) {
  const session = useSession();
  const system = systemName(bridge.os);
  const [choices, setChoices] = useState<PickerChoices>(initialChoices);
  const [monitors, setMonitors] = useState<MonitorInfo[]>([]);
  const [monitorThumbs, setMonitorThumbs] = useState<string[]>([]);
  const [windows, setWindows] = useState<WindowInfo[]>([]);
  const [windowThumbs, setWindowThumbs] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const choose = (change: Partial<PickerChoices>) => setChoices((c) => ({ ...c, ...change }));
  const busyNow = useRef(false);

  useEscapeLayer(open, onClose);
  const sheet = useRef<HTMLDivElement>(null);
  useFocusTrap(sheet, open);

  // Every opening starts without an error or a start under way, and with fresh lists.
  const windowTab = open && choices.tab === "janela";
  const [seen, setSeen] = useState({ open, windowTab });
  if (seen.open !== open || seen.windowTab !== windowTab) {
    setSeen({ open, windowTab });
    if (open && !seen.open) {
      setError(null);
      setBusy(false);
      setMonitorThumbs([]);
    }
    if (windowTab && !seen.windowTab) setWindowThumbs([]);
  }

  // Monitors and their pictures, the selection kept when still listed.
  useEffect(() => {
    if (!open) return;
    let live = true;
    busyNow.current = false;
    bridge.listMonitors().then(
      (list) => {
        if (!live) return;
        setMonitors(list);
        setChoices((c) => ({
          ...c,
          monitor: keptSelection(
            c.monitor,
            list.map((m) => m.index),
          ),
        }));
      },
      (failure) => {
        if (!live) return;
        setMonitors([]);
        setError(listFailureText(failure));
      },
    );
    bridge.monitorPreviews().then(
      (thumbs) => live && setMonitorThumbs(thumbs),
      () => live && setMonitorThumbs([]),
    );
    return () => {
      live = false;
    };
  }, [open, bridge]);

  // Each visit of the window tab asks for the list again; an answer for a visit that has ended is dropped.
  useEffect(() => {
    if (!windowTab) return;
    let live = true;
    const load = async () => {
      try {
        const list = await bridge.listWindows();
        if (!live) return;
        setWindows(list);
        setChoices((c) => ({
          ...c,
          window: keptSelection(
            c.window,
            list.map((w) => w.hwnd),
          ),
        }));
        const thumbs = await bridge.windowPreviews(list.map((w) => w.hwnd));
        if (live) setWindowThumbs(thumbs);
      } catch (failure) {
        if (!live) return;
        setWindows([]);
        setError(listFailureText(failure));
      }
    };
    void load();
    return () => {
      live = false;
    };
  }, [windowTab, bridge]);

  if (!open) return null;

  const monitor = monitors.find((m) => m.index === choices.monitor) ?? null;
  const win = choices.tab === "janela" ? (windows.find((w) => w.hwnd === choices.window) ?? null) : null;
  const replacing = session.nativeSharing;

  const start = async () => {
    const source = win ?? monitor;
    if (!source || busyNow.current) return;
    busyNow.current = true;
    setBusy(true);
    setError(null);
    const { width, height } = shareSize(source, choices.resolution);
    try {
      await session.startNativeShare(
        monitor?.index ?? 1,
        width,
        height,
        choices.fps,
        choices.audio,
        win?.hwnd ?? null,
        replacing,
      );
      onClose();
    } catch (failure) {
      setError(startFailureText(failure));
    } finally {
      busyNow.current = false;
      setBusy(false);
    }
  };

  const windowTabOn = choices.tab === "janela";
  // Over the whole window: the navigation column it is opened from moves, which would hold a fixed layer inside it.
  return createPortal(
    <div
      className="m2-scrim fixed inset-0 z-sheet flex items-center justify-center bg-black/60 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={sheet}
        role="dialog"
        aria-modal="true"
        aria-label="Compartilhar tela"
        className="m2-sheet m2-solid outline-none flex max-h-[92vh] w-[640px] max-w-[94vw] flex-col overflow-y-auto rounded-[var(--radius-xl)] p-5"
      >
        <div className="flex items-center justify-between gap-2">
          <h2 className="text-[16px] font-semibold">Compartilhar tela</h2>
          <CloseButton
            title="Fechar"
            className="m2-press flex size-8 items-center justify-center rounded-full text-text-2 hover:bg-surface-2"
            iconSize={18}
            onClose={onClose}
          />
        </div>
        <p className="mt-1 text-[13px] text-text-2">
          Captura direto do {system}: sem barra nem seletor do navegador. Transmite a tela inteira ou só uma
          janela (VP8, ou H.264 nas Configurações), com ou sem som.
        </p>
        <div role="tablist" className="mt-3 flex gap-1.5">
          <button
            type="button"
            role="tab"
            aria-selected={!windowTabOn}
            className={segment(!windowTabOn)}
            onClick={() => choose({ tab: "tela" })}
          >
            Tela inteira
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={windowTabOn}
            className={segment(windowTabOn)}
            onClick={() => choose({ tab: "janela" })}
          >
            Uma janela
          </button>
        </div>
        {windowTabOn ? (
          <>
            <p className="mt-2 text-[12px] text-text-3">
              Vai só essa janela, e o som vai ser só o desse programa. O jogo precisa estar em modo janela ou
              sem borda — em tela cheia exclusiva o {system} não deixa capturar a janela sozinha.
            </p>
            <div className="mt-2 grid max-h-[300px] grid-cols-2 gap-2 overflow-y-auto p-0.5">
              {windows.length === 0 ? (
                <p className="col-span-2 py-6 text-center text-[13px] text-text-3">
                  Procurando janelas abertas…
                </p>
              ) : (
                windows.map((w, i) => (
                  <button
                    key={w.hwnd}
                    type="button"
                    aria-pressed={w.hwnd === choices.window}
                    className={card(w.hwnd === choices.window)}
                    onClick={() => choose({ window: w.hwnd })}
                  >
                    <Thumb src={thumbAt(windowThumbs, i)} placeholder="sem prévia" />
                    <span className="truncate text-[13px] font-medium">{w.title}</span>
                    <span className="truncate font-mono text-[11px] text-text-3">{windowDetail(w)}</span>
                  </button>
                ))
              )}
            </div>
          </>
        ) : (
          <div className="mt-2 grid grid-cols-2 gap-2 p-0.5">
            {monitors.length === 0 ? (
              <p className="col-span-2 py-6 text-center text-[13px] text-text-3">
                Nenhum monitor encontrado…
              </p>
            ) : (
              monitors.map((m, i) => (
                <button
                  key={m.index}
                  type="button"
                  aria-pressed={m.index === choices.monitor}
                  className={card(m.index === choices.monitor)}
                  onClick={() => choose({ monitor: m.index })}
                >
                  <Thumb src={thumbAt(monitorThumbs, i)} placeholder="carregando…" />
                  <span className="truncate text-[13px] font-medium">{monitorTitle(m, i)}</span>
                  <span className="font-mono text-[11px] text-text-3">{monitorDetail(m)}</span>
                </button>
              ))
            )}
          </div>
        )}
        <div className="mt-3 text-[12px] font-semibold text-text-2">Resolução</div>
        <div role="group" aria-label="Resolução" className="mt-1 flex gap-1.5">
          {NATIVE_SHARE_RESOLUTIONS.map((r) => (
            <button
              key={r.value}
              type="button"
              aria-pressed={choices.resolution === r.value}
              className={segment(choices.resolution === r.value)}
              onClick={() => choose({ resolution: r.value })}
            >
              {r.label}
            </button>
          ))}
        </div>
        <div className="mt-3 text-[12px] font-semibold text-text-2">FPS</div>
        <div role="group" aria-label="FPS" className="mt-1 flex gap-1.5">
          {([30, 60] as const).map((fps) => (
            <button
              key={fps}
              type="button"
              aria-pressed={choices.fps === fps}
              className={segment(choices.fps === fps)}
              onClick={() => choose({ fps })}
            >
              {fps} fps
            </button>
          ))}
        </div>
        <div className="mt-3 text-[12px] font-semibold text-text-2">Som</div>
        <div role="group" aria-label="Som" className="mt-1 flex gap-1.5">
          <button
            type="button"
            aria-pressed={choices.audio}
            className={segment(choices.audio)}
            onClick={() => choose({ audio: true })}
          >
            {windowTabOn ? "🔊 Com o som do programa" : "🔊 Com som do sistema"}
          </button>
          <button
            type="button"
            aria-pressed={!choices.audio}
            className={segment(!choices.audio)}
            onClick={() => choose({ audio: false })}
          >
            🔇 Sem som
          </button>
        </div>
        {choices.audio && (
          <p className="mt-2 text-[12px] text-text-3">
            {windowTabOn ? (
              <>
                Vai só o som <em>desse programa</em> — música, navegador e notificações do {system} ficam de
                fora, e as vozes da call também.
              </>
            ) : (
              <>
                Vai o som do PC (jogo, música…) — <em>a Murvela fica de fora automaticamente</em>, então as
                vozes da call NÃO entram na live.
              </>
            )}
          </p>
        )}
        {error && (
          <p role="alert" className="mt-3 text-[13px] text-danger-soft">
            {error}
          </p>
        )}
        <div className="mt-4 flex justify-end">
          <button
            type="button"
            disabled={busy || monitor === null}
            className="m2-press m2-primary h-9 rounded-full bg-accent px-5 text-[13px] font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50"
            onClick={() => void start()}
          >
            {replacing ? (busy ? "Trocando…" : "Trocar") : busy ? "Iniciando…" : "Transmitir"}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
