// The section's own microphone test: what it publishes, and what it leaves open when the device or the flag changes.
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeAudioContext, FakeMediaStream } from "../../voice/testing/fake-audio.ts";
import { useMicTestLevel } from "./use-mic-test-level.ts";

interface Opening {
  constraints: MediaStreamConstraints;
  track: { id: string; stop: ReturnType<typeof vi.fn> };
  resolve(): void;
  reject(error: Error): void;
}

let openings: Opening[];
let frames: Map<number, FrameRequestCallback>;
let nextFrame: number;

beforeEach(() => {
  openings = [];
  frames = new Map();
  nextFrame = 1;
  FakeAudioContext.created = [];
  vi.stubGlobal("AudioContext", FakeAudioContext);
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    frames.set(nextFrame, callback);
    return nextFrame++;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
  Object.defineProperty(navigator, "mediaDevices", {
    configurable: true,
    value: {
      getUserMedia: (constraints: MediaStreamConstraints) =>
        new Promise((resolve, reject) => {
          const track = { id: `track-${openings.length}`, stop: vi.fn() };
          openings.push({ constraints, track, resolve: () => resolve(new FakeMediaStream([track])), reject });
        }),
    },
  });
});

afterEach(() => vi.unstubAllGlobals());

/** Runs the frames now waiting, at the page's frame time `time`. */
function frame(time: number) {
  const waiting = [...frames.values()];
  frames.clear();
  act(() => waiting.forEach((callback) => callback(time)));
}

async function open(index: number) {
  await act(async () => openings[index]!.resolve());
}

describe("the microphone test's level", () => {
  it("opens exactly the chosen device and publishes at most every 80 ms, falling smoothly", async () => {
    const { result } = renderHook(() => useMicTestLevel("mic-a", true));
    expect(openings[0]!.constraints).toEqual({ audio: { deviceId: { exact: "mic-a" } } });
    await open(0);
    const context = FakeAudioContext.created[0]!;
    context.levels.set("track-0", 0.1);
    frame(1000);
    expect(result.current).toBe(-20);
    context.levels.set("track-0", 0.01);
    frame(1050);
    expect(result.current).toBe(-20);
    frame(1100);
    expect(result.current).toBe(-31);
  });

  it("any microphone when no device is chosen; a refusal stays at -100", async () => {
    const { result } = renderHook(() => useMicTestLevel("", true));
    expect(openings[0]!.constraints).toEqual({ audio: true });
    await act(async () => openings[0]!.reject(new Error("NotAllowedError")));
    expect(result.current).toBe(-100);
    expect(FakeAudioContext.created).toEqual([]);
  });

  it("a device chosen while the first still opens: the late microphone is closed at once", async () => {
    const { result, rerender } = renderHook(({ id }) => useMicTestLevel(id, true), {
      initialProps: { id: "a" },
    });
    rerender({ id: "b" });
    await open(0);
    expect(openings[0]!.track.stop).toHaveBeenCalled();
    expect(FakeAudioContext.created).toEqual([]);
    await open(1);
    FakeAudioContext.created[0]!.levels.set("track-1", 0.1);
    frame(0);
    expect(result.current).toBe(-20);
    expect(openings[1]!.track.stop).not.toHaveBeenCalled();
  });

  it("a pause stops the microphone, closes the context and the frames, and reads -100", async () => {
    const { result, rerender } = renderHook(({ on }) => useMicTestLevel("a", on), {
      initialProps: { on: true },
    });
    await open(0);
    const context = FakeAudioContext.created[0]!;
    context.levels.set("track-0", 0.1);
    frame(0);
    rerender({ on: false });
    expect(result.current).toBe(-100);
    expect(openings[0]!.track.stop).toHaveBeenCalled();
    expect(context.state).toBe("closed");
    expect(frames.size).toBe(0);
  });
});
