import { getHostTransport } from "../../host/transport.ts";
import { createDesktopPlatform } from "./desktop-platform.ts";
import { createWebPlatform } from "./web-platform.ts";
import type { PlatformBridge } from "./types.ts";

export type { PlatformBridge, PlatformOs, ShareKind, DownloadProgress } from "./types.ts";
export type {
  MonitorInfo,
  WindowInfo,
  StartNativeShareArgs,
  TrayStatus,
  UpdateInfo,
  NotificationTarget,
} from "./records.ts";
export { toDownloadProgress } from "./progress.ts";

// Chosen once, when the module is evaluated: the shell's transport is there from the page's first script on.
export const platform: PlatformBridge =
  getHostTransport() !== null ? createDesktopPlatform() : createWebPlatform();
