import { describe, expect, it, vi } from "vitest";
import { DefaultCallSettings, IdleCallEngine } from "../core/session/calls.ts";
import { lazyEngine, type WholeEngine } from "./lazy-engine.ts";
import { noMedia } from "./media/voice-media.ts";
import { FakeVoiceMedia } from "./testing/fake-media.ts";

/** An engine that joins at once, with the settings and media of the fakes. */
class LoadedEngine extends IdleCallEngine {
  override roomId: string | null = null;
  readonly heard: Record<string, (...args: unknown[]) => void> = {};
  readonly settings = new DefaultCallSettings();
  readonly media = new FakeVoiceMedia();
  override on: IdleCallEngine["on"] = (event, handler) => void (this.heard[event] = handler as never);
  override join = vi.fn(async (roomId: string) => void (this.roomId = roomId));
  override leave = vi.fn(async () => {});
  override reset = vi.fn();
  setUserVolume = vi.fn();
  getUserVolume = () => 0.5;
}

/** The one object the window's chunk hands over: engine, settings and media at once. */
function whole(engine: LoadedEngine): WholeEngine {
  const { settings, media } = engine;
  return new Proxy(engine, {
    get(target, key, receiver) {
      if (key in target) return Reflect.get(target, key, receiver);
      const part = key in settings ? settings : media;
      const value = Reflect.get(part, key);
      return typeof value === "function" ? value.bind(part) : value;
    },
  }) as unknown as WholeEngine;
}

function setup(fail = 0) {
  const engine = new LoadedEngine();
  let failures = fail;
  const load = vi.fn(async () => {
    if (failures-- > 0) throw new Error("chunk did not load");
    return whole(engine);
  });
  const idle = { engine: new IdleCallEngine(), settings: new DefaultCallSettings(), media: noMedia };
  return { engine, load, lazy: lazyEngine(load, idle) };
}

describe("the engine fetched on first need", () => {
  it("answers as the idle engine and fetches nothing until a call needs the engine", async () => {
    const s = setup();
    s.lazy.engine.on("connected", () => {});
    await s.lazy.engine.leave("sign-out");
    s.lazy.engine.reset();
    s.lazy.settings.stopMicTest();
    const { engine, settings, media } = s.lazy;
    expect([
      engine.roomId,
      engine.isSharing(),
      settings.getUserVolume("u1"),
      [...engine.watchedIds()],
      media.cameraTrackOf("u1"),
    ]).toEqual([null, false, 1, [], null]);
    expect(s.load).not.toHaveBeenCalled();
  });

  it("fetches once for calls made together, hands them on in order, and keeps the handlers given before", async () => {
    const s = setup();
    const connected = vi.fn();
    s.lazy.engine.on("connected", connected);
    s.lazy.settings.setUserVolume("u1", 0.5);
    const joined = s.lazy.engine.join("sala");
    // a leave while the engine is on its way waits for it, so the join is not left standing
    const left = s.lazy.engine.leave("left");
    await Promise.all([joined, left]);
    expect(s.load).toHaveBeenCalledTimes(1);
    expect(s.engine.setUserVolume).toHaveBeenCalledWith("u1", 0.5);
    expect(s.engine.join).toHaveBeenCalledWith("sala");
    expect(s.engine.leave).toHaveBeenCalledWith("left");
    expect(s.engine.join.mock.invocationCallOrder[0]).toBeLessThan(
      s.engine.leave.mock.invocationCallOrder[0]!,
    );
    expect([s.lazy.engine.roomId, s.lazy.settings.getUserVolume("u1")]).toEqual(["sala", 0.5]);
    s.engine.heard.connected!("sala");
    expect(connected).toHaveBeenCalledWith("sala");
  });

  it("tells the views of the engine's arrival and of its media changes, until they unsubscribe", async () => {
    const s = setup();
    const heard = vi.fn();
    const off = s.lazy.media.onMediaChange(heard);
    s.engine.media.cameras.add("u1");
    expect(s.lazy.media.cameraTrackOf("u1")).toBeNull();
    await s.lazy.ready();
    expect([heard.mock.calls.length, s.lazy.media.cameraTrackOf("u1")]).toEqual([
      1,
      s.engine.media.cameraTrackOf("u1"),
    ]);
    s.engine.media.changed();
    expect([heard.mock.calls.length, s.lazy.media.mediaTick()]).toEqual([2, 1]);
    off();
    s.engine.media.changed();
    expect(heard).toHaveBeenCalledTimes(2);
  });

  it("fails the call when the engine does not load, and fetches again on the next one", async () => {
    const s = setup(1);
    await expect(s.lazy.engine.join("sala")).rejects.toThrow("chunk did not load");
    await s.lazy.engine.join("sala");
    expect(s.load).toHaveBeenCalledTimes(2);
    expect(s.lazy.engine.roomId).toBe("sala");
  });
});
