import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeAudioContext } from "./testing/fake-audio.ts";

// Each test gets the module afresh: the shared context is created at the first sound.
async function load() {
  vi.resetModules();
  return import("./sounds.ts");
}

const notesOf = () => FakeAudioContext.created.flatMap((ctx) => ctx.notes);

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("dravo.seasonOverride", "off");
  FakeAudioContext.created = [];
  vi.stubGlobal("AudioContext", FakeAudioContext);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("sound effects", () => {
  it("with sounds off creates no audio context at all", async () => {
    const { soundEffects, setSoundsEnabled, soundsEnabled } = await load();
    setSoundsEnabled(false);
    expect(localStorage.getItem("dravo.sfx")).toBe("off");
    expect(soundsEnabled()).toBe(false);
    for (const play of Object.values(soundEffects)) play();
    expect(FakeAudioContext.created).toHaveLength(0);
    setSoundsEnabled(true);
    soundEffects.join();
    expect(FakeAudioContext.created).toHaveLength(1);
  });

  it("renders a plain note as a short envelope on one shared context", async () => {
    const { soundEffects } = await load();
    soundEffects.leave();
    soundEffects.mute();
    expect(FakeAudioContext.created).toHaveLength(1);
    const t0 = 10;
    const [first, , third, mute] = notesOf();
    expect(notesOf()).toHaveLength(4);
    expect(first).toEqual({
      type: "sine",
      freq: 1318.51,
      start: t0,
      stop: t0 + 0.07 + 0.05,
      gain: [
        ["set", 0.0001, t0],
        ["exp", 0.22, t0 + 0.012],
        ["exp", 0.0001, t0 + 0.07],
      ],
    });
    expect(third.freq).toBe(659.25);
    expect(third.start).toBeCloseTo(t0 + 0.16);
    expect(third.stop).toBeCloseTo(t0 + 0.16 + 0.14 + 0.05);
    expect(mute).toMatchObject({ type: "triangle", freq: 330, stop: t0 + 0.09 + 0.05 });
    expect(mute.gain[1]).toEqual(["exp", 0.1, t0 + 0.012]);
  });

  it("while the Christmas sounds are on, join, leave, dm and ring ring as bells and the rest stays plain", async () => {
    localStorage.setItem("dravo.seasonOverride", "xmas");
    const { soundEffects } = await load();
    soundEffects.join();
    const bells = notesOf();
    // Two bell notes of three sine partials each.
    expect(bells.map((n) => [n.type, Math.round(n.freq * 100) / 100])).toEqual([
      ["sine", 1318.51],
      ["sine", Math.round(1318.51 * 2.76 * 100) / 100],
      ["sine", Math.round(1318.51 * 5.4 * 100) / 100],
      ["sine", 987.77],
      ["sine", Math.round(987.77 * 2.76 * 100) / 100],
      ["sine", Math.round(987.77 * 5.4 * 100) / 100],
    ]);
    const [fundamental, second] = bells;
    expect(fundamental.gain).toEqual([
      ["set", 0.0001, 10],
      ["exp", 0.16 * 0.65, 10.004],
      ["exp", 0.0001, 10 + 0.35],
    ]);
    expect(second.gain[2][2]).toBeCloseTo(10 + 0.35 * 0.45);
    expect(second.gain[1][1]).toBeCloseTo(0.16 * 0.25);

    for (const name of ["leave", "dm", "ring"] as const) {
      const before = notesOf().length;
      soundEffects[name]();
      expect(notesOf().length - before, name).toBe({ leave: 9, dm: 6, ring: 33 }[name]);
    }
    const before = notesOf().length;
    soundEffects.mute();
    soundEffects.shareStart();
    expect(
      notesOf()
        .slice(before)
        .map((n) => n.type),
    ).toEqual(["triangle", "sine", "sine"]);
  });

  it("the Christmas ring plays E6 on its steps, then G6, C6, D6 and a long E6", async () => {
    localStorage.setItem("dravo.seasonOverride", "xmas");
    const { SEASONAL_SOUNDS } = await load();
    const ring = SEASONAL_SOUNDS.xmas.ring!;
    expect(ring.map((n) => [n.freq, n.at / 0.125, n.duration])).toEqual([
      [1318.51, 0, 0.3],
      [1318.51, 1, 0.3],
      [1318.51, 2, 0.45],
      [1318.51, 4, 0.3],
      [1318.51, 5, 0.3],
      [1318.51, 6, 0.45],
      [1318.51, 8, 0.3],
      [1567.98, 9, 0.3],
      [1046.5, 10, 0.3],
      [1174.66, 11, 0.3],
      [1318.51, 12, 0.5],
    ]);
    expect(new Set(ring.map((n) => n.peak))).toEqual(new Set([0.16]));
  });

  it("a season whose sounds are switched off keeps the plain sounds", async () => {
    localStorage.setItem("dravo.seasonOverride", "xmas");
    localStorage.setItem("dravo.season.xmas.sfxOff", "1");
    const { soundEffects } = await load();
    soundEffects.join();
    expect(notesOf()).toHaveLength(2);
  });

  it("plays nothing, silently, where no audio context can be made; resumes a suspended one", async () => {
    vi.stubGlobal(
      "AudioContext",
      class {
        constructor() {
          throw new Error("no audio");
        }
      },
    );
    const first = await load();
    expect(() => first.soundEffects.join()).not.toThrow();

    vi.stubGlobal("AudioContext", FakeAudioContext);
    const second = await load();
    second.soundEffects.join();
    const ctx = FakeAudioContext.created[0];
    ctx.state = "suspended";
    second.soundEffects.leave();
    expect(ctx.resumes).toBe(1);
  });

  it("suspends the shared context once the last note has ended, and the next sound resumes it", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { soundEffects } = await load();
    soundEffects.join();
    const ctx = FakeAudioContext.created[0];
    const lastStop = () => Math.max(...ctx.notes.map((n) => n.stop));
    await vi.advanceTimersByTimeAsync(5_000);
    // Its clock has not reached the notes' end: it still plays them.
    expect(ctx.state).toBe("running");
    ctx.currentTime = lastStop();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(ctx.state).toBe("suspended");
    soundEffects.leave();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctx.state).toBe("running");
    ctx.currentTime = lastStop();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(ctx.state).toBe("suspended");
    expect(FakeAudioContext.created).toHaveLength(1);
  });
});

