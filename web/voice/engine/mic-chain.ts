// The microphone chain (noise suppression and gate) as the engine drives it, and where its code comes from.
import type { Denoise, GateLevel, GateSettings } from "../mic-settings.ts";

/** `MicProcessor` in the page, a fake in tests. */
export interface MicChain {
  readonly denoise: Denoise;
  readonly processedTrack?: MediaStreamTrack;
  init(options: { track: MediaStreamTrack }): Promise<void>;
  setGate(settings: GateSettings): void;
  destroy(): Promise<void>;
}

export type MicChainFactory = (options: {
  denoise: Denoise;
  gate: GateSettings;
  onLevel: (level: GateLevel) => void;
}) => MicChain;

/** The chain's code is a separate script, fetched at first use. */
export const loadBrowserMicChain = async (): Promise<MicChainFactory> => {
  const { MicProcessor } = await import("../mic-processor.ts");
  return (options) => new MicProcessor(options);
};
