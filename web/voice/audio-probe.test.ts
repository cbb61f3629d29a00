import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { applyEchoCancelTo, createAudioProbe, parseProbeSettings, type VoiceHooks } from "./audio-probe.ts";
import { FakeAudioContext } from "./testing/fake-audio.ts";

let clock = 0;
const probeFor = (probeMode = false) => createAudioProbe({ now: () => clock, window, probeMode });
const texts = (lines: readonly string[]) => lines.map((line) => line.slice(8));

beforeEach(() => {
  clock = 0;
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.replaceChildren();
});

describe("settings", () => {
  it.each([
    [
      { aec: "loud", mixOff: "yes" },
      { aec: null, mixOff: false },
    ],
    [
      { aec: "system", mixOff: true },
      { aec: "system", mixOff: true },
    ],
    [{ aec: "off" }, { aec: "off", mixOff: false }],
    ["not an object", { aec: null, mixOff: false }],
    [undefined, { aec: null, mixOff: false }],
  ])("%o reads as %o", (stored, settings) => {
    expect(parseProbeSettings(stored)).toEqual(settings);
  });

  it("reads the stored value once and saves every change", () => {
    localStorage.setItem("dravo.audioProbe", '{"aec":"browser","mixOff":true}');
    const probe = probeFor();
    expect([probe.requestedEchoCancel(), probe.mixOff(), probe.mixOffEnabled()]).toEqual([
      "browser",
      true,
      true,
    ]);
    probe.setMixOff(false);
    expect(JSON.parse(localStorage.getItem("dravo.audioProbe")!)).toEqual({ aec: "browser", mixOff: false });
  });

  it.each([
    [null, { echoCancellation: true, noiseSuppression: true }],
    ["off", { echoCancellation: false, noiseSuppression: true }],
    ["system", { echoCancellation: true, echoCancellationType: "system", noiseSuppression: true }],
    ["browser", { echoCancellation: true, echoCancellationType: "browser", noiseSuppression: true }],
  ] as const)("echo mode %s gives %o", (aec, constraints) => {
    expect(applyEchoCancelTo({ echoCancellation: true, noiseSuppression: true }, aec)).toEqual(constraints);
  });
});

describe("log", () => {
  it("stamps lines with the seconds since load and keeps the last 300", () => {
    const probe = probeFor();
    clock = 1530;
    probe.probeLog("um");
    expect(probe.probeLines()).toEqual(["   1.5  um"]);
    for (let i = 0; i < 400; i++) probe.probeLog(`linha ${i}`);
    expect(probe.probeLines()).toHaveLength(300);
    expect(probe.probeLines()[0]).toBe("   1.5  linha 100");
  });

  it("an echo mode chosen before any call says it waits for one; a failed republish says why", async () => {
    const probe = probeFor();
    const seen = vi.fn();
    const stop = probe.onProbeLog(seen);
    await probe.setEchoCancelMode("off");
    expect(texts(probe.probeLines())).toEqual([
      "eco → off",
      "(fora de chamada — vale quando entrar numa sala)",
    ]);
    probe.registerVoiceHooks({
      republish: async () => Promise.reject(new Error("OverconstrainedError")),
      audioElements: () => [],
    });
    await probe.setEchoCancelMode(null);
    expect(texts(probe.probeLines()).slice(2)).toEqual([
      "eco → padrão",
      "falhou ao republicar o mic: OverconstrainedError",
    ]);
    expect(seen).toHaveBeenCalled();
    stop();
    const calls = seen.mock.calls.length;
    probe.probeLog("x");
    expect(seen.mock.calls.length).toBe(calls);
  });

  it.each([
    [
      { echoCancellation: false, noiseSuppression: true },
      "Mic USB",
      "desligado",
      "mic ligado — eco: desligado · ruído: true · Mic USB",
    ],
    [
      { echoCancellation: true, echoCancellationType: "system" },
      "",
      "system",
      "mic ligado — eco: system · ruído: ? · ?",
    ],
    [
      { echoCancellation: true },
      "M",
      "ligado (o navegador não disse o tipo)",
      "mic ligado — eco: ligado (o navegador não disse o tipo) · ruído: ? · M",
    ],
    [
      {},
      "M",
      "não informado (faixa já processada)",
      "mic ligado — eco: não informado (faixa já processada) · ruído: ? · M",
    ],
  ])("the microphone reporting %o is logged", (settings, label, applied, line) => {
    const probe = probeFor();
    probe.reportMicSettings({ label, getSettings: () => settings });
    expect(probe.appliedEchoCancel()).toBe(applied);
    expect(texts(probe.probeLines())).toEqual([line]);
    probe.reportMicSettings(null);
    expect(probe.probeLines()).toHaveLength(1);
  });
});

