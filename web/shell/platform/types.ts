import type {
  MonitorInfo,
  NotificationTarget,
  StartNativeShareArgs,
  TrayStatus,
  UpdateInfo,
  WindowInfo,
} from "./records.ts";

export type PlatformOs = "macos" | "windows" | "linux" | "web";
export type ShareKind = "native" | "browser" | "none";
export type LogLevel = "debug" | "info" | "warn" | "error";

/** A whole percentage 0..100, or none when the total size is unknown. */
export type DownloadProgress = (percent: number | null) => void;

/** The one object through which the page reaches the native half; both variants have these members. */
export interface PlatformBridge {
  readonly isDesktop: boolean;
  readonly os: PlatformOs;
  readonly shareKind: ShareKind;
  registerGlobalHotkey(accelerator: string, handler: () => void): Promise<() => void>;
  onGlobalMouseButton(handler: (button: number) => void): Promise<(() => void) | null>;
  setTrayStatus(status: TrayStatus): Promise<void>;
  getAppVersion(): Promise<string>;
  checkForUpdate(): Promise<UpdateInfo | null>;
  downloadUpdate(onProgress?: DownloadProgress): Promise<void>;
  installUpdate(onProgress?: DownloadProgress): Promise<void>;
  minimizeWindow(): void;
  toggleMaximizeWindow(): void;
  closeWindow(): void;
  toggleOverlay(): Promise<void>;
  showCallWidget(): Promise<void>;
  hideCallWidget(): Promise<void>;
  focusWindow(): Promise<void>;
  openExternal(url: string): Promise<void>;
  setCaptureProtection(on: boolean): Promise<void>;
  setStreamBoost(on: boolean): Promise<void>;
  listMonitors(): Promise<MonitorInfo[]>;
  monitorPreviews(): Promise<string[]>;
  listWindows(): Promise<WindowInfo[]>;
  windowPreviews(hwnds: string[]): Promise<string[]>;
  startNativeShare(args: StartNativeShareArgs): Promise<void>;
  stopNativeShare(): Promise<void>;
  /** The handler gets the end's reason and, when the native half names it, the share that ended. */
  onNativeShareEnded(handler: (reason: string) => void): Promise<() => void>;
  writeLog(level: string, scope: string, text: string): void;
  readRecentLogs(maxBytes?: number): Promise<string>;
  revealLogDir(): Promise<void>;
  notify(title: string, body: string, extra?: NotificationTarget): Promise<void>;
  onNotificationClick(handler: (target: NotificationTarget) => void): Promise<() => void>;
}

export const DEFAULT_LOG_TAIL_BYTES = 200_000;
