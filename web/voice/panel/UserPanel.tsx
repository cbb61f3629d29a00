// The foot of the navigation column: the game being played, the call with its controls while in one, and the
// user's own strip with mute, deafen and settings. It owns the share dialogs and answers the call toolbar's
// request to set up a share.
import {
  AudioLines,
  Gamepad2,
  Headphones,
  HeadphoneOff,
  Mic,
  MicOff,
  MonitorUp,
  PhoneOff,
  RefreshCw,
  Settings,
  Video,
  VideoOff,
} from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { pictureUrl } from "../../core/addresses.ts";
import { ignoreFailure } from "../../core/failures.ts";
import type { SavedAccount } from "../../core/session/accounts.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useLayout } from "../../shell/layout/layout-context.tsx";
import { platform } from "../../shell/platform/platform.ts";
import { usePulseClock } from "../../shell/styles/pulse-clock.ts";
import type { ShareKind } from "../../shell/platform/types.ts";
import { PAGE_EVENTS } from "../../shell/prefs/keys.ts";
import { accountBook } from "../../shell/session/session-deps.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { ShareSourcePicker } from "../share/ShareSourcePicker.tsx";
import { isAiNoiseMode, preferredAiNoiseMode } from "./noise-modes.ts";
import { NoisePopover } from "./NoisePopover.tsx";
import { shareSetupTarget, statusLine, voiceStateLine, type QualityPresetId } from "./panel-model.ts";
import { presenceOf, ProfilePopover } from "./ProfilePopover.tsx";
import { BrowserShareOptions, NativeShareOptions, ShareQualityDialog } from "./ShareDialogs.tsx";
import { setSharePreset } from "../share.ts";

