// The user panel's decisions as plain functions: where a share request goes, the quality dialog's start, the status
// line, and the microphone test meter.
import type { MyStatus } from "../../core/records.ts";
import type { ShareKind } from "../../shell/platform/types.ts";

export type ShareSetupTarget = "native-options" | "picker" | "browser-options" | "quality";

/** Where "share" leads: the running share's options, else the way to start one for this platform. */
export function shareSetupTarget(
  kind: ShareKind,
  nativeSharing: boolean,
  sharing: boolean,
): ShareSetupTarget {
  if (kind === "native") return nativeSharing ? "native-options" : "picker";
  return sharing ? "browser-options" : "quality";
}

export type QualityResolution = "480p" | "720p" | "1080p";
export type QualityFps = "30" | "60";

export const QUALITY_RESOLUTIONS: readonly QualityResolution[] = ["480p", "720p", "1080p"];
export const QUALITY_FPS: readonly QualityFps[] = ["30", "60"];

/** The resolution and frame rate a stored preset id stands for. */
export function qualityOf(presetId: string): { resolution: QualityResolution; fps: QualityFps } {
  const resolution = presetId.startsWith("1080") ? "1080p" : presetId.startsWith("480") ? "480p" : "720p";
  return { resolution, fps: presetId.endsWith("60") ? "60" : "30" };
}

/** The same ids as the browser share's presets. */
export type QualityPresetId = `${QualityResolution}${QualityFps}`;

export const presetIdOf = (resolution: QualityResolution, fps: QualityFps): QualityPresetId =>
  `${resolution}${fps}`;

/** "720p · 60 fps". */
export const presetLabel = (presetId: string) => {
  const { resolution, fps } = qualityOf(presetId);
  return `${resolution} · ${fps} fps`;
};

/** The line under the user's name: the first that applies. */
export function statusLine(s: {
  gatewayConnected: boolean;
  deafened: boolean;
  muted: boolean;
  status: MyStatus;
}): string {
  if (!s.gatewayConnected) return "Reconectando…";
  if (s.deafened) return "Ensurdecido";
  if (s.muted) return "Mudo";
  if (s.status === "dnd") return "Ocupado";
  if (s.status === "invisible") return "Invisível";
  return "Disponível";
}

export interface StatusChoice {
  status: MyStatus;
  label: string;
  hint: string;
}

/** The status menu's rows; "Ocupado" names the system whose notifications it silences. */
export const statusChoices = (system: string): readonly StatusChoice[] => [
  { status: "online", label: "Online", hint: "Recebe notificações" },
  { status: "dnd", label: "Ocupado", hint: `Sem notificações do ${system}` },
  { status: "invisible", label: "Invisível", hint: "Aparece offline, recebe tudo" },
];

/** The call's state line: reconnecting while the media connection is lost, else in voice with the latency. */
export const voiceStateLine = (latencyMs: number, reconnecting = false) =>
  reconnecting ? "Reconectando…" : latencyMs > 0 ? `Em voz · ${latencyMs} ms` : "Em voz";

export const METER_SEGMENTS = 20;
export const METER_EVERY_MS = 80;

export type SegmentLook = "dark" | "grey" | "danger" | "accent";

/** The test meter's 20 segments for the last level (−100 dB when none) and whether the gate is open. */
export function meterSegments(db: number | null, testing: boolean, gateOpen: boolean): SegmentLook[] {
  const fill = Math.min(1, Math.max(0, ((db ?? -100) + 90) / 90));
  return Array.from({ length: METER_SEGMENTS }, (_, k) => {
    if (!testing || !(fill * METER_SEGMENTS > k)) return "dark";
    if (!gateOpen) return "grey";
    return k > 16 ? "danger" : "accent";
  });
}
