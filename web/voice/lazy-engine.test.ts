import { describe, expect, it, vi } from "vitest";
import { idleEngine, type CallEngine } from "../core/session/calls.ts";
import { lazyCallEngine } from "./lazy-engine.ts";

function fakeEngine() {
  const heard: Record<string, (...args: unknown[]) => void> = {};
  const engine: CallEngine = {
    ...idleEngine(),
    roomId: null,
    on: (event, handler) => void (heard[event] = handler as never),
    leave: vi.fn(async () => {}),
    reset: vi.fn(),
    setUserVolume: vi.fn(),
    getUserVolume: () => 0.5,
  };
  engine.join = vi.fn(async (roomId: string) => {
    (engine as { roomId: string | null }).roomId = roomId;
  });
  return { engine, heard };
}

function setup(fail = 0) {
  const real = fakeEngine();
  let failures = fail;
  const load = vi.fn(async () => {
    if (failures-- > 0) throw new Error("chunk did not load");
    return real.engine;
  });
  return { ...real, load, lazy: lazyCallEngine(load, idleEngine()) };
}

describe("the engine fetched on first need", () => {
  it("answers as the idle engine and fetches nothing until a call needs the engine", async () => {
    const s = setup();
    s.lazy.on("connected", () => {});
    await s.lazy.leave("sign-out");
    s.lazy.reset();
    s.lazy.stopMicTest();
    expect([s.lazy.roomId, s.lazy.isSharing(), s.lazy.getUserVolume("u1"), [...s.lazy.watchedIds()]]).toEqual(
      [null, false, 1, []],
    );
    expect(s.load).not.toHaveBeenCalled();
  });

  it("fetches once for calls made together, hands them on in order, and keeps the handlers given before", async () => {
    const s = setup();
    const connected = vi.fn();
    s.lazy.on("connected", connected);
    s.lazy.setUserVolume("u1", 0.5);
    const joined = s.lazy.join("sala");
    // a leave while the engine is on its way waits for it, so the join is not left standing
    const left = s.lazy.leave("left");
    await Promise.all([joined, left]);
    expect(s.load).toHaveBeenCalledTimes(1);
    expect(s.engine.setUserVolume).toHaveBeenCalledWith("u1", 0.5);
    expect(s.engine.join).toHaveBeenCalledWith("sala");
    expect(s.engine.leave).toHaveBeenCalledWith("left");
    expect(vi.mocked(s.engine.join).mock.invocationCallOrder[0]).toBeLessThan(
      vi.mocked(s.engine.leave).mock.invocationCallOrder[0]!,
    );
    expect([s.lazy.roomId, s.lazy.getUserVolume("u1")]).toEqual(["sala", 0.5]);
    s.heard.connected!("sala");
    expect(connected).toHaveBeenCalledWith("sala");
  });

  it("fails the call when the engine does not load, and fetches again on the next one", async () => {
    const s = setup(1);
    await expect(s.lazy.join("sala")).rejects.toThrow("chunk did not load");
    await s.lazy.join("sala");
    expect(s.load).toHaveBeenCalledTimes(2);
    expect(s.lazy.roomId).toBe("sala");
  });
});
