import { beforeAll, describe, expect, it } from "vitest";
import type { DeepFilterBinding } from "./deepfilter-worklet.ts";

const scope = globalThis as unknown as Record<string, unknown>;
type Processor = {
  port: { posted: { type: string; [key: string]: unknown }[] };
  ready: boolean;
  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean;
};
let Filter: new (options?: AudioWorkletNodeOptions) => Processor;
let binding: { bind: (module: WebAssembly.Module) => DeepFilterBinding };

beforeAll(async () => {
  scope.sampleRate = 48_000;
  scope.AudioWorkletProcessor = class {
    readonly port = {
      posted: [] as unknown[],
      postMessage(m: unknown) {
        this.posted.push(m);
      },
    };
  };
  scope.registerProcessor = (name: string, processor: typeof Filter) => {
    if (name === "dravo-deepfilter") Filter = processor;
  };
  binding = (await import("./deepfilter-worklet.ts")).moduleBinding;
});

/** A stand-in for the module: hops of 480 samples come back halved, and what it was given is kept. */
function standIn(fail?: string, state = 7) {
  const seen: { model: number[]; atten: number; frames: number } = { model: [], atten: 0, frames: 0 };
  binding.bind = () => ({
    create(model, atten) {
      if (fail) throw new Error(fail);
      seen.model = [...model];
      seen.atten = atten;
      return state;
    },
    frameLength: (state) => (state === 7 ? 480 : 0),
    processFrame(_, frame) {
      seen.frames++;
      return frame.map((v) => v / 2);
    },
    setAttenLim: () => {},
  });
  return seen;
}

const options = (attenLimDb?: number) =>
  ({
    processorOptions: { wasmModule: {}, modelBytes: new Uint8Array([9, 8]).buffer, attenLimDb },
  }) as AudioWorkletNodeOptions;

/** Feeds blocks of a ramp that counts samples, and returns what came out of each. */
function run(filter: Processor, blocks: number, from = 0) {
  const out: Float32Array[] = [];
  for (let b = 0; b < blocks; b++) {
    const input = Float32Array.from({ length: 128 }, (_, i) => from + b * 128 + i + 1);
    const output = [new Float32Array(128), new Float32Array(128)];
    filter.process([[input]], [output]);
    out.push(output[0]);
    expect(output[1]).toEqual(output[0]);
  }
  return out;
}

describe("the DeepFilterNet3 worklet", () => {
  it("creates the model with the bytes and the limit, and says it is ready with its hop", () => {
    const seen = standIn();
    const filter = new Filter(options());
    expect([filter.ready, seen.model, seen.atten]).toEqual([true, [9, 8], 100]);
    expect(filter.port.posted).toEqual([{ type: "ready", frameLength: 480 }]);
  });

  it("plays every clean sample once and in order; only the start is silent, and the buffer then settles", () => {
    standIn();
    const filter = new Filter(options());
    const out = run(filter, 1600);
    expect(out.slice(0, 3).every((block) => block.every((v) => v === 0))).toBe(true);
    // A block comes out whole or not at all: the gaps are blocks of silence while the output buffer fills up.
    const played = out.filter((block) => block[0] !== 0).flatMap((block) => [...block]);
    expect(played.slice(0, 6000)).toEqual(Array.from({ length: 6000 }, (_, i) => (i + 1) / 2));
    const windows = filter.port.posted.filter((m) => m.type === "stats");
    expect(windows).toHaveLength(2);
    expect(windows[0]).toMatchObject({ frames: 200, budgetMs: 10 });
    expect(windows[0].underruns).toBeLessThanOrEqual(4);
    expect(windows[1].underruns).toBe(0);
  });

  it.each([
    ["cannot be created", "model archive is not a tar", 7],
    ["gives a hop of no samples", undefined, 8],
  ])("reports a model that %s and passes the audio through", (_, fail, state) => {
    standIn(fail, state);
    const filter = new Filter(options(30));
    expect(filter.ready).toBe(false);
    expect(filter.port.posted).toEqual([{ type: "error", message: fail ?? "hop inválido: 0 amostras" }]);
    const [block] = run(filter, 1);
    expect(block[0]).toBe(1);
  });
});
