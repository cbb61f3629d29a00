// DeepFilterNet3 on the audio thread: render blocks of 128 samples are gathered into hops of the model's frame
// length (480 at 48 kHz), each hop is cleaned by the module, and the clean audio is played out 128 samples at a time.
import { scope } from "./worklet-scope.ts";

const BLOCK = 128;
const FIFO_HOPS = 8;
const STATS_EVERY = 200;

/** The module's four calls, as the worklet uses them. */
export interface DeepFilterBinding {
  create(modelBytes: Uint8Array, attenLimDb: number): number;
  frameLength(state: number): number;
  processFrame(state: number, frame: Float32Array): Float32Array;
  setAttenLim(state: number, db: number): void;
}

interface ModuleExports {
  memory: WebAssembly.Memory;
  __wbindgen_malloc(size: number, align: number): number;
  df_create(modelPtr: number, modelLen: number, attenLimDb: number): number;
  df_get_frame_length(state: number): number;
  df_process_frame(state: number, framePtr: number, frameLen: number, outPtr: number): void;
  df_set_atten_lim(state: number, db: number): void;
}

/**
 * What the module may ask of its host. The worklet scope has no text codecs and no random source: the module only
 * needs them for error texts and hash seeds, so plain stand-ins do.
 */
function hostImports(memory: () => WebAssembly.Memory): WebAssembly.Imports {
  const text = (ptr: number, len: number) => {
    const bytes = new Uint8Array(memory().buffer, ptr, len);
    let out = "";
    for (const byte of bytes) out += String.fromCharCode(byte);
    try {
      return decodeURIComponent(escape(out));
    } catch {
      return out;
    }
  };
  return {
    env: {
      df_throw: (ptr: number, len: number) => {
        throw new Error(text(ptr, len));
      },
      df_random_fill: (ptr: number, len: number) => {
        const bytes = new Uint8Array(memory().buffer, ptr, len);
        for (let i = 0; i < len; i++) bytes[i] = Math.floor(Math.random() * 256);
      },
    },
  };
}

/** Instantiates the compiled module synchronously, as a worklet's constructor must. */
export function bindDeepFilter(wasmModule: WebAssembly.Module): DeepFilterBinding {
  let exports: ModuleExports | null = null;
  const instance = new WebAssembly.Instance(
    wasmModule,
    hostImports(() => exports!.memory),
  );
  exports = instance.exports as unknown as ModuleExports;
  const wasm = exports;
  let outPtr = 0;
  let outLen = 0;
  return {
    create(modelBytes, attenLimDb) {
      const ptr = wasm.__wbindgen_malloc(modelBytes.length, 1);
      new Uint8Array(wasm.memory.buffer, ptr, modelBytes.length).set(modelBytes);
      return wasm.df_create(ptr, modelBytes.length, attenLimDb);
    },
    frameLength: (state) => wasm.df_get_frame_length(state) >>> 0,
    processFrame(state, frame) {
      if (outLen !== frame.length) {
        outPtr = wasm.__wbindgen_malloc(frame.length * 4, 4);
        outLen = frame.length;
      }
      const inPtr = wasm.__wbindgen_malloc(frame.length * 4, 4);
      new Float32Array(wasm.memory.buffer, inPtr, frame.length).set(frame);
      wasm.df_process_frame(state, inPtr, frame.length, outPtr);
      return new Float32Array(wasm.memory.buffer, outPtr, frame.length).slice();
    },
    setAttenLim: (state, db) => wasm.df_set_atten_lim(state, db),
  };
}

