// The share picker's choices and the arithmetic of a native share's size.
import type { MonitorInfo, WindowInfo } from "../../shell/platform/records.ts";

export type NativeResolution = "480" | "720" | "1080" | "native";

export const NATIVE_SHARE_RESOLUTIONS: readonly {
  value: NativeResolution;
  label: string;
  height: number | null;
}[] = [
  { value: "480", label: "480p", height: 480 },
  { value: "720", label: "720p", height: 720 },
  { value: "1080", label: "1080p", height: 1080 },
  { value: "native", label: "Nativa", height: null },
];

export type PickerTab = "tela" | "janela";

/** What the picker remembers while the main window lives. */
export interface PickerChoices {
  tab: PickerTab;
  fps: 30 | 60;
  resolution: NativeResolution;
  audio: boolean;
  monitor: number | null;
  window: string | null;
}

export const initialChoices = (): PickerChoices => ({
  tab: "tela",
  fps: 60,
  resolution: "720",
  audio: true,
  monitor: null,
  window: null,
});

/** Output size for a source: the chosen height (or the source's own) and an even width of the same aspect. */
export function shareSize(
  source: { width: number; height: number },
  resolution: NativeResolution,
): { width: number; height: number } {
  const chosen = NATIVE_SHARE_RESOLUTIONS.find((r) => r.value === resolution)?.height ?? null;
  const height = chosen ?? source.height;
  const ratio = source.height > 0 ? height / source.height : 1;
  return { width: Math.round((source.width * ratio) / 2) * 2, height };
}

/** The text a failed start shows: an error's message, a plain text as it is, else the fallback. */
export function startFailureText(failure: unknown): string {
  return ownText(failure) ?? "Não deu pra iniciar.";
}

/** What a failed monitor or window list tells the user, under the options; the grid shows its empty text. */
export function listFailureText(failure: unknown): string {
  return ownText(failure) ?? "Não deu certo.";
}

// The native commands fail with plain texts, the session with errors.
function ownText(failure: unknown): string | null {
  if (failure instanceof Error && failure.message) return failure.message;
  if (typeof failure === "string" && failure) return failure;
  if (failure && typeof failure === "object" && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string" && message) return message;
  }
  return null;
}

/** The selection kept when still listed, else the first listed, else none. */
export function keptSelection<T>(held: T | null, listed: readonly T[]): T | null {
  if (held !== null && listed.includes(held)) return held;
  return listed[0] ?? null;
}

export function monitorTitle(monitor: MonitorInfo, position: number): string {
  return `🖥 Tela ${position + 1}${monitor.name ? ` — ${monitor.name}` : ""}`;
}

export const monitorDetail = (m: MonitorInfo) => `${m.width}×${m.height} @ ${m.refreshRate || 60}Hz`;
export const windowDetail = (w: WindowInfo) => `${w.app} · ${w.width}×${w.height}`;

/** The thumbnail at a position; an empty or missing entry, or anything but an image data URL, is a placeholder. */
export function thumbAt(thumbs: readonly string[], i: number): string | null {
  const thumb = thumbs[i];
  return thumb && thumb.startsWith("data:image/") ? thumb : null;
}
