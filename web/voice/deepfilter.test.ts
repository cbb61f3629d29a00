import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createDeepFilter,
  loadDeepFilterAssets,
  resetDeepFilterAssetsForTests,
  statsLine,
  type DeepFilterDeps,
} from "./deepfilter.ts";

/** A node whose worklet answers when the test says so. */
class FakeNode {
  readonly port = { onmessage: null as ((event: { data: unknown }) => void) | null };
  constructor(readonly options: AudioWorkletNodeOptions) {}
  say(data: unknown) {
    this.port.onmessage?.({ data });
  }
}

function deps(answers: Record<string, number> = {}) {
  const fetched: string[] = [];
  const nodes: FakeNode[] = [];
  const info = vi.fn();
  const warn = vi.fn();
  const d: DeepFilterDeps = {
    fetch: async (url) => {
      fetched.push(url);
      const status = answers[url] ?? 200;
      return new Response(status === 200 ? new Uint8Array([1, 2, 3]) : "no", { status });
    },
    compile: vi.fn(async () => ({ compiled: true }) as unknown as WebAssembly.Module),
    now: () => 1000 + fetched.length * 20,
    log: { info, warn },
    workletUrl: "/assets/deepfilter-worklet.js",
    createNode: (_, options) => {
      const node = new FakeNode(options);
      nodes.push(node);
      return node as unknown as AudioWorkletNode;
    },
  };
  const context = { audioWorklet: { addModule: vi.fn(async () => {}) } } as unknown as AudioContext;
  return { d, fetched, nodes, info, warn, context };
}

beforeEach(() => resetDeepFilterAssetsForTests());
afterEach(() => vi.useRealTimers());

describe("the DeepFilterNet3 assets", () => {
  it("are fetched from the app's origin once per page, and compiled once", async () => {
    const t = deps();
    const [a, b] = await Promise.all([loadDeepFilterAssets(t.d), loadDeepFilterAssets(t.d)]);
    expect(a).toBe(b);
    expect(t.fetched).toEqual(["/deepfilter/df_bg.wasm", "/deepfilter/DeepFilterNet3_onnx.tar.gz"]);
    expect(t.d.compile).toHaveBeenCalledTimes(1);
    expect(new Uint8Array(a.modelBytes)).toEqual(new Uint8Array([1, 2, 3]));
    expect(t.info).toHaveBeenCalledWith("[deepfilter] assets carregados em 40ms");
  });

  it("a missing file fails with its address and status, and the next chain tries again", async () => {
    const t = deps({ "/deepfilter/DeepFilterNet3_onnx.tar.gz": 404 });
    await expect(loadDeepFilterAssets(t.d)).rejects.toThrow(
      "/deepfilter/DeepFilterNet3_onnx.tar.gz: HTTP 404",
    );
    const again = deps();
    await expect(loadDeepFilterAssets(again.d)).resolves.toBeDefined();
  });

  it("a module that does not compile fails the load and allows a retry", async () => {
    const t = deps();
    vi.mocked(t.d.compile).mockRejectedValueOnce(new WebAssembly.CompileError("bad magic"));
    await expect(loadDeepFilterAssets(t.d)).rejects.toThrow("bad magic");
    await expect(loadDeepFilterAssets(t.d)).resolves.toBeDefined();
  });
});

describe("a DeepFilterNet3 node", () => {
  async function started(t: ReturnType<typeof deps>) {
    const made = createDeepFilter(t.context, t.d);
    await vi.waitFor(() => expect(t.nodes).toHaveLength(1));
    return { made, node: t.nodes[0] };
  }

  it("is made with the compiled module, the model and no attenuation limit, and logs when ready", async () => {
    const t = deps();
    const { made, node } = await started(t);
    expect(t.context.audioWorklet.addModule).toHaveBeenCalledWith("/assets/deepfilter-worklet.js");
    expect(node.options).toMatchObject({
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      processorOptions: { wasmModule: { compiled: true }, attenLimDb: 100 },
    });
    node.say({ type: "ready", frameLength: 480 });
    await expect(made).resolves.toBe(node);
    expect(t.info).toHaveBeenCalledWith("[deepfilter] pronto — hop de 480 amostras");

    node.say({ type: "stats", avgMs: 1.234, maxMs: 2.5, frames: 200, underruns: 0, budgetMs: 10 });
    node.say({ type: "stats", avgMs: 4, maxMs: 6.01, frames: 200, underruns: 0, budgetMs: 10 });
    expect(t.info).toHaveBeenLastCalledWith(
      "[deepfilter] 1.23ms/hop em média (máx 2.50ms) para 10ms de áudio — 200 hops, 0 underrun(s)",
    );
    expect(t.warn).toHaveBeenCalledWith(
      "[deepfilter] 4.00ms/hop em média (máx 6.01ms) para 10ms de áudio — 200 hops, 0 underrun(s)",
    );
  });

  it("fails with the worklet's error text", async () => {
    const t = deps();
    const { made, node } = await started(t);
    node.say({ type: "error", message: "model archive is not a tar" });
    await expect(made).rejects.toThrow("DeepFilterNet falhou ao iniciar: model archive is not a tar");
  });

  it("fails after 15 s of silence", async () => {
    vi.useFakeTimers();
    const t = deps();
    const made = createDeepFilter(t.context, t.d);
    const failed = expect(made).rejects.toThrow("DeepFilterNet não respondeu em 15s");
    await vi.advanceTimersByTimeAsync(14_999);
    expect(t.nodes).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
  });

  it.each([
    [{ underruns: 1, maxMs: 1 }, true],
    [{ underruns: 0, maxMs: 5.33 }, false],
    [{ underruns: 0, maxMs: 5.34 }, true],
  ])("statistics %o warn: %s", (stats, warn) => {
    expect(statsLine({ type: "stats", avgMs: 1, frames: 200, budgetMs: 10, ...stats }).warn).toBe(warn);
  });
});
