// The microphone's noise and gate settings as the user chooses them, read back normalised from storage.
import { PREF_KEYS } from "../shell/prefs/keys.ts";
import { readJsonPref, readPref, writePref } from "../shell/prefs/storage.ts";

export type NoiseMode = "off" | "browser" | "rnnoise" | "deepfilter";
export type AiNoiseMode = "rnnoise" | "deepfilter";
export type Denoise = "none" | AiNoiseMode;

export const NOISE_MODES: readonly { mode: NoiseMode; label: string; hint: string }[] = [
  { mode: "off", label: "Desligada", hint: "Microfone sem filtro — para quem tem mic bom." },
  { mode: "browser", label: "Padrão", hint: "Supressão nativa do navegador. Leve, sem custo." },
  {
    mode: "rnnoise",
    label: "RNNoise (forte)",
    hint: "Filtro open source, corta ventilador/teclado. Para mics ruidosos.",
  },
  {
    mode: "deepfilter",
    label: "DeepFilterNet (máximo, pesa mais)",
    hint: "IA mais pesada que o RNNoise: segura voz de fundo, teclado e ruído que muda. Usa mais CPU.",
  },
];

export type GateMode = "off" | "auto" | "manual";

export interface GateSettings {
  mode: GateMode;
  thresholdDb: number;
}

/** The gate's report, about every 50 ms of audio. */
export interface GateLevel {
  db: number;
  threshold: number;
  open: boolean;
}

export const GATE_MODES: readonly { mode: GateMode; label: string; hint: string }[] = [
  { mode: "off", label: "Desligada", hint: "Transmite sempre — o que o mic captar, os outros ouvem." },
  { mode: "auto", label: "Automática", hint: "Acompanha o ruído de fundo e só abre quando você fala." },
  { mode: "manual", label: "Manual", hint: "Você escolhe o nível mínimo para abrir o microfone." },
];

export const DEFAULT_GATE: GateSettings = { mode: "off", thresholdDb: -50 };

export function isAiNoiseMode(mode: string): mode is AiNoiseMode {
  return mode === "rnnoise" || mode === "deepfilter";
}

export function isNoiseMode(mode: unknown): mode is NoiseMode {
  return NOISE_MODES.some((m) => m.mode === mode);
}

export function noiseMode(): NoiseMode {
  const stored = readPref(PREF_KEYS.noiseMode);
  if (isNoiseMode(stored)) return stored;
  return readPref(PREF_KEYS.noiseFilter) === "on" ? "rnnoise" : "browser";
}

export function preferredAiNoiseMode(): AiNoiseMode {
  return readPref(PREF_KEYS.noiseAiMode) === "rnnoise" ? "rnnoise" : "deepfilter";
}

export function storeNoiseMode(mode: NoiseMode): void {
  writePref(PREF_KEYS.noiseMode, mode);
  if (isAiNoiseMode(mode)) writePref(PREF_KEYS.noiseAiMode, mode);
}

/** Any value as gate settings: an unknown mode is off, a threshold is clamped to [−90, −10] or −50. */
export function normaliseGate(value: unknown): GateSettings {
  if (typeof value !== "object" || value === null) return { ...DEFAULT_GATE };
  const { mode, thresholdDb } = value as Record<string, unknown>;
  return {
    mode: mode === "auto" || mode === "manual" ? mode : "off",
    thresholdDb:
      typeof thresholdDb === "number" && Number.isFinite(thresholdDb)
        ? Math.min(-10, Math.max(-90, thresholdDb))
        : DEFAULT_GATE.thresholdDb,
  };
}

export function gateSettings(): GateSettings {
  return normaliseGate(readJsonPref(PREF_KEYS.micGate));
}

export function storeGateSettings(settings: GateSettings): void {
  writePref(PREF_KEYS.micGate, JSON.stringify(settings));
}

export function denoiseOf(mode: NoiseMode): Denoise {
  return isAiNoiseMode(mode) ? mode : "none";
}
