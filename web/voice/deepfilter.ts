// The DeepFilterNet3 suppressor of the microphone chain: its module and model, fetched and compiled once per page
// from the app's own origin, and one worklet node per chain that answers when its model is ready.
import { createLogger } from "../shell/logging/logger.ts";
import deepFilterWorkletUrl from "../worklets/deepfilter-worklet.ts?worker&url";

export const DEEPFILTER_WASM_URL = "/deepfilter/df_bg.wasm";
export const DEEPFILTER_MODEL_URL = "/deepfilter/DeepFilterNet3_onnx.tar.gz";
export const DEEPFILTER_TIMEOUT_MS = 15_000;
/** Two render blocks of 128 samples at 48 kHz: a hop that takes longer risks the audio thread's deadline. */
export const DEEPFILTER_SLOW_HOP_MS = ((2 * 128) / 48_000) * 1000;

export interface DeepFilterAssets {
  wasmModule: WebAssembly.Module;
  modelBytes: ArrayBuffer;
}

type DeepFilterMessage =
  | { type: "ready"; frameLength: number }
  | { type: "error"; message: string }
  | { type: "stats"; avgMs: number; maxMs: number; frames: number; underruns: number; budgetMs: number };

export interface DeepFilterDeps {
  fetch(url: string): Promise<Response>;
  compile(bytes: ArrayBuffer): Promise<WebAssembly.Module>;
  now(): number;
  log: { info(message: string): void; warn(message: string): void };
  workletUrl: string;
  createNode(context: AudioContext, options: AudioWorkletNodeOptions): AudioWorkletNode;
}

const log = createLogger("mic");

export const browserDeepFilterDeps: DeepFilterDeps = {
  fetch: (url) => fetch(url),
  compile: (bytes) => WebAssembly.compile(bytes),
  now: () => performance.now(),
  log: { info: (m) => log.info(m), warn: (m) => log.warn(m) },
  workletUrl: deepFilterWorkletUrl,
  createNode: (context, options) => new AudioWorkletNode(context, "dravo-deepfilter", options),
};

let shared: Promise<DeepFilterAssets> | null = null;

async function fetchBytes(deps: DeepFilterDeps, url: string): Promise<ArrayBuffer> {
  const response = await deps.fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return response.arrayBuffer();
}

/** One load per page for every chain; a failed one is forgotten so that the next chain tries again. */
export function loadDeepFilterAssets(
  deps: DeepFilterDeps = browserDeepFilterDeps,
): Promise<DeepFilterAssets> {
  if (shared) return shared;
  const load = (async () => {
    const started = deps.now();
    const [wasm, modelBytes] = await Promise.all([
      fetchBytes(deps, DEEPFILTER_WASM_URL),
      fetchBytes(deps, DEEPFILTER_MODEL_URL),
    ]);
    const wasmModule = await deps.compile(wasm);
    deps.log.info(`[deepfilter] assets carregados em ${Math.round(deps.now() - started)}ms`);
    return { wasmModule, modelBytes };
  })();
  shared = load;
  load.catch(() => {
    if (shared === load) shared = null;
  });
  return load;
}

export function statsLine(stats: Extract<DeepFilterMessage, { type: "stats" }>): {
  warn: boolean;
  text: string;
} {
  const text =
    `[deepfilter] ${stats.avgMs.toFixed(2)}ms/hop em média (máx ${stats.maxMs.toFixed(2)}ms) para ` +
    `${stats.budgetMs.toFixed(0)}ms de áudio — ${stats.frames} hops, ${stats.underruns} underrun(s)`;
  return { warn: stats.underruns > 0 || stats.maxMs > DEEPFILTER_SLOW_HOP_MS, text };
}

export async function createDeepFilter(
  context: AudioContext,
  deps: DeepFilterDeps = browserDeepFilterDeps,
): Promise<AudioWorkletNode> {
  const [assets] = await Promise.all([
    loadDeepFilterAssets(deps),
    context.audioWorklet.addModule(deps.workletUrl),
  ]);
  const node = deps.createNode(context, {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [1],
    processorOptions: { wasmModule: assets.wasmModule, modelBytes: assets.modelBytes, attenLimDb: 100 },
  });
  await new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => {
      node.port.onmessage = null;
      reject(new Error("DeepFilterNet não respondeu em 15s"));
    }, DEEPFILTER_TIMEOUT_MS);
    node.port.onmessage = (event: MessageEvent<DeepFilterMessage>) => {
      const message = event.data;
      if (message.type === "ready") {
        clearTimeout(timer);
        deps.log.info(`[deepfilter] pronto — hop de ${message.frameLength} amostras`);
        node.port.onmessage = (later: MessageEvent<DeepFilterMessage>) => {
          if (later.data.type !== "stats") return;
          const line = statsLine(later.data);
          if (line.warn) deps.log.warn(line.text);
          else deps.log.info(line.text);
        };
        resolve();
      } else if (message.type === "error") {
        clearTimeout(timer);
        node.port.onmessage = null;
        reject(new Error(`DeepFilterNet falhou ao iniciar: ${message.message}`));
      }
    };
  });
  return node;
}

/** Only for tests: forget the page's shared load. */
export function resetDeepFilterAssetsForTests(): void {
  shared = null;
}
