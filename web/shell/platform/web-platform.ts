import { browserShareKind, hasDisplayCapture } from "./os.ts";
import type { NotificationTarget } from "./records.ts";
import type { PlatformBridge } from "./types.ts";

const noop = () => {};

/** The browser variant: native features are off, and what a browser can do instead it does. */
export function createWebPlatform(): PlatformBridge {
  let clickHandler: ((target: NotificationTarget) => void) | null = null;

  return {
    isDesktop: false,
    os: "web",
    shareKind: browserShareKind(hasDisplayCapture()),

    async registerGlobalHotkey(accelerator) {
      console.info(`[dravão] hotkey global "${accelerator}" ignorada no navegador`);
      return noop;
    },
    async onGlobalMouseButton() {
      return null;
    },
    async setTrayStatus() {},
    async getAppVersion() {
      return "navegador";
    },
    async checkForUpdate() {
      return null;
    },
    async downloadUpdate() {},
    async installUpdate() {},
    minimizeWindow() {},
    toggleMaximizeWindow() {},
    closeWindow() {},
    async toggleOverlay() {
      window.open(`${location.pathname}?overlay=1`, "murvela-overlay", "width=380,height=520");
    },
    async showCallWidget() {},
    async hideCallWidget() {},
    async focusWindow() {
      window.focus();
    },
    async openExternal(url) {
      window.open(url, "_blank", "noopener");
    },
    async setCaptureProtection() {},
    async setStreamBoost() {},
    async listMonitors() {
      return [];
    },
    async monitorPreviews() {
      return [];
    },
    async listWindows() {
      return [];
    },
    async windowPreviews() {
      return [];
    },
    async startNativeShare() {
      throw new Error("Zevura Ridaz é só no app do PC.");
    },
    async stopNativeShare() {},
    async onNativeShareEnded() {
      return noop;
    },
    writeLog() {},
    async readRecentLogs() {
      return "";
    },
    async revealLogDir() {},

    async notify(title, body, extra) {
      if (typeof Notification === "undefined") return;
      if (Notification.permission === "default") await Notification.requestPermission();
      if (Notification.permission !== "granted") return;
      const shown = new Notification(title, { body });
      shown.onclick = () => {
        window.focus();
        if (clickHandler && extra) clickHandler(extra);
        shown.close();
      };
    },
    async onNotificationClick(handler) {
      clickHandler = handler;
      return () => {
        if (clickHandler === handler) clickHandler = null;
      };
    },
  };
}
