// Starting and steering a share: the quality dialog before a browser share, and the popovers of a running one.
import { useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { ModalSheet, primaryButton, quietButton } from "../../shell/ui/ModalSheet.tsx";
import {
  presetIdOf,
  presetLabel,
  QUALITY_FPS,
  QUALITY_RESOLUTIONS,
  qualityOf,
  type QualityFps,
  type QualityPresetId,
  type QualityResolution,
} from "./panel-model.ts";
import { getSharePreset, setShareAudioPref, shareAudioPref } from "../share.ts";
import { pressedOnToggle, usePopoverClose } from "./usePopoverClose.ts";

function Choice<T extends string>({
  label,
  options,
  value,
  text,
  onChange,
}: {
  label: string;
  options: readonly T[];
  value: T;
  text(option: T): string;
  onChange(option: T): void;
}) {
  return (
    <div className="mt-3">
      <div className="mb-1.5 text-[12px] font-semibold text-text-2">{label}</div>
      <div role="group" aria-label={label} className="flex gap-1.5">
        {options.map((option) => (
          <button
            key={option}
            type="button"
            aria-pressed={option === value}
            className={`m2-press h-8 flex-1 rounded-[var(--radius-md)] text-[13px] font-medium ${
              option === value ? "bg-accent text-white" : "bg-surface-2 text-text-1 hover:bg-surface-3"
            }`}
            onClick={() => onChange(option)}
          >
            {text(option)}
          </button>
        ))}
      </div>
    </div>
  );
}

const fpsText = (fps: string) => `${fps} fps`;

function ResolutionChoice({
  value,
  onChange,
}: {
  value: QualityResolution;
  onChange(r: QualityResolution): void;
}) {
  return (
    <Choice<QualityResolution>
      label="Resolução"
      options={QUALITY_RESOLUTIONS}
      value={value}
      text={(r) => r}
      onChange={onChange}
    />
  );
}

export function ShareQualityDialog({
  open,
  onClose,
  onStart,
}: {
  open: boolean;
  onClose(): void;
  onStart(presetId: QualityPresetId): void;
}) {
  if (!open) return null;
  // Over the whole window, not inside the navigation column that holds the panel.
  return createPortal(<QualitySheet onClose={onClose} onStart={onStart} />, document.body);
}

/** Mounted at each opening, so it starts from what is stored then. */
function QualitySheet({ onClose, onStart }: { onClose(): void; onStart(presetId: QualityPresetId): void }) {
  const start = qualityOf(getSharePreset());
  const [resolution, setResolution] = useState<QualityResolution>(start.resolution);
  const [fps, setFps] = useState<QualityFps>(start.fps);
  const [audio, setAudio] = useState(shareAudioPref);
  return (
    <ModalSheet label="Compartilhar tela" onClose={onClose} width="max-w-[340px]">
      <h2 className="text-[16px] font-semibold">Compartilhar tela</h2>
      <p className="mt-1 text-[13px] text-text-2">
        Escolha a qualidade — depois o sistema pergunta qual tela ou janela.
      </p>
      <ResolutionChoice value={resolution} onChange={setResolution} />
      <Choice<QualityFps>
        label="Quadros por segundo"
        options={QUALITY_FPS}
        value={fps}
        text={fpsText}
        onChange={setFps}
      />
      {fps === "60" && (
        <p className="mt-1.5 text-[12px] text-text-3">
          60 fps prioriza fluidez: se a conexão apertar, a resolução cai antes do FPS.
        </p>
      )}
      <label className="mt-3 flex items-center justify-between gap-2 text-[13px]">
        <span>Compartilhar áudio</span>
        <input
          type="checkbox"
          role="switch"
          aria-label="Compartilhar áudio"
          checked={audio}
          className="size-4 accent-[var(--color-accent)]"
          onChange={(event) => {
            setAudio(event.target.checked);
            setShareAudioPref(event.target.checked);
          }}
        />
      </label>
      {audio && (
        <p className="mt-1.5 text-[12px] text-text-3">
          Para o som do sistema ir junto, escolha <b>Tela inteira</b> no seletor e marque a caixa de áudio
          dele.
        </p>
      )}
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={quietButton} onClick={onClose}>
          Cancelar
        </button>
        <button type="button" className={primaryButton} onClick={() => onStart(presetIdOf(resolution, fps))}>
          Transmitir
        </button>
      </div>
    </ModalSheet>
  );
}

export function Popover({
  label,
  onClose,
  ignore,
  className = "",
  children,
}: {
  label: string;
  onClose(): void;
  ignore?: (target: Element) => boolean;
  className?: string;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  usePopoverClose(ref, onClose, ignore);
  return (
    <div
      ref={ref}
      role="dialog"
      aria-label={label}
      className={`m2-pop absolute right-0 bottom-full left-0 z-40 mb-2 rounded-[var(--radius-lg)] p-3 ${className}`}
    >
      {children}
    </div>
  );
}

// The panel's share button and the call toolbar's open and close the running share's options themselves.
const onBrowserShareButtons = pressedOnToggle("browser-share", "share-setup");
const onToolbarShareButton = pressedOnToggle("share-setup");

const LiveDot = () => <span className="size-2 shrink-0 rounded-full bg-danger" aria-hidden />;

export function BrowserShareOptions({
  onApply,
  onSwitch,
  onStop,
  onClose,
}: {
  onApply(presetId: QualityPresetId): void;
  onSwitch(): void;
  onStop(): void;
  onClose(): void;
}) {
  const current = getSharePreset();
  const start = qualityOf(current);
  const [resolution, setResolution] = useState<QualityResolution>(start.resolution);
  const [fps, setFps] = useState<QualityFps>(start.fps);
  const chosen = presetIdOf(resolution, fps);
  return (
    <Popover label="Transmissão" onClose={onClose} ignore={onBrowserShareButtons}>
      <div className="flex items-center gap-2 text-[13px] font-semibold">
        <LiveDot />
        Transmitindo · {presetLabel(current)}
      </div>
      <ResolutionChoice value={resolution} onChange={setResolution} />
      <Choice<QualityFps> label="FPS" options={QUALITY_FPS} value={fps} text={fpsText} onChange={setFps} />
      {chosen !== current ? (
        <>
          <button type="button" className={`${primaryButton} mt-3 w-full`} onClick={() => onApply(chosen)}>
            Aplicar {presetLabel(chosen)}
          </button>
          <p className="mt-1.5 text-[12px] text-text-3">Aplicar pede a tela de novo; a live continua.</p>
        </>
      ) : (
        <p className="mt-3 text-[12px] text-text-3">Mude a qualidade e toque em Aplicar.</p>
      )}
      <div className="mt-3 flex gap-2">
        <button type="button" className={`${quietButton} flex-1`} onClick={onSwitch}>
          Trocar janela
        </button>
        <button
          type="button"
          className={`${quietButton} m2-danger-hover flex-1 text-danger-soft`}
          onClick={onStop}
        >
          Parar
        </button>
      </div>
    </Popover>
  );
}

/** The panel's own native share button and the call toolbar's toggle this popover themselves. */
const onNativeShareButton = (target: Element) =>
  !!target.closest("[data-native-share-btn]") || onToolbarShareButton(target);

export function NativeShareOptions({
  onSwitch,
  onStop,
  onClose,
}: {
  onSwitch(): void;
  onStop(): void;
  onClose(): void;
}) {
  return (
    <Popover label="Zevura Ridaz" onClose={onClose} ignore={onNativeShareButton}>
      <div className="flex items-center gap-2 text-[13px] font-semibold">
        <LiveDot />
        Transmitindo · Zevura Ridaz
      </div>
      <div className="mt-3 flex gap-2">
        <button type="button" className={`${quietButton} flex-1`} onClick={onSwitch}>
          Trocar janela
        </button>
        <button
          type="button"
          className={`${quietButton} m2-danger-hover flex-1 text-danger-soft`}
          onClick={onStop}
        >
          Parar de compartilhar
        </button>
      </div>
    </Popover>
  );
}