describe("ring loop", () => {
  async function ringing() {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    const sounds = await load();
    const ring = vi.spyOn(sounds.soundEffects, "ring");
    return { ...sounds, ring };
  }

  it("rings at once and every 2 s, and stops 30 s after the first ring although still ringing", async () => {
    const { ringLoop, ring } = await ringing();
    const started = Date.now();
    const times: number[] = [];
    ring.mockImplementation(() => void times.push(Date.now() - started));
    ringLoop.start(() => true);
    vi.advanceTimersByTime(60_000);
    expect(times).toEqual(Array.from({ length: 16 }, (_, i) => i * 2000));
  });

  it("a second start while ringing does not restart the 30 s", async () => {
    const { ringLoop, ring } = await ringing();
    ringLoop.start(() => true);
    vi.advanceTimersByTime(20_000);
    ringLoop.start(() => true);
    const count = ring.mock.calls.length;
    vi.advanceTimersByTime(60_000);
    expect(ring.mock.calls.length - count).toBe(5);
  });

  it("stops at the next tick once the call no longer rings, and at once on stop", async () => {
    const { ringLoop, ring } = await ringing();
    let calling = true;
    ringLoop.start(() => calling);
    vi.advanceTimersByTime(4000);
    calling = false;
    vi.advanceTimersByTime(2000);
    expect(ring).toHaveBeenCalledTimes(3);
    ringLoop.start(() => true);
    expect(ring).toHaveBeenCalledTimes(4);
    ringLoop.stop();
    vi.advanceTimersByTime(10_000);
    expect(ring).toHaveBeenCalledTimes(4);
  });
});
