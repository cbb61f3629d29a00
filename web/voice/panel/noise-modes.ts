// The noise suppression modes as the popover names them, and the AI engine its switch turns back on.
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readPref } from "../../shell/prefs/storage.ts";

const LABELS: Record<string, string> = {
  off: "Desligada",
  browser: "Padrão",
  rnnoise: "RNNoise (forte)",
  deepfilter: "DeepFilterNet (máximo, pesa mais)",
};

export const noiseModeLabel = (mode: string | null | undefined) => (mode && LABELS[mode]) || "—";
export const isAiNoiseMode = (mode: string) => mode === "rnnoise" || mode === "deepfilter";
export const preferredAiNoiseMode = () =>
  readPref(PREF_KEYS.noiseAiMode) === "rnnoise" ? "rnnoise" : "deepfilter";

export interface GateLevel {
  db: number;
  threshold: number;
  open: boolean;
}

type LevelListener = (level: GateLevel) => void;
const testLevelListeners = new Set<LevelListener>();

/** The microphone test chain's level reports; the engine's test feeds them through `reportMicTestLevel`. */
export function onMicTestLevel(listener: LevelListener): () => void {
  testLevelListeners.add(listener);
  return () => void testLevelListeners.delete(listener);
}

export function reportMicTestLevel(level: GateLevel): void {
  for (const listener of testLevelListeners) listener(level);
}
