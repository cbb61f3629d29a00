import { Track } from "livekit-client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { TAKEOVER_MESSAGE, TAKEOVER_TITLE, engineCallBridge, engineToggles } from "./engine-calls.ts";
import { FakeMediaStream } from "./testing/fake-audio.ts";
import { setup } from "./testing/test-engine.ts";

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("MediaStream", FakeMediaStream);
});

const sounds = () => ({ mute: vi.fn(), unmute: vi.fn(), deafen: vi.fn(), undeafen: vi.fn() });
const micMuted = (s: ReturnType<typeof setup>) =>
  s.rooms.last.localParticipant.getTrackPublication(Track.Source.Microphone)?.isMuted;

describe("the user's toggles", () => {
  it("mute flips with its sounds; unmuting while deafened undeafens too", async () => {
    const s = setup();
    const played = sounds();
    const toggles = engineToggles(s.engine, played);
    await s.engine.join("A");
    toggles.toggleMute();
    await vi.waitFor(() => expect(micMuted(s)).toBe(true));
    toggles.toggleDeafen();
    expect([s.engine.muted, s.engine.deafened]).toEqual([true, true]);
    toggles.toggleMute();
    expect([s.engine.muted, s.engine.deafened]).toEqual([false, false]);
    await vi.waitFor(() => expect(micMuted(s)).toBe(false));
    expect(
      [played.mute, played.deafen, played.undeafen, played.unmute].map((f) => f.mock.calls.length),
    ).toEqual([1, 1, 1, 0]);
  });

  it("deafen takes the microphone along and gives it back", async () => {
    const s = setup();
    const toggles = engineToggles(s.engine, sounds());
    await s.engine.join("A");
    toggles.toggleDeafen();
    await vi.waitFor(() => expect(micMuted(s)).toBe(true));
    toggles.toggleDeafen();
    expect([s.engine.muted, s.engine.deafened]).toEqual([false, false]);
    await vi.waitFor(() => expect(micMuted(s)).toBe(false));
  });
});

describe("the session's calls on the engine", () => {
  it("a takeover leaves without telling the service, even mid-join, and explains why", async () => {
    const s = setup();
    const alert = vi.fn(async () => {});
    const bridge = engineCallBridge(s.engine, { sounds: sounds(), alert });
    await s.engine.join("A");
    bridge.voiceTakeover({ roomId: "A" });
    await vi.waitFor(() => expect(s.seen.at(-1)).toEqual(["disconnected", "takeover"]));
    expect(alert).toHaveBeenCalledWith({ title: TAKEOVER_TITLE, message: TAKEOVER_MESSAGE });

    let release!: () => void;
    s.rooms.connect = () => new Promise((done) => (release = done));
    const joining = s.engine.join("B").catch((e: Error) => e.name);
    await vi.waitFor(() => expect(s.rooms.rooms).toHaveLength(2));
    bridge.voiceTakeover({ roomId: "B" });
    release();
    expect(await joining).toBe("JoinCancelled");
    expect(s.engine.connected).toBe(false);
  });

  it("a moderator's disconnect leaves, a forced mute mutes with its sound, a sign-out resets", async () => {
    const s = setup();
    const played = sounds();
    const bridge = engineCallBridge(s.engine, { sounds: played, alert: vi.fn() });
    await s.engine.join("A");
    bridge.moderation({ serverId: "s", action: "mute", byName: "Mod" });
    expect(s.engine.muted).toBe(true);
    expect(played.mute).toHaveBeenCalledOnce();
    bridge.moderation({ serverId: "s", action: "disconnect", byName: "Mod" });
    await vi.waitFor(() => expect(s.seen.at(-1)).toEqual(["disconnected", null]));
    await s.engine.join("B");
    await s.engine.setDeafened(true);
    bridge.reset();
    await vi.waitFor(() => expect(s.engine.connected).toBe(false));
    expect([s.engine.muted, s.engine.deafened]).toEqual([false, false]);
    expect(s.seen.filter(([name]) => name === "disconnected")).toHaveLength(1);
  });
});