/** A ring of samples with a fixed room. */
class Fifo {
  private readonly data: Float32Array;
  private start = 0;
  length = 0;
  constructor(readonly capacity: number) {
    this.data = new Float32Array(capacity);
  }
  push(samples: Float32Array): void {
    for (let i = 0; i < samples.length; i++)
      this.data[(this.start + this.length + i) % this.capacity] = samples[i];
    this.length += samples.length;
  }
  /** Moves the oldest samples into `into`. */
  shift(into: Float32Array): void {
    for (let i = 0; i < into.length; i++) into[i] = this.data[(this.start + i) % this.capacity];
    this.drop(into.length);
  }
  drop(count: number): void {
    this.start = (this.start + count) % this.capacity;
    this.length -= count;
  }
  clear(): void {
    this.start = 0;
    this.length = 0;
  }
}

interface DeepFilterOptions {
  wasmModule: WebAssembly.Module;
  modelBytes: ArrayBuffer;
  attenLimDb?: number;
}

/** Tests put a stand-in for the module here. */
export const moduleBinding = { bind: bindDeepFilter };

export class DravoDeepFilterProcessor extends scope.AudioWorkletProcessor {
  ready = false;
  private binding: DeepFilterBinding | null = null;
  private state = 0;
  private hop = 0;
  private input: Fifo | null = null;
  private output: Fifo | null = null;
  private frame = new Float32Array(0);
  private out = new Float32Array(BLOCK);
  private sumMs = 0;
  private maxMs = 0;
  private hops = 0;
  private underruns = 0;

  constructor(options?: AudioWorkletNodeOptions) {
    super();
    try {
      const { wasmModule, modelBytes, attenLimDb } = (options?.processorOptions ?? {}) as DeepFilterOptions;
      const binding = moduleBinding.bind(wasmModule);
      this.state = binding.create(new Uint8Array(modelBytes), attenLimDb ?? 100);
      this.hop = binding.frameLength(this.state);
      // A hop of no samples would spin the render loop forever on the audio thread.
      if (!(this.hop > 0)) throw new Error(`hop inválido: ${this.hop} amostras`);
      this.binding = binding;
      this.input = new Fifo(this.hop * FIFO_HOPS);
      this.output = new Fifo(this.hop * FIFO_HOPS);
      this.frame = new Float32Array(this.hop);
      this.ready = true;
      this.port.postMessage({ type: "ready", frameLength: this.hop });
    } catch (error) {
      this.port.postMessage({
        type: "error",
        message: error instanceof Error ? error.message : String(error),
      });
    }
  }

  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean {
    const input = inputs[0]?.[0];
    const output = outputs[0] ?? [];
    if (!this.ready || !input || !this.binding || !this.input || !this.output) {
      if (input) for (const channel of output) channel.set(input.subarray(0, channel.length));
      return true;
    }
    if (this.input.length + input.length > this.input.capacity) this.input.clear();
    this.input.push(input);

    while (this.input.length >= this.hop) {
      this.input.shift(this.frame);
      const started = Date.now();
      const clean = this.binding.processFrame(this.state, this.frame);
      const ms = Date.now() - started;
      const room = this.output.capacity - this.output.length;
      if (clean.length > room) this.output.drop(clean.length - room);
      this.output.push(clean);
      this.sumMs += ms;
      this.maxMs = Math.max(this.maxMs, ms);
      this.hops++;
      if (this.hops >= STATS_EVERY) this.postStats();
    }

    if (this.output.length >= BLOCK) {
      this.output.shift(this.out);
      for (const channel of output) channel.set(this.out.subarray(0, channel.length));
    } else if (this.hops > 0 || this.underruns > 0) {
      // The silence before the first hop is the start, not a stall.
      this.underruns++;
    }
    return true;
  }

  private postStats(): void {
    this.port.postMessage({
      type: "stats",
      avgMs: this.sumMs / this.hops,
      maxMs: this.maxMs,
      frames: this.hops,
      underruns: this.underruns,
      budgetMs: (this.hop / scope.sampleRate) * 1000,
    });
    this.sumMs = 0;
    this.maxMs = 0;
    this.hops = 0;
    this.underruns = 0;
  }
}

scope.registerProcessor("dravo-deepfilter", DravoDeepFilterProcessor);
