// What the input meter shows: the level, the gate's threshold and whether the gate is open, from the call's
// reports while in a call and from the section's own test otherwise.
import type { GateLevel, GateMode } from "../../voice/mic-settings.ts";

export const METER_SEGMENTS = 24;
export const IDLE_DB = -100;

/** The meter's floor is -90 dB and its top 0 dB. */
export const meterFraction = (db: number): number => Math.min(1, Math.max(0, (db + 90) / 90));

export interface MeterInput {
  mode: GateMode;
  thresholdDb: number;
  /** The call chain's last report, only while connected. */
  report: GateLevel | null;
  testLevel: number;
  testing: boolean;
}

export interface MeterView {
  level: number;
  threshold: number | null;
  open: boolean;
}

export function meterView({ mode, thresholdDb, report, testLevel }: MeterInput): MeterView {
  const level = report ? report.db : testLevel;
  const threshold = mode === "manual" ? thresholdDb : mode === "auto" && report ? report.threshold : null;
  const open = mode === "off" ? true : report ? report.open : threshold !== null ? level > threshold : true;
  return { level, threshold, open };
}

export type SegmentTone = "dark" | "grey" | "red" | "accent";

export function segmentTones(input: MeterInput, view: MeterView): SegmentTone[] {
  const shown = input.testing || input.report !== null;
  const lit = meterFraction(view.level) * METER_SEGMENTS;
  return Array.from({ length: METER_SEGMENTS }, (_, k) => {
    if (!shown || !(lit > k)) return "dark";
    if (input.mode !== "off" && !view.open) return "grey";
    return k > 20 ? "red" : "accent";
  });
}

export function meterStatus(input: MeterInput, view: MeterView): string {
  if (!input.testing && !input.report) return "Teste pausado.";
  if (input.mode === "off") return "Fale alguma coisa — a barra deve acender.";
  const inside =
    `${Math.round(view.level)} dB` +
    (view.threshold !== null ? ` · limiar ${Math.round(view.threshold)} dB` : "");
  const line = view.open ? `Microfone aberto (${inside}).` : `Silêncio — abaixo do limiar (${inside}).`;
  return input.mode === "manual"
    ? `${line} Arraste até a barra ficar cinza no silêncio e verde quando falar.`
    : line;
}
