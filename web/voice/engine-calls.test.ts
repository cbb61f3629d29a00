// The session's calls over the real engine on fake rooms: what the user's toggles do to the microphone, and what a
// takeover, a moderator and a sign-out leave behind.
import { Track } from "livekit-client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { quietCalls } from "../core/session/calls.ts";
import { makeSignedInSession, readyPayload, server } from "../core/session/session-fakes.ts";
import { TAKEOVER_MESSAGE, TAKEOVER_TITLE } from "../core/session/slices/calls.ts";
import { FakeMediaStream } from "./testing/fake-audio.ts";
import { setup } from "./testing/test-engine.ts";

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("MediaStream", FakeMediaStream);
});

async function signedIn() {
  const s = setup();
  const alert = vi.fn();
  const played: string[] = [];
  const calls = {
    ...quietCalls(s.engine, s.engine),
    alert,
    sounds: { play: (n: string) => void played.push(n), startRing: () => {}, stopRing: () => {} },
  };
  const session = makeSignedInSession({ id: "u-ana", name: "Ana" }, [server("s1")], [], {}, { calls });
  await session.store.start();
  session.gateway.deliver("ready", readyPayload());
  return { ...s, session, store: session.store, gateway: session.gateway, alert, played };
}

const micMuted = (s: ReturnType<typeof setup>) =>
  s.rooms.last.localParticipant.getTrackPublication(Track.Source.Microphone)?.isMuted;

describe("the user's toggles on the engine", () => {
  it("mute, then deafen, then mute again leaves both off and the microphone open", async () => {
    const s = await signedIn();
    await s.store.joinRoom("s1-sala");
    s.store.toggleMute();
    await vi.waitFor(() => expect(micMuted(s)).toBe(true));
    s.store.toggleDeafen();
    expect([s.engine.muted, s.engine.deafened]).toEqual([true, true]);
    s.store.toggleMute();
    await vi.waitFor(() => expect(micMuted(s)).toBe(false));
    expect([s.engine.muted, s.engine.deafened]).toEqual([false, false]);
    expect(s.played).toEqual(["mute", "deafen", "undeafen"]);
    expect(s.gateway.sentOf("voice:state").map((f) => f.d)).toEqual([
      { muted: false, deafened: false, sharing: false },
      { muted: true, deafened: false, sharing: false },
      { muted: true, deafened: true, sharing: false },
      { muted: false, deafened: false, sharing: false },
    ]);
  });
});

describe("leaving on the service's word", () => {
  it("a takeover leaves without voice:leave, even mid-join, and explains why; a moderator's disconnect says it", async () => {
    const s = await signedIn();
    await s.store.joinRoom("s1-sala");
    s.gateway.deliver("voiceTakeover", { roomId: "s1-sala" });
    await vi.waitFor(() => expect(s.store.getState().connectedRoomId).toBeNull());
    expect(s.alert).toHaveBeenCalledWith(TAKEOVER_TITLE, TAKEOVER_MESSAGE);
    expect(s.gateway.sentOf("voice:leave")).toEqual([]);

    let release!: () => void;
    s.rooms.connect = () => new Promise((done) => (release = done));
    const joining = s.store.joinRoom("s1-sala").catch((e: Error) => e.name);
    await vi.waitFor(() => expect(s.rooms.rooms).toHaveLength(2));
    s.gateway.deliver("voiceTakeover", { roomId: "s1-sala" });
    release();
    expect(await joining).toBe("JoinCancelled");
    expect(s.engine.connected).toBe(false);
    expect(s.store.getState().joiningRoomId).toBeNull();

    s.rooms.connect = async () => {};
    await s.store.joinRoom("s1-sala");
    s.gateway.deliver("moderation", { serverId: "s1", action: "disconnect", byName: "Mod" });
    await vi.waitFor(() => expect(s.gateway.sentOf("voice:leave")).toHaveLength(1));
  });

  it("a sign-out ends the room quietly and forgets mute and deafen", async () => {
    const s = await signedIn();
    s.session.deps.api.signOut = async () => {};
    await s.store.joinRoom("s1-sala");
    s.store.toggleDeafen();
    await s.store.logout();
    await vi.waitFor(() => expect(s.engine.connected).toBe(false));
    expect([s.engine.muted, s.engine.deafened]).toEqual([false, false]);
    expect(s.store.getState()).toMatchObject({
      connectedRoomId: null,
      selfMuted: false,
      selfDeafened: false,
    });
  });
});
