import { getVersion } from "../../host/app.ts";
import { listen } from "../../host/event.ts";
import { isRegistered, register, unregister } from "../../host/global-shortcut.ts";
import { hostTransport } from "../../host/host.ts";
import { log, type LogLevel as NativeLogLevel } from "../../host/log.ts";
import {
  isPermissionGranted,
  onAction,
  requestPermission,
  sendNotification,
} from "../../host/notification.ts";
import { openUrl, revealItemInDir } from "../../host/opener.ts";
import { relaunch } from "../../host/process.ts";
import { check, type Update } from "../../host/updater.ts";
import { getCurrentWindow } from "../../host/window.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { alertDialog } from "../dialogs/dialog-queue.ts";
import { desktopShareKind, hasDisplayCapture, osFromUserAgent } from "./os.ts";
import { toDownloadProgress } from "./progress.ts";
import { NotificationTargetSchema, type MonitorInfo, type WindowInfo } from "./records.ts";
import { DEFAULT_LOG_TAIL_BYTES, type PlatformBridge } from "./types.ts";

const noop = () => {};

/** A link the shell would not open: the user clicked it, so the shell's own reason is shown instead of nothing. */
function showOpenRefusal(reason: unknown): void {
  const text =
    typeof reason === "string" ? reason : reason instanceof Error ? reason.message : String(reason);
  void alertDialog({ title: "Não foi possível abrir o link", message: text });
}

/** One of the program's own commands; a failure rejects with the native error text. */
function command<T = void>(name: string, args?: Record<string, unknown>): Promise<T> {
  return hostTransport().invoke<T>(name, args);
}

export function nativeLogLevel(level: string): NativeLogLevel {
  return level === "error" || level === "warn" || level === "debug" ? level : "info";
}

function userAgent(): string {
  try {
    return navigator.userAgent;
  } catch {
    return "";
  }
}

/** The desktop variant: every operation goes to the shell, each with its own failure rule. */
export function createDesktopPlatform(): PlatformBridge {
  // The update of the last check that found one, and the one whose download finished; both live with the page.
  let pendingUpdate: Update | null = null;
  let downloadedUpdate: Update | null = null;

  async function findUpdate(): Promise<Update | null> {
    const update = await check();
    if (update) pendingUpdate = update;
    return update;
  }

  const os = osFromUserAgent(userAgent());

  return {
    isDesktop: true,
    os,
    shareKind: desktopShareKind(os, hasDisplayCapture()),

    async registerGlobalHotkey(accelerator, handler) {
      // A second registration of the same keys replaces the first instead of being refused.
      if (await isRegistered(accelerator)) await unregister(accelerator);
      await register(accelerator, (event) => {
        if (event.state === "Pressed") handler();
      });
      return () => {
        unregister(accelerator).catch(ignoreFailure("keys the shell no longer holds are free already"));
      };
    },

    async onGlobalMouseButton(handler) {
      try {
        const on = await command<boolean>("set_mouse_hook", { on: true });
        if (!on) return null;
        return await listen<number>("global-mouse-button", (event) => handler(event.payload));
      } catch {
        return null;
      }
    },

    setTrayStatus: (status) => command("set_tray_status", { status }),

    getAppVersion: () => getVersion().catch(() => "?"),

    async checkForUpdate() {
      try {
        const update = await findUpdate();
        return update ? { version: update.version } : null;
      } catch (error) {
        // The log keeps why (no update host answered, a refused manifest); the caller decides what the user sees.
        console.warn(`update check failed: ${error instanceof Error ? error.message : String(error)}`);
        throw error;
      }
    },

    async downloadUpdate(onProgress) {
      const update = pendingUpdate ?? (await findUpdate());
      if (!update) return;
      await update.download(toDownloadProgress(onProgress));
      downloadedUpdate = update;
    },

    async installUpdate(onProgress) {
      if (downloadedUpdate) {
        await downloadedUpdate.install();
      } else {
        const update = pendingUpdate ?? (await findUpdate());
        if (!update) return;
        await update.downloadAndInstall(toDownloadProgress(onProgress));
      }
      await relaunch();
    },

    // The title-bar buttons: a failure is left to the page-wide rejection handler.
    minimizeWindow: () => void getCurrentWindow().minimize(),
    toggleMaximizeWindow: () => void getCurrentWindow().toggleMaximize(),
    closeWindow: () => void getCurrentWindow().close(),

    toggleOverlay: () => command("toggle_overlay"),
    showCallWidget: () => command("show_call_widget"),
    hideCallWidget: () => command("hide_call_widget"),
    focusWindow: () =>
      getCurrentWindow().setFocus().catch(ignoreFailure("the window manager decides the focus")),
    openExternal: (url) => openUrl(url).catch(showOpenRefusal),
    setCaptureProtection: (on) =>
      command("set_capture_protection", { on }).catch(
        ignoreFailure("a window the system will not protect is captured as before"),
      ),
    setStreamBoost: (on) =>
      command("set_stream_boost", { on }).catch(ignoreFailure("the share runs at the usual priority")),
    listMonitors: () => command<MonitorInfo[]>("list_monitors"),
    monitorPreviews: () => command<string[]>("monitor_previews").catch(() => []),
    listWindows: () => command<WindowInfo[]>("list_windows"),
    windowPreviews: (hwnds) => command<string[]>("window_previews", { hwnds }),
    startNativeShare: (args) => command("start_native_share", { ...args }),
    stopNativeShare: () =>
      command("stop_native_share").catch(ignoreFailure("a share that is gone is stopped already")),

    onNativeShareEnded: (handler) =>
      listen<{ reason?: unknown } | null>("native-share-ended", (event) => {
        const reason = event.payload?.reason;
        handler(typeof reason === "string" ? reason : "ended");
      }),

    writeLog(level, scope, text) {
      // Swallowed without a word: reporting it would go through the log and fail again.
      try {
        log(nativeLogLevel(level), text, { file: scope }).catch(
          ignoreFailure("reporting it would go through the log again"),
        );
      } catch {
        // no transport any more
      }
    },

    async readRecentLogs(maxBytes = DEFAULT_LOG_TAIL_BYTES) {
      try {
        const text = await command<unknown>("read_recent_logs", { maxBytes });
        return typeof text === "string" ? text : "";
      } catch {
        return "";
      }
    },

    async revealLogDir() {
      try {
        await revealItemInDir(await command<string>("log_dir"));
      } catch {
        // nothing to show: the folder stays closed
      }
    },

    async notify(title, body, extra) {
      try {
        let granted = await isPermissionGranted();
        if (!granted) granted = (await requestPermission()) === "granted";
        if (granted) await sendNotification({ title, body, ...(extra ? { extra: { ...extra } } : {}) });
      } catch {
        // a notification that cannot be shown is not an error for the caller
      }
    },

    async onNotificationClick(handler) {
      try {
        return await onAction((action) => {
          const target = NotificationTargetSchema.safeParse(action.extra);
          if (!target.success) return;
          const current = getCurrentWindow();
          void (async () => {
            await current.show().catch(ignoreFailure("the window manager decides what is shown"));
            await current.unminimize().catch(ignoreFailure("the window manager decides what is shown"));
            await current.setFocus().catch(ignoreFailure("the window manager decides the focus"));
            handler(target.data);
          })();
        });
      } catch {
        return noop;
      }
    },
  };
}
