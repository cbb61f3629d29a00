// The browser screen share's quality presets, its extra low layer and the share preferences, read at each use.
import type { AudioCaptureOptions } from "livekit-client";
import { PREF_KEYS } from "../shell/prefs/keys.ts";
import { readPref, writePref } from "../shell/prefs/storage.ts";

export interface SharePreset {
  label: string;
  width: number;
  height: number;
  fps: number;
  bitrate: number;
  hint: "detail" | "motion";
}

export const SHARE_PRESETS = {
  "480p30": { label: "480p · 30 fps", width: 854, height: 480, fps: 30, bitrate: 1_500_000, hint: "detail" },
  "480p60": { label: "480p · 60 fps", width: 854, height: 480, fps: 60, bitrate: 2_500_000, hint: "motion" },
  "720p30": { label: "720p · 30 fps", width: 1280, height: 720, fps: 30, bitrate: 3_000_000, hint: "detail" },
  "720p60": { label: "720p · 60 fps", width: 1280, height: 720, fps: 60, bitrate: 6_000_000, hint: "motion" },
  "1080p30": {
    label: "1080p · 30 fps",
    width: 1920,
    height: 1080,
    fps: 30,
    bitrate: 5_000_000,
    hint: "detail",
  },
  "1080p60": {
    label: "1080p · 60 fps",
    width: 1920,
    height: 1080,
    fps: 60,
    bitrate: 8_000_000,
    hint: "motion",
  },
} as const satisfies Record<string, SharePreset>;

export type SharePresetId = keyof typeof SHARE_PRESETS;
export type ShareCodec = "vp8" | "h264";

const DEFAULT_PRESET: SharePresetId = "720p60";

/** The low layer every browser share carries besides the preset's, for small tiles and weak links. */
export const SCREEN_LOW_LAYER = {
  width: 640,
  height: 360,
  fps: 15,
  bitrate: 400_000,
  priority: "medium",
} as const;

export function isSharePresetId(id: string): id is SharePresetId {
  return Object.hasOwn(SHARE_PRESETS, id);
}

export function getSharePreset(): SharePresetId {
  const stored = readPref(PREF_KEYS.sharePreset);
  return stored !== null && isSharePresetId(stored) ? stored : DEFAULT_PRESET;
}

export function setSharePreset(id: SharePresetId): void {
  writePref(PREF_KEYS.sharePreset, id);
}

export function shareCodec(): ShareCodec {
  return readPref(PREF_KEYS.shareCodec) === "vp8" ? "vp8" : "h264";
}

export function setShareCodec(codec: ShareCodec): void {
  writePref(PREF_KEYS.shareCodec, codec);
}

export function shareHwAccel(): boolean {
  return readPref(PREF_KEYS.shareHwAccel) === "on";
}

export function setShareHwAccel(on: boolean): void {
  writePref(PREF_KEYS.shareHwAccel, on ? "on" : "off");
}

export function shareAudioPref(): boolean {
  return readPref(PREF_KEYS.shareAudio) !== "off";
}

export function setShareAudioPref(on: boolean): void {
  writePref(PREF_KEYS.shareAudio, on ? "on" : "off");
}

/** The share's sound as it is, without the voice processing; the page's own output is left out. */
export function shareAudioOptions(): AudioCaptureOptions | undefined {
  if (!shareAudioPref()) return undefined;
  return { echoCancellation: false, noiseSuppression: false, autoGainControl: false, restrictOwnAudio: true };
}

export function currentPreset(): SharePreset {
  return SHARE_PRESETS[getSharePreset()];
}

export function shareConstraints(preset: SharePreset): MediaTrackConstraints {
  return {
    width: { ideal: preset.width, max: preset.width },
    height: { ideal: preset.height, max: preset.height },
    frameRate: { ideal: preset.fps, max: preset.fps },
  };
}

type DisplayMedia = (options?: DisplayMediaStreamOptions) => Promise<MediaStream>;

let monitorFirst = false;

/**
 * Once per page: display capture offers whole monitors first, lets the user switch the source from the browser's
 * bar and leaves this page out of the choice; whatever a caller sets itself wins.
 */
export function preferMonitorCapture(
  devices: MediaDevices | undefined = globalThis.navigator?.mediaDevices,
): void {
  if (monitorFirst || !devices?.getDisplayMedia) return;
  monitorFirst = true;
  const original: DisplayMedia = devices.getDisplayMedia.bind(devices);
  devices.getDisplayMedia = (options: DisplayMediaStreamOptions = {}) => original(withMonitorFirst(options));
}

/** Only for tests: the next share request installs the preference again. */
type DisplayRequest = DisplayMediaStreamOptions & {
  surfaceSwitching?: "include" | "exclude";
  selfBrowserSurface?: "include" | "exclude";
};

export function withMonitorFirst(options: DisplayRequest): DisplayRequest {
  const video =
    options.video === true
      ? { displaySurface: "monitor" }
      : typeof options.video === "object"
        ? { displaySurface: "monitor", ...options.video }
        : options.video;
  return {
    surfaceSwitching: "include",
    selfBrowserSurface: "exclude",
    ...options,
    ...(video !== undefined && { video }),
  };
}
