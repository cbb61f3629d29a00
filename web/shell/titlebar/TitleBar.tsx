import { ChevronRight, Download, Minus, Square, X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type MouseEvent } from "react";
import { API_BASE } from "../../core/config.ts";
import { getCurrentWindow } from "../../host/window.ts";
import { useSession } from "../session/SessionProvider.tsx";
import { platform, type PlatformBridge } from "../platform/platform.ts";
import { logger } from "../logging/logger.ts";
import { AppLogo } from "../logo/AppLogo.tsx";
import { autoUpdateEnabled } from "../updates/auto-update-pref.ts";
import { createUpdatePolicy, updateButtonText, type UpdatePolicy } from "../updates/update-policy.ts";
import { locationCrumb } from "./location-crumb.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { IconButton } from "../ui/IconButton.tsx";

export const INSTALLER_URL = `${API_BASE}/updates/Murvela-setup.exe`;
const DRAG = { "data-drag-region": "" };

function isWindowsBrowser(bridge: Pick<PlatformBridge, "isDesktop">): boolean {
  if (bridge.isDesktop) return false;
  try {
    return /windows/i.test(navigator.userAgent);
  } catch {
    return false;
  }
}

/** A press on the bar or on any passive element in it (not a button or a link) moves the window. */
function startDrag(event: MouseEvent): void {
  if (!platform.isDesktop || event.button !== 0) return;
  if ((event.target as Element).closest?.("button, a, input")) return;
  event.preventDefault();
  void getCurrentWindow().startDragging().catch(ignoreFailure("the window stays where it is"));
}

function useUpdatePolicy(inRoom: () => boolean): UpdatePolicy {
  const [policy] = useState(() =>
    createUpdatePolicy({
      platform,
      autoUpdateEnabled,
      inRoom,
      warn: (message, context) => logger.warn("update", message, context),
    }),
  );
  useEffect(() => {
    policy.start();
    return () => policy.stop();
  }, [policy]);
  return policy;
}

const windowButtonBase = "m2-winbtn flex h-full w-11 items-center justify-center text-text-2";
const windowButton = `${windowButtonBase} hover:bg-surface-2 hover:text-text-1`;

const WINDOW_BUTTONS = [
  { label: "Minimizar", icon: Minus, size: 16, act: (p: PlatformBridge) => p.minimizeWindow(), close: false },
  {
    label: "Maximizar",
    icon: Square,
    size: 13,
    act: (p: PlatformBridge) => p.toggleMaximizeWindow(),
    close: false,
  },
  { label: "Fechar", icon: X, size: 16, act: (p: PlatformBridge) => p.closeWindow(), close: true },
] as const;

/** The main window's own title bar: logo, name, where the user is, the update button and the window buttons. */
export function TitleBar() {
  const session = useSession();
  const inRoomRef = useRef(false);
  const inRoom = session.connectedRoomId !== null;
  useLayoutEffect(() => {
    inRoomRef.current = inRoom;
  });
  const policy = useUpdatePolicy(() => inRoomRef.current);
  const update = useSyncExternalStore(policy.subscribe, policy.getState);
  const crumb = locationCrumb(session);
  const mac = platform.os === "macos";
  const narrowHidden = platform.isDesktop ? "" : "max-md:hidden";

  return (
    <header
      {...DRAG}
      className={`m2-titlebar relative z-40 flex h-9 shrink-0 select-none items-center justify-between ${narrowHidden}`}
      onMouseDown={startDrag}
    >
      <div {...DRAG} className={`flex min-w-0 items-center gap-2 ${mac ? "pl-[92px]" : "pl-4"}`}>
        <AppLogo size={18} />
        <span {...DRAG} className="m2-brand">
          Murvela
        </span>
        {crumb && (
          <span {...DRAG} className="m2-crumb flex min-w-0 items-center gap-1 text-[12px] max-md:hidden">
            <strong {...DRAG} className="truncate">
              {crumb.title}
            </strong>
            {crumb.subtitle !== null && (
              <>
                <ChevronRight size={12} aria-hidden className="shrink-0" />
                <span {...DRAG} className="truncate">
                  {crumb.subtitle}
                </span>
              </>
            )}
          </span>
        )}
      </div>
      <div {...DRAG} className="flex h-full items-center gap-2">
        {isWindowsBrowser(platform) && (
          <a
            href={INSTALLER_URL}
            download
            title="Instala a Murvela no Windows: atalhos globais, transmissão de tela nativa e app sempre aberto"
            className="m2-press flex h-7 items-center gap-1.5 rounded-full px-3 text-[12px] font-semibold text-text-1 hover:bg-surface-2"
          >
            <Download size={14} aria-hidden />
            Baixar app para Windows
          </a>
        )}
        {update.version !== null && (
          <button
            type="button"
            className="m2-press m2-primary flex h-7 items-center gap-1.5 rounded-full bg-accent px-3 text-[12px] font-semibold text-white"
            onClick={() => void policy.click()}
          >
            <Download size={14} aria-hidden />
            {updateButtonText(update)}
          </button>
        )}
        {platform.isDesktop && !mac && (
          <div className="flex h-full">
            {WINDOW_BUTTONS.map(({ label, icon: Icon, size, act, close }) => (
              <IconButton
                icon={Icon}
                iconSize={size}
                key={label}
                label={label}
                className={close ? `${windowButtonBase} hover:bg-[#e81123] hover:text-white` : windowButton}
                onClick={() => act(platform)}
              />
            ))}
          </div>
        )}
      </div>
    </header>
  );
}
