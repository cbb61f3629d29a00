import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/index.css";
import { boot } from "./boot/boot.ts";
import { isOverlayWindow, isPartyWidgetWindow, windowKind } from "./boot/current-window.ts";
import { ROOT_LOADERS } from "./boot/roots.tsx";
import { initLogging, logger } from "../shell/logging/logger.ts";
import { platform } from "../shell/platform/platform.ts";
import { startPrefsMirror } from "../shell/prefs/mirror.ts";
import { captureStartInvite } from "../shell/session/start-invite.ts";
import { applyAccent, currentAccent } from "../shell/styles/accent.ts";
import { startSeasonClock } from "../shell/styles/season-clock.ts";
import { currentUiScale, setUiScale } from "../shell/styles/ui-scale.ts";
import { applyUiStyle } from "../shell/styles/ui-style.ts";
import type * as MainWindow from "./boot/main-window.tsx";

const rootElement = document.getElementById("root")!;
// This window's own chunk is fetched and parsed while the boot waits for the preferences and the version.
const rootModule = ROOT_LOADERS[windowKind]();
const mainWindow = windowKind === "main" ? (rootModule as Promise<typeof MainWindow>) : null;
const failed = (what: string) => (error: unknown) =>
  logger.error("app", `${what} did not load`, { error: String(error) });

void boot({
  kind: windowKind,
  os: platform.os,
  root: document.documentElement,
  // The overlay and the party widget live on the plain origin: their local storage follows the file.
  startPrefsMirror: () => startPrefsMirror({ fileIsSource: isOverlayWindow || isPartyWidgetWindow }),
  getAppVersion: () => platform.getAppVersion(),
  initLogging,
  logInfo: logger.info,
  applyMainLook() {
    setUiScale(currentUiScale());
    applyUiStyle();
    startSeasonClock();
  },
  capturePendingInvite: captureStartInvite,
  applyAccent: () => applyAccent(currentAccent()),
  render() {
    rootModule.then(({ Root }) => {
      createRoot(rootElement).render(
        <StrictMode>
          <Root />
        </StrictMode>,
      );
    }, failed("the window's root"));
  },
  startAudioProbe: () => void mainWindow?.then((m) => m.startAudioProbe(), failed("the audio probe")),
});
