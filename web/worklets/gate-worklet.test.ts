import { beforeAll, describe, expect, it } from "vitest";

const BLOCK = 128;
const RATE = 48_000;

/** The worklet scope: a clock the test moves one block at a time, and a port that keeps what was posted. */
const scope = globalThis as unknown as Record<string, unknown>;
let Gate: new () => {
  port: { posted: unknown[]; onmessage: (event: { data: unknown }) => void };
  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean;
  gain: number;
  floor: number;
};

beforeAll(async () => {
  scope.currentTime = 0;
  scope.AudioWorkletProcessor = class {
    readonly port = {
      posted: [] as unknown[],
      onmessage: null,
      postMessage(m: unknown) {
        this.posted.push(m);
      },
    };
  };
  scope.registerProcessor = (name: string, processor: typeof Gate) => {
    if (name === "dravo-gate") Gate = processor;
  };
  await import("./gate-worklet.ts");
});

/** A gate and a feed of blocks at a level in dBFS (a constant block has that RMS exactly). */
function gate(settings: { mode?: string; thresholdDb?: number }) {
  const node = new Gate();
  node.port.onmessage({ data: settings });
  let blocks = 0;
  const feed = (db: number | null, count = 1, channels = 1) => {
    let outputs: Float32Array[] = [];
    for (let n = 0; n < count; n++) {
      scope.currentTime = (blocks++ * BLOCK) / RATE;
      const value = db === null ? 0 : 10 ** (db / 20);
      outputs = Array.from({ length: channels }, () => new Float32Array(BLOCK));
      node.process([[new Float32Array(BLOCK).fill(value)]], [outputs]);
    }
    return outputs;
  };
  const last = () => node.port.posted.at(-1) as { db: number; threshold: number; open: boolean };
  return { node, feed, last };
}

describe("the gate's automatic threshold", () => {
  it.each([
    ["a constant −60 dB background", -60, -48],
    ["a floor of −90 dB (clamped)", -95, -70],
    ["a floor above −37 dB (clamped)", -30, -25],
  ])("%s, fed blocks of %s dB, settles at a threshold of %s dB", (_, db, threshold) => {
    const g = gate({ mode: "auto" });
    g.feed(db, 10_000);
    expect(g.last().threshold).toBeCloseTo(threshold, 1);
  });

  it("falls at once on a quieter block and rises only slowly under speech", () => {
    const g = gate({ mode: "auto" });
    g.feed(-80);
    expect(g.node.floor).toBeCloseTo(-80, 5);
    g.feed(-20, 100);
    // 100 blocks of loud speech lift it by far less than the 60 dB between them.
    expect(g.node.floor).toBeLessThan(-70);
    expect(g.last().open).toBe(true);
  });
});

describe("the gate's opening, hold and release", () => {
  it("opens fast on a block above the threshold, holds 350 ms, then fades by 0.02 of the gap per block", () => {
    const g = gate({ mode: "manual", thresholdDb: -40 });
    g.feed(null, 500);
    expect(g.node.gain).toBe(0);
    g.feed(-20);
    expect(g.node.gain).toBe(0.5);
    g.feed(-20, 10);
    expect(g.node.gain).toBe(1);

    // 0.35 s are 131.25 blocks: the 131 blocks after the last loud one are still open, at full gain.
    const held = g.feed(null, 131);
    expect(g.node.gain).toBe(1);
    expect(held[0].every((v) => v === 0)).toBe(true);
    g.feed(null);
    expect(g.node.gain).toBeCloseTo(0.98, 10);
    g.feed(null);
    expect(g.node.gain).toBeCloseTo(0.98 * 0.98, 10);
    g.feed(null, 400);
    expect(g.node.gain).toBe(0);
  });

  it("scales every output channel by the one gain of the block, from the mono input", () => {
    const g = gate({ mode: "manual", thresholdDb: -40 });
    g.feed(null, 500);
    const [left, right] = g.feed(-6, 1, 2);
    const sample = 10 ** (-6 / 20) * 0.5;
    expect([left[0], left[127], right[64]].map((v) => v.toFixed(6))).toEqual(
      Array(3).fill(sample.toFixed(6)),
    );
  });

  it("passes everything when off and still reports, at most once per 50 ms of audio", () => {
    const g = gate({ mode: "off" });
    const out = g.feed(-70, 375); // one second of audio
    expect(out[0][0]).toBeCloseTo(10 ** (-70 / 20), 8);
    expect(g.node.port.posted.length).toBeGreaterThanOrEqual(18);
    expect(g.node.port.posted.length).toBeLessThanOrEqual(20);
    expect(g.last()).toEqual({ db: expect.closeTo(-70, 3), threshold: -50, open: true });
  });

  it("reads silence as −100 dB, keeps going without input, and ignores settings it does not know", () => {
    const g = gate({ mode: "manual", thresholdDb: -30 });
    g.node.port.onmessage({ data: { mode: "loud", thresholdDb: "x" } });
    g.feed(null, 400);
    expect(g.last()).toEqual({ db: -100, threshold: -30, open: false });
    expect(g.node.process([[]], [[new Float32Array(BLOCK)]])).toBe(true);
    expect(g.node.process([], [])).toBe(true);
  });
});
