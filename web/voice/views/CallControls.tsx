// The call's own buttons inside the room view: a floating toolbar on wide screens, round buttons on narrow ones.
import { Headphones, HeadphoneOff, Mic, MicOff, MonitorUp, PhoneOff, Video, VideoOff } from "lucide-react";
import type { ReactNode } from "react";
import { useLayout } from "../../shell/layout/layout-context.tsx";
import { platform } from "../../shell/platform/platform.ts";
import { PAGE_EVENTS } from "../../shell/prefs/keys.ts";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";

/** The user panel answers this: the picker, the quality dialog or the running share's options. */
export const requestShareSetup = () => window.dispatchEvent(new Event(PAGE_EVENTS.shareSetup));

function useCallState() {
  return {
    connectedRoomId: useSessionSlice("calls", (s) => s.connectedRoomId),
    muted: useSessionSlice("calls", (s) => s.selfMuted),
    deafened: useSessionSlice("calls", (s) => s.selfDeafened),
    cameraOn: useSessionSlice("calls", (s) => s.cameraOn),
    sharing: useSessionSlice("calls", (s) => s.sharing || s.nativeSharing),
  };
}

function StageButton({
  label,
  state,
  onClick,
  children,
  toggles,
}: {
  label: string;
  state?: "is-off" | "is-on" | "is-leave" | "";
  onClick(): void;
  children: ReactNode;
  /** The popover this button opens and closes, when it does. */
  toggles?: string;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      data-popover-toggle={toggles}
      aria-pressed={state === "is-off" || state === "is-on" ? true : undefined}
      className={`m2-stage-btn m2-press flex items-center justify-center ${state ?? ""}`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function CallStageControls({ roomId }: { roomId: string }) {
  const { isMobile } = useLayout();
  const s = useCallState();
  const { toggleMute, toggleDeafen, toggleCamera, leaveRoom } = useSessionActions();
  if (s.connectedRoomId !== roomId || isMobile) return null;
  const micOff = s.muted || s.deafened;
  return (
    <div className="pointer-events-none flex justify-center pt-3 pb-4">
      <div
        role="toolbar"
        aria-label="Controles da chamada"
        className="m2-glass m2-rise pointer-events-auto flex items-center gap-2 rounded-full px-3 py-2"
      >
        <StageButton
          label={micOff ? "Ativar microfone" : "Silenciar microfone"}
          state={micOff ? "is-off" : ""}
          onClick={toggleMute}
        >
          {micOff ? <MicOff size={20} aria-hidden /> : <Mic size={20} aria-hidden />}
        </StageButton>
        <StageButton
          label={s.deafened ? "Voltar a ouvir" : "Ensurdecer"}
          state={s.deafened ? "is-off" : ""}
          onClick={toggleDeafen}
        >
          {s.deafened ? <HeadphoneOff size={20} aria-hidden /> : <Headphones size={20} aria-hidden />}
        </StageButton>
        <StageButton
          label={s.cameraOn ? "Desligar câmera" : "Ligar câmera"}
          state={s.cameraOn ? "is-on" : ""}
          onClick={() => void toggleCamera()}
        >
          {s.cameraOn ? <Video size={20} aria-hidden /> : <VideoOff size={20} aria-hidden />}
        </StageButton>
        {platform.shareKind !== "none" && (
          <StageButton
            label={s.sharing ? "Opções da transmissão" : "Compartilhar tela"}
            state={s.sharing ? "is-on" : ""}
            toggles="share-setup"
            onClick={requestShareSetup}
          >
            <MonitorUp size={20} aria-hidden />
          </StageButton>
        )}
        <span className="m2-stage-sep mx-1 h-7 w-px" aria-hidden />
        <StageButton label="Sair da sala" state="is-leave" onClick={() => void leaveRoom()}>
          <PhoneOff size={20} aria-hidden />
        </StageButton>
      </div>
    </div>
  );
}

function RoundCallButton({
  label,
  danger = false,
  off = false,
  onClick,
  children,
}: {
  label: string;
  danger?: boolean;
  off?: boolean;
  onClick(): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      className={`m2-press flex size-11 items-center justify-center rounded-full ${
        danger
          ? "bg-danger text-white"
          : off
            ? "bg-[rgb(var(--danger-rgb)/20%)] text-danger-soft"
            : "bg-surface-2 text-text-1"
      }`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function MobileCallControls({ roomId }: { roomId: string }) {
  const { isMobile } = useLayout();
  const s = useCallState();
  const { toggleMute, toggleDeafen, toggleCamera, leaveRoom } = useSessionActions();
  if (s.connectedRoomId !== roomId || !isMobile) return null;
  const micOff = s.muted || s.deafened;
  return (
    <div className="flex shrink-0 items-center justify-center gap-3 py-3">
      <RoundCallButton label={micOff ? "Ativar microfone" : "Mutar"} off={micOff} onClick={toggleMute}>
        {micOff ? <MicOff size={20} aria-hidden /> : <Mic size={20} aria-hidden />}
      </RoundCallButton>
      <RoundCallButton label={s.deafened ? "Ouvir" : "Ensurdecer"} off={s.deafened} onClick={toggleDeafen}>
        {s.deafened ? <HeadphoneOff size={20} aria-hidden /> : <Headphones size={20} aria-hidden />}
      </RoundCallButton>
      <RoundCallButton
        label={s.cameraOn ? "Desligar câmera" : "Ligar câmera"}
        onClick={() => void toggleCamera()}
      >
        {s.cameraOn ? <Video size={20} aria-hidden /> : <VideoOff size={20} aria-hidden />}
      </RoundCallButton>
      <RoundCallButton label="Sair da sala" danger onClick={() => void leaveRoom()}>
        <PhoneOff size={20} aria-hidden />
      </RoundCallButton>
    </div>
  );
}
