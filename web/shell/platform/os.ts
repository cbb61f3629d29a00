import type { PlatformOs, ShareKind } from "./types.ts";

/** The desktop variant's operating system, tested in this order. */
export function osFromUserAgent(userAgent: string): PlatformOs {
  if (/Macintosh|Mac OS X/.test(userAgent)) return "macos";
  if (/Windows/.test(userAgent)) return "windows";
  if (/Linux/.test(userAgent)) return "linux";
  return "web";
}

const SYSTEM_NAMES: Record<PlatformOs, string> = {
  macos: "macOS",
  windows: "Windows",
  linux: "Linux",
  web: "Windows",
};

/** The name of the system the program runs on, as its texts say it ("Abrir a Murvela junto com o Linux"). */
export function systemName(os: PlatformOs): string {
  return SYSTEM_NAMES[os];
}

export function hasDisplayCapture(): boolean {
  try {
    return typeof navigator.mediaDevices?.getDisplayMedia === "function";
  } catch {
    return false;
  }
}

// Native sharing exists wherever the desktop shell runs a supported build: Windows there, and our Linux build here.
const NATIVE_SHARE_OS: readonly PlatformOs[] = ["windows", "linux"];

export function desktopShareKind(os: PlatformOs, displayCapture: boolean): ShareKind {
  if (NATIVE_SHARE_OS.includes(os)) return "native";
  return displayCapture ? "browser" : "none";
}

export function browserShareKind(displayCapture: boolean): ShareKind {
  return displayCapture ? "browser" : "none";
}
