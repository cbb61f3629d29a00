// Where the microphone chain's worklets and suppression modules come from: files of the build, served from the
// app's own origin, fetched only when a chain needs them.
import gateWorkletUrl from "../worklets/gate-worklet.ts?worker&url";

export { gateWorkletUrl };

export interface RnnoiseAssets {
  /** The compiled module's file: the SIMD build where the browser validates SIMD. */
  wasmBinary: ArrayBuffer;
  workletUrl: string;
  createNode(
    context: AudioContext,
    options: { maxChannels: number; wasmBinary: ArrayBuffer },
  ): AudioWorkletNode & {
    destroy(): void;
  };
}

export async function loadRnnoiseAssets(): Promise<RnnoiseAssets> {
  const [lib, plain, simd, worklet] = await Promise.all([
    import("@sapphi-red/web-noise-suppressor"),
    import("@sapphi-red/web-noise-suppressor/rnnoise.wasm?url"),
    import("@sapphi-red/web-noise-suppressor/rnnoise_simd.wasm?url"),
    import("@sapphi-red/web-noise-suppressor/rnnoiseWorklet.js?url"),
  ]);
  const wasmBinary = await lib.loadRnnoise({ url: plain.default, simdUrl: simd.default });
  // The loader reads any answer as the module; an error page would only fail later, silently, on the audio thread.
  if (!WebAssembly.validate(wasmBinary))
    throw new Error("RNNoise: o arquivo do módulo não é WebAssembly válido");
  return {
    wasmBinary,
    workletUrl: worklet.default,
    createNode: (context, options) => new lib.RnnoiseWorkletNode(context, options),
  };
}