describe("hidden window", () => {
  function hideFor(probe: ReturnType<typeof probeFor>, seconds: number, played: number) {
    const element = { paused: false, currentTime: 100 } as HTMLMediaElement;
    const hooks: VoiceHooks = { republish: async () => {}, audioElements: () => [element] };
    probe.registerVoiceHooks(hooks);
    let hidden = false;
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
    hidden = true;
    document.dispatchEvent(new Event("visibilitychange"));
    clock += seconds * 1000;
    (element as { currentTime: number }).currentTime += played;
    hidden = false;
    document.dispatchEvent(new Event("visibilitychange"));
  }

  it.each([
    [1.5, 1.5, null],
    [10, 9, "Ficou 10s fora e o áudio tocou 9s — continuou normal."],
    [10, 8, "Ficou 10s fora e o áudio só tocou 8s — parou em segundo plano."],
  ])("away %ss with %ss played gives %s", (away, played, verdict) => {
    const probe = probeFor();
    probe.startAudioProbe();
    hideFor(probe, away, played);
    expect(probe.backgroundAudioVerdict()).toBe(verdict);
    const lines = texts(probe.probeLines());
    expect(lines).toContain(">>> minimizou (tocando)");
    if (verdict) expect(lines.at(-1)).toBe(`<<< ${verdict}`);
  });
});

describe("start and probe mode", () => {
  it("logs that it is ready, and only in probe mode shows a panel", () => {
    const plain = probeFor();
    plain.startAudioProbe();
    plain.startAudioProbe();
    expect(texts(plain.probeLines())).toEqual(["sonda pronta — eco=padrão · mix=ligado"]);
    expect(document.querySelector("[data-audio-probe]")).toBeNull();
  });

  it("names every audio context made after the start, follows its state and shows the last 60 lines", () => {
    vi.useFakeTimers({ toFake: ["setInterval"] });
    vi.stubGlobal("AudioContext", FakeAudioContext);
    localStorage.setItem("dravo.audioProbe", '{"aec":"off","mixOff":true}');
    const probe = probeFor(true);
    probe.startAudioProbe();
    const ctx = new window.AudioContext() as unknown as FakeAudioContext;
    ctx.setState("suspended");
    expect(texts(probe.probeLines()).slice(1)).toEqual(["ctx1 criado (running)", "ctx1 → suspended"]);
    const panel = document.querySelector<HTMLElement>("[data-audio-probe]")!;
    expect(panel.style.position).toBe("fixed");
    const [header, body] = panel.children;
    expect(header.textContent).toBe("pedido=off · aplicado=— · mix=off · ctx:suspended");
    for (let i = 0; i < 100; i++) probe.probeLog(`l${i}`);
    expect(body.textContent!.split("\n")).toHaveLength(60);
    expect(body.textContent!.split("\n").at(-1)).toContain("l99");
    vi.advanceTimersByTime(3000);
    expect(texts(probe.probeLines()).at(-1)).toBe("visível · ctx:suspended · sem áudio remoto");
  });
});
