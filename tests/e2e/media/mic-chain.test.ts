// The microphone chain between two chromium pages against the local media server, in a network namespace of the
// test's own. Ana's fake microphone plays speech between stretches of steady noise (made here with espeak-ng and
// sox); every level is measured on what bia's page receives from her.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { MediaStack } from "../lib/media-stack.ts";
import { waitFor } from "../lib/ports.ts";
import {
  buildVoicePage,
  openVoicePage,
  serveInNamespace,
  callEngine,
  enterVoiceRoom,
} from "../lib/voice-page.ts";

let stack: MediaStack;
let browser: Browser;
let dir: string;
let ana: Page;
let bia: Page;

const kMono48k = ["-r", "48000", "-c", "1", "-b", "16"];

/** One loop of the fake microphone: 3 s of noise, the sentence over the noise, 3 s of noise. */
function speechWithNoise(into: string): string {
  const speech = join(into, "speech.wav");
  const padded = join(into, "padded.wav");
  const noise = join(into, "noise.wav");
  const mixed = join(into, "microphone.wav");
  execFileSync("espeak-ng", [
    "-v",
    "pt-br",
    "-s",
    "150",
    "-w",
    speech,
    "Olá, aqui é a Ana falando com a Bia. Está me ouvindo bem? Vamos testar o microfone agora.",
  ]);
  execFileSync("sox", [speech, ...kMono48k, padded, "pad", "3", "3"]);
  const seconds = execFileSync("soxi", ["-D", padded]).toString().trim();
  execFileSync("sox", [
    "-n",
    ...kMono48k,
    noise,
    "synth",
    seconds,
    "whitenoise",
    "vol",
    "0.01",
  ]);
  execFileSync("sox", ["-m", padded, noise, "-b", "16", mixed]);
  return mixed;
}

const until = <T>(
  what: string,
  probe: () => Promise<T | undefined | false | null>,
) =>
  waitFor(what, async () => (await probe()) || undefined, 90_000) as Promise<T>;

const engine = callEngine;

const enter = (page: Page, identity: string, room = "sala") =>
  enterVoiceRoom(stack, page, identity, room);

/** The level in dBFS of ana's microphone as bia receives it, every 20 ms for a while. */
const received = (ms: number) =>
  bia.evaluate(async (duration) => {
    const e = (window as any).voiceTest.engine;
    const publication = e.room.remoteParticipants
      .get("ana")
      .getTrackPublication("microphone");
    const w = window as any;
    const ctx: AudioContext = (w.levelContext ??= new AudioContext());
    await ctx.resume();
    const source = ctx.createMediaStreamSource(
      new MediaStream([publication.track.mediaStreamTrack]),
    );
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 1024;
    source.connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    const levels: number[] = [];
    const end = Date.now() + duration;
    while (Date.now() < end) {
      await new Promise((r) => setTimeout(r, 20));
      analyser.getFloatTimeDomainData(samples);
      let sum = 0;
      for (const v of samples) sum += v * v;
      const rms = Math.sqrt(sum / samples.length);
      levels.push(rms > 1e-6 ? 20 * Math.log10(rms) : -120);
    }
    source.disconnect();
    return levels;
  }, ms);

const percentile = (levels: number[], p: number) => {
  const sorted = [...levels].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) * p)];
};
const shareBelow = (levels: number[], db: number) =>
  levels.filter((l) => l < db).length / levels.length;

/** A loop and a half, so that every measure holds both the pauses and the speech. */
const kLoopMs = 20_000;

const rawSettings = () =>
  ana.evaluate(() => {
    const track = (window as any).voiceTest.engine.micTrack();
    return track.getSourceTrackSettings() as MediaTrackSettings;
  });
const chainOf = () =>
  ana.evaluate(
    () => (window as any).voiceTest.engine.micProcessor?.denoise ?? null,
  );

let baseline: number[];

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "murvela-mic-chain-"));
  const microphone = speechWithNoise(dir);
  stack = await MediaStack.start();
  await buildVoicePage(join(dir, "page"));
  await serveInNamespace(stack.ns, join(dir, "page"));
  browser = await stack.browser(microphone);
  ana = await openVoicePage(browser, join(dir, "page"));
  bia = await openVoicePage(browser, join(dir, "page"));
  await ana.evaluate(() => localStorage.setItem("dravo.noiseMode", "off"));
  await enter(ana, "ana");
  await enter(bia, "bia");
  await engine(bia, "setMuted", true);
  await until(
    "bia to receive ana's microphone",
    async () => percentile(await received(1000), 0.9) > -60,
  );
}, 240_000);

afterAll(async () => {
  await stack?.stop();
  rmSync(dir, { recursive: true, force: true });
}, 150_000);

it("without any filter the noise reaches bia in the pauses, and the speech over it", async () => {
  expect(await chainOf()).toBeNull();
  expect((await rawSettings()).noiseSuppression).toBe(false);
  baseline = await received(kLoopMs);
  const figures = {
    below: shareBelow(baseline, -70),
    p10: percentile(baseline, 0.1),
    p95: percentile(baseline, 0.95),
  };
  expect(shareBelow(baseline, -70), JSON.stringify(figures)).toBeLessThan(0.05);
  expect(
    percentile(baseline, 0.95) - percentile(baseline, 0.1),
  ).toBeGreaterThan(10);
}, 150_000);

it("the automatic gate closes on the noise alone and opens on speech", async () => {
  await engine(ana, "setMicGate", { mode: "auto", thresholdDb: -50 });
  expect(await chainOf()).toBe("none");
  // The floor settles within a few seconds of noise.
  await received(4000);
  const gated = await received(kLoopMs);
  expect(
    shareBelow(gated, -70),
    `closed ${shareBelow(gated, -70)}`,
  ).toBeGreaterThan(0.2);
  expect(percentile(gated, 0.95)).toBeGreaterThan(
    percentile(baseline, 0.95) - 6,
  );
  await engine(ana, "setMicGate", { mode: "off", thresholdDb: -50 });
  expect(await chainOf()).toBeNull();
}, 150_000);

it("RNNoise lowers the noise floor in the pauses by 10 dB or more, and keeps the speech", async () => {
  await engine(ana, "setNoiseMode", "rnnoise");
  expect(await chainOf()).toBe("rnnoise");
  await received(2000);
  const cleaned = await received(kLoopMs);
  const floorDrop = percentile(baseline, 0.1) - percentile(cleaned, 0.1);
  expect(floorDrop, `floor drop ${floorDrop} dB`).toBeGreaterThan(10);
  expect(percentile(cleaned, 0.95)).toBeGreaterThan(
    percentile(baseline, 0.95) - 10,
  );
}, 150_000);

it("a noise mode switched mid-call captures the microphone again with the browser's suppression to match", async () => {
  await engine(ana, "setNoiseMode", "browser");
  expect((await rawSettings()).noiseSuppression).toBe(true);
  expect(await chainOf()).toBeNull();
  await engine(ana, "setNoiseMode", "off");
  expect((await rawSettings()).noiseSuppression).toBe(false);
  await until(
    "bia to receive ana again",
    async () => percentile(await received(1000), 0.9) > -60,
  );
}, 150_000);

it("DeepFilterNet3 without its module and model falls back to the raw microphone", async () => {
  await engine(ana, "setNoiseMode", "deepfilter");
  expect(await chainOf()).toBeNull();
  const levels = await received(4000);
  expect(percentile(levels, 0.9)).toBeGreaterThan(-60);
  await engine(ana, "setNoiseMode", "off");
}, 150_000);
