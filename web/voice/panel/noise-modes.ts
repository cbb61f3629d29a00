// What the noise popover reads of the microphone chain: the mode's name and the test chain's level reports.
import { NOISE_MODES } from "../mic-settings.ts";

export { onMicTestLevel } from "../mic-levels.ts";
export { isAiNoiseMode, preferredAiNoiseMode } from "../mic-settings.ts";

export const noiseModeLabel = (mode: string | null | undefined) =>
  NOISE_MODES.find((m) => m.mode === mode)?.label ?? "—";
