import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MicProcessor, type MicChainParts } from "./mic-processor.ts";
import { FakeMediaStream } from "./testing/fake-audio.ts";

/** Nodes that remember what they are connected to and what their port was told. */
class Node {
  readonly links: Node[] = [];
  readonly posted: unknown[] = [];
  destroyed = 0;
  portClosed = false;
  readonly port = {
    onmessage: null as ((event: { data: unknown }) => void) | null,
    postMessage: (m: unknown) => void this.posted.push(m),
    close: () => void (this.portClosed = true),
  };
  constructor(readonly name: string) {}
  connect(to: Node) {
    this.links.push(to);
    return to;
  }
  disconnect() {
    this.links.length = 0;
  }
  destroy() {
    this.destroyed++;
  }
}

function parts(fail?: "rnnoise" | "gate") {
  const output = { id: "processed" };
  const ctx = {
    closed: false,
    modules: [] as string[],
    audioWorklet: {
      addModule: async (url: string) => {
        if (fail === "gate" && url === "/gate.js") throw new DOMException("404", "AbortError");
        ctx.modules.push(url);
      },
    },
    createMediaStreamSource: () => (ctx.source = new Node("source")),
    createMediaStreamDestination: () =>
      Object.assign(new Node("out"), { stream: { getAudioTracks: () => [output] } }),
    close: async () => void (ctx.closed = true),
    source: null as Node | null,
  };
  const made: Node[] = [];
  const p: MicChainParts = {
    createContext: () => ctx as unknown as AudioContext,
    gateWorkletUrl: "/gate.js",
    loadRnnoise: async () => {
      if (fail === "rnnoise") throw new Error("/assets/rnnoise.wasm: HTTP 404");
      return {
        wasmBinary: new ArrayBuffer(4),
        workletUrl: "/rnnoise.js",
        createNode: (_, options) => {
          const node = Object.assign(new Node("rnnoise"), { options });
          made.push(node);
          return node as unknown as AudioWorkletNode & { destroy(): void };
        },
      };
    },
    createDeepFilter: async () => new Node("deepfilter") as unknown as AudioWorkletNode,
  };
  return { p, ctx, output, made };
}

beforeEach(() => {
  vi.stubGlobal("MediaStream", FakeMediaStream);
  vi.stubGlobal(
    "AudioWorkletNode",
    class extends Node {
      constructor(
        _: unknown,
        name: string,
        readonly options: unknown,
      ) {
        super(name);
      }
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

const track = { id: "raw" } as unknown as MediaStreamTrack;
const gate = { mode: "auto" as const, thresholdDb: -50 };

describe("the microphone chain", () => {
  it("runs source → RNNoise → gate → output, posts the gate settings and hands on its levels", async () => {
    const t = parts();
    const levels: unknown[] = [];
    const chain = new MicProcessor({ denoise: "rnnoise", gate, onLevel: (l) => levels.push(l) }, t.p);
    await chain.init({ track });
    const rnnoise = t.made[0] as Node & { options: unknown };
    expect(rnnoise.options).toEqual({ wasmBinary: new ArrayBuffer(4), maxChannels: 1 });
    const gateNode = chain.gate as unknown as Node & { options: unknown };
    expect([t.ctx.source?.links[0], rnnoise.links[0], gateNode.links[0].name]).toEqual([
      rnnoise,
      gateNode,
      "out",
    ]);
    expect(gateNode.options).toEqual({ numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [1] });
    expect(t.ctx.modules).toEqual(["/rnnoise.js", "/gate.js"]);
    expect([chain.name, chain.processedTrack]).toEqual(["dravo-mic", t.output]);

    gateNode.port.onmessage?.({ data: { db: -20, threshold: -48, open: true } });
    chain.setGate({ mode: "manual", thresholdDb: -35 });
    expect(levels).toEqual([{ db: -20, threshold: -48, open: true }]);
    expect(gateNode.posted).toEqual([gate, { mode: "manual", thresholdDb: -35 }]);

    await chain.destroy();
    expect([rnnoise.destroyed, rnnoise.portClosed, gateNode.portClosed, t.ctx.closed]).toEqual([
      1,
      true,
      true,
      true,
    ]);
    expect([chain.processedTrack, chain.ctx, chain.gate]).toEqual([undefined, null, null]);
  });

  it("without a suppressor the source feeds the gate directly", async () => {
    const t = parts();
    const chain = new MicProcessor({ denoise: "none", gate, onLevel: null }, t.p);
    await chain.init({ track });
    expect(t.ctx.source?.links[0]).toBe(chain.gate);
  });

  it.each(["rnnoise", "gate"] as const)(
    "a %s part that fails rejects init and closes the chain's audio context",
    async (failing) => {
      const t = parts(failing);
      const chain = new MicProcessor({ denoise: "rnnoise", gate, onLevel: null }, t.p);
      await expect(chain.init({ track })).rejects.toThrow();
      expect([t.ctx.closed, chain.processedTrack]).toEqual([true, undefined]);
    },
  );
});