export function PanelIconButton({
  label,
  active = false,
  danger = false,
  onClick,
  children,
  className = "",
  toggles,
}: {
  label: string;
  active?: boolean;
  danger?: boolean;
  onClick(): void;
  children: ReactNode;
  className?: string;
  /** The popover this button opens and closes. */
  toggles?: string;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      aria-pressed={active}
      data-popover-toggle={toggles}
      className={`m2-press flex size-8 shrink-0 items-center justify-center rounded-lg ${
        danger
          ? "m2-danger-hover text-danger-soft"
          : active
            ? "text-danger-soft hover:bg-surface-2"
            : "text-text-2 hover:bg-surface-2 hover:text-text-1"
      } ${className}`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function MediaButton({
  label,
  on,
  onClick,
  children,
  native = false,
  toggles,
}: {
  label: string;
  on: boolean;
  onClick(): void;
  children: ReactNode;
  native?: boolean;
  toggles?: string;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      aria-pressed={on}
      data-native-share-btn={native ? "" : undefined}
      data-popover-toggle={toggles}
      className={`m2-vp-btn m2-press flex h-8 flex-1 items-center justify-center ${on ? "is-on" : "text-text-2 hover:text-text-1"}`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

interface Props {
  dock?: boolean;
  className?: string;
  /** The share kind of this platform; tests choose one. */
  shareKind?: ShareKind;
  /** The saved accounts of this device. */
  accounts?: () => SavedAccount[];
  /** Opens the settings modal, at the given section or at the one last shown. */
  openSettings(section?: "voice" | "account"): void;
}

/** The call's ring, pulsing while it is shown. */
function VoiceRing() {
  usePulseClock();
  return (
    <span className="m2-vp-ring flex size-8 shrink-0 items-center justify-center rounded-full">
      <AudioLines size={16} aria-hidden />
    </span>
  );
}

export function UserPanel({
  dock = false,
  className = "",
  shareKind = platform.shareKind,
  accounts = () => accountBook.list(),
  openSettings,
}: Props) {
  const session = useSession();
  const { isMobile } = useLayout();
  const [profileOpen, setProfileOpen] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [nativeOptions, setNativeOptions] = useState(false);
  const [qualityOpen, setQualityOpen] = useState(false);
  const [browserOptions, setBrowserOptions] = useState(false);
  const [noiseOpen, setNoiseOpen] = useState(false);

  const user = session.user;
  const inCall = session.connectedRoomId !== null;
  const anyShare = session.sharing || session.nativeSharing;

  // The latest view of the session, for the window event that may come at any time.
  const latest = useRef({ session, shareKind });
  useEffect(() => {
    latest.current = { session, shareKind };
  });

  useEffect(() => {
    const onSetup = () => {
      const { session: s, shareKind: kind } = latest.current;
      switch (shareSetupTarget(kind, s.nativeSharing, s.sharing)) {
        case "native-options":
          return setNativeOptions((o) => !o);
        case "picker":
          return setPickerOpen(true);
        case "browser-options":
          return setBrowserOptions((o) => !o);
        case "quality":
          return setQualityOpen(true);
      }
    };
    window.addEventListener(PAGE_EVENTS.shareSetup, onSetup);
    return () => window.removeEventListener(PAGE_EVENTS.shareSetup, onSetup);
  }, []);

  // A share's options close when that share ends; the noise popover closes when the call does.
  const [seen, setSeen] = useState({ sharing: session.sharing, native: session.nativeSharing, inCall });
  if (seen.sharing !== session.sharing || seen.native !== session.nativeSharing || seen.inCall !== inCall) {
    setSeen({ sharing: session.sharing, native: session.nativeSharing, inCall });
    if (!session.sharing) setBrowserOptions(false);
    if (!session.nativeSharing) setNativeOptions(false);
    if (!inCall) setNoiseOpen(false);
  }
  // ...and a microphone test running when the call ends stops with it.
  const { stopMicTest, micTesting } = session;
  const wasInCall = useRef(inCall);
  useEffect(() => {
    if (wasInCall.current && !inCall && micTesting) stopMicTest();
    wasInCall.current = inCall;
  }, [inCall, micTesting, stopMicTest]);

  if (!user) return null;

  const closeNoise = () => {
    setNoiseOpen(false);
    if (session.micTesting) session.stopMicTest();
  };
  const toggleNoise = () => {
    if (noiseOpen) return closeNoise();
    setBrowserOptions(false);
    setNoiseOpen(true);
  };
  const startBrowserShare = (presetId: QualityPresetId) => {
    setSharePreset(presetId);
    setQualityOpen(false);
    void session.toggleScreenShare().catch(ignoreFailure("the share simply does not start"));
  };
  const openShareStart = () => (shareKind === "native" ? setPickerOpen(true) : setQualityOpen(true));

  const room = session.connectedRoomId ? session.getRoom(session.connectedRoomId) : null;
  const game = session.gameOf(user.id);
  const micOff = session.selfMuted || session.selfDeafened;

  return (
    <div className={`${dock ? "m2-dock" : ""} relative shrink-0 p-2 ${className}`}>
      {game && (
        <div className="mb-2 flex items-center gap-2 rounded-xl px-2 py-1.5 text-[12px]">
          <Gamepad2 size={16} className="shrink-0 text-accent" aria-hidden />
          <div className="min-w-0 flex-1">
            <div className="truncate font-semibold text-text-1">{game}</div>
            <div className="text-text-3">{anyShare ? "Transmitindo" : "Jogando agora"}</div>
          </div>
          {inCall && shareKind !== "none" && !anyShare && (
            <button
              type="button"
              className="m2-press rounded-full bg-accent px-2.5 py-1 text-[11px] font-semibold text-white"
              onClick={openShareStart}
            >
              Transmitir o jogo
            </button>
          )}
        </div>
      )}
      {inCall && (
        <div className="m2-voice-panel relative mb-2 rounded-xl p-2">
          <div className="flex items-center gap-2">
            <VoiceRing />
            <div className="min-w-0 flex-1">
              <div className="m2-voice-state text-[13px] font-semibold">
                {voiceStateLine(session.latencyMs, session.mediaReconnecting)}
              </div>
              {room?.server ? (
                <button
                  type="button"
                  title="Abrir a sala"
                  className="block max-w-full truncate text-left text-[12px] text-text-2 hover:underline"
                  onClick={() => {
                    session.selectServer(room.server!.id);
                    session.viewChannel(room.room.id);
                  }}
                >
                  {room.room.name} · {room.server.name}
                </button>
              ) : (
                <div className="truncate text-[12px] text-text-3">Chamada privada</div>
              )}
            </div>
            <PanelIconButton
              label="Supressão de ruído e teste do microfone"
              toggles="noise"
              onClick={toggleNoise}
            >
              <AudioLines
                size={16}
                className={isAiNoiseMode(session.noiseMode) ? "text-accent" : ""}
                aria-hidden
              />
            </PanelIconButton>
            <PanelIconButton label="Desconectar" danger onClick={() => void session.leaveRoom()}>
              <PhoneOff size={16} aria-hidden />
            </PanelIconButton>
          </div>
          <div className="mt-2 flex gap-1.5">
            <MediaButton
              label={session.cameraOn ? "Desligar câmera" : "Ligar câmera"}
              on={session.cameraOn}
              onClick={() => void session.toggleCamera()}
            >
              {session.cameraOn ? <Video size={16} aria-hidden /> : <VideoOff size={16} aria-hidden />}
            </MediaButton>
            {shareKind === "browser" && (
              <>
                <MediaButton
                  label={session.sharing ? "Opções da transmissão" : "Compartilhar tela"}
                  on={session.sharing}
                  toggles="browser-share"
                  onClick={() => (session.sharing ? setBrowserOptions((o) => !o) : setQualityOpen(true))}
                >
                  <MonitorUp size={16} aria-hidden />
                </MediaButton>
                {session.sharing && (
                  <MediaButton
                    label="Trocar janela/tela da live"
                    on={false}
                    onClick={() => void session.switchShareSource()}
                  >
                    <RefreshCw size={16} aria-hidden />
                  </MediaButton>
                )}
              </>
            )}
            {shareKind === "native" && (
              <MediaButton
                label={session.nativeSharing ? "Opções da transmissão" : "Compartilhar tela"}
                on={session.nativeSharing}
                native
                onClick={() => {
                  if (!session.nativeSharing) return setPickerOpen(true);
                  closeNoise();
                  setBrowserOptions(false);
                  setNativeOptions((o) => !o);
                }}
              >
                <MonitorUp size={16} aria-hidden />
              </MediaButton>
            )}
          </div>
          {noiseOpen && (
            <NoisePopover
              mode={session.noiseMode}
              testing={session.micTesting}
              onToggle={() =>
                session.setNoiseMode(isAiNoiseMode(session.noiseMode) ? "browser" : preferredAiNoiseMode())
              }
              onToggleTest={() =>
                session.micTesting
                  ? session.stopMicTest()
                  : void session.startMicTest().catch(ignoreFailure("the test button stays on Testar"))
              }
              onOpenSettings={() => {
                closeNoise();
                openSettings("voice");
              }}
              onClose={closeNoise}
            />
          )}
          {browserOptions && (
            <BrowserShareOptions
              onApply={(presetId) => {
                setBrowserOptions(false);
                setSharePreset(presetId);
                void session.switchShareSource();
              }}
              onSwitch={() => {
                setBrowserOptions(false);
                void session.switchShareSource();
              }}
              onStop={() => {
                setBrowserOptions(false);
                void session.toggleScreenShare();
              }}
              onClose={() => setBrowserOptions(false)}
            />
          )}
          {nativeOptions && (
            <NativeShareOptions
              onSwitch={() => {
                setNativeOptions(false);
                setPickerOpen(true);
              }}
              onStop={() => {
                setNativeOptions(false);
                void session.stopNativeShare();
              }}
              onClose={() => setNativeOptions(false)}
            />
          )}
        </div>
      )}
      <div className="m2-user-strip relative flex h-12 items-center gap-2 rounded-xl px-2">
        <button
          type="button"
          title="Meu perfil e status"
          data-popover-toggle="profile"
          className="flex min-w-0 flex-1 items-center gap-2 text-left"
          onClick={() => setProfileOpen((o) => !o)}
        >
          <Avatar
            name={user.name}
            image={pictureUrl(user.image)}
            size={isMobile ? 40 : 28}
            status={presenceOf(session.myStatus)}
          />
          <span className="min-w-0">
            <span className="block truncate text-[13px] font-medium text-text-1">{user.name}</span>
            <span data-status-line className="block truncate text-[11px] text-text-3">
              {statusLine({
                gatewayConnected: session.gatewayStatus === "connected",
                deafened: session.selfDeafened,
                muted: session.selfMuted,
                status: session.myStatus,
              })}
            </span>
          </span>
        </button>
        <PanelIconButton label={micOff ? "Desmutar" : "Mutar"} active={micOff} onClick={session.toggleMute}>
          {micOff ? <MicOff size={18} aria-hidden /> : <Mic size={18} aria-hidden />}
        </PanelIconButton>
        <PanelIconButton
          label={session.selfDeafened ? "Voltar a ouvir" : "Ensurdecer"}
          active={session.selfDeafened}
          onClick={session.toggleDeafen}
        >
          {session.selfDeafened ? (
            <HeadphoneOff size={18} aria-hidden />
          ) : (
            <Headphones size={18} aria-hidden />
          )}
        </PanelIconButton>
        <PanelIconButton label="Configurações" onClick={() => openSettings()}>
          <Settings size={18} aria-hidden />
        </PanelIconButton>
        {profileOpen && (
          <ProfilePopover
            user={user}
            accounts={accounts()}
            onEditProfile={() => {
              setProfileOpen(false);
              openSettings("account");
            }}
            onClose={() => setProfileOpen(false)}
          />
        )}
      </div>
      <ShareSourcePicker open={pickerOpen} onClose={() => setPickerOpen(false)} />
      <ShareQualityDialog
        open={qualityOpen}
        onClose={() => setQualityOpen(false)}
        onStart={startBrowserShare}
      />
    </div>
  );
}
