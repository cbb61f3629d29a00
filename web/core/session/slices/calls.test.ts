import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DmChannel, VoiceState } from "../../records.ts";
import { ana, bia, fakeCalls, makeSignedInSession, readyPayload, server } from "../session-fakes.ts";
import { viewedChannelIdOf } from "../state.ts";
import { nativeEndCause, RINGING_BODY } from "./calls.ts";

const dm: DmChannel = {
  id: "dm-1",
  other: { id: bia.id, name: "Bia", image: null },
  lastMessage: null,
  unread: 0,
  updatedAt: 0,
};
const vs = (userId: string, roomId: string | null, over: Partial<VoiceState> = {}): VoiceState => ({
  userId,
  roomId,
  muted: false,
  deafened: false,
  sharing: false,
  ...over,
});

async function start(
  over: { servers?: ReturnType<typeof server>[]; screenToken?: () => Promise<never> } = {},
) {
  const f = fakeCalls();
  const servers = over.servers ?? [server("s1")];
  const s = makeSignedInSession(
    ana,
    servers,
    [],
    { getScreenToken: async () => ({ livekitUrl: "ws://127.0.0.1:7880", token: "screen" }) },
    { calls: f.calls },
  );
  await s.store.start();
  s.gateway.deliver("ready", readyPayload({ servers, dms: [dm] }));
  return { ...f, ...s, store: s.store };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("a call in a conversation", () => {
  it("rings with a notification until the caller hangs up; joining stops it at once", async () => {
    const s = await start();
    s.gateway.deliver("voiceState", vs(bia.id, dm.id));
    expect(s.played).toEqual(["ring"]);
    expect(s.notifications).toEqual([
      { title: "Bia está te ligando", body: RINGING_BODY, channelId: dm.id, kind: "dm" },
    ]);
    expect(s.stillRinging()).toBe(true);
    // The same state again is no new call.
    s.gateway.deliver("voiceState", vs(bia.id, dm.id, { muted: true }));
    expect(s.played).toEqual(["ring"]);
    s.gateway.deliver("voiceState", vs(bia.id, null));
    expect(s.stillRinging()).toBe(false);

    s.gateway.deliver("voiceState", vs(bia.id, dm.id));
    await s.store.joinRoom(dm.id);
    expect(s.played).toEqual(["ring", "ring", "ring stop"]);
    expect(s.store.getState().connectedRoomId).toBe(dm.id);
  });

  it.each([
    ["nobody answers", [], true],
    ["the other side answers", [[1_000, dm.id]], false],
    [
      "the other side answers and hangs up",
      [
        [1_000, dm.id],
        [5_000, null],
      ],
      true,
    ],
  ] as const)("the caller's call ends 45 s after being left alone in it: %s", async (_, steps, ends) => {
    const s = await start();
    await s.store.joinRoom(dm.id);
    let at = 0;
    for (const [time, roomId] of steps) {
      await vi.advanceTimersByTimeAsync(time - at);
      at = time;
      s.gateway.deliver("voiceState", vs(bia.id, roomId));
    }
    await vi.advanceTimersByTimeAsync(44_999);
    expect(s.store.getState().connectedRoomId).toBe(dm.id);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.store.getState().connectedRoomId).toBe(ends ? null : dm.id);
    if (ends) expect(s.gateway.sentOf("voice:leave")).toHaveLength(1);
  });

  it("an answer at the callee's last ring still finds the caller in the call", async () => {
    const s = await start();
    await s.store.joinRoom(dm.id);
    // The call reaches the other side a second late; it rings there for 30 s, and its join takes 5 s more.
    await vi.advanceTimersByTimeAsync(36_000);
    expect(s.store.getState().connectedRoomId).toBe(dm.id);
    s.gateway.deliver("voiceState", vs(bia.id, dm.id));
    await vi.advanceTimersByTimeAsync(120_000);
    expect(s.store.getState().connectedRoomId).toBe(dm.id);
  });

  it("leaves the server's viewed channel alone, so going back to the server shows that channel", async () => {
    const s = await start();
    const viewed = () => viewedChannelIdOf(s.store.getState());
    const before = viewed();
    expect(before).not.toBeNull();
    s.store.openHome();
    s.store.selectDm(dm.id);
    await s.store.joinRoom(dm.id);
    await s.store.leaveRoom();
    s.store.selectServer("s1");
    expect(viewed()).toBe(before);
  });

  it("a server's voice room is never left for being alone in it", async () => {
    const s = await start();
    await s.store.joinRoom("s1-sala");
    await vi.advanceTimersByTimeAsync(120_000);
    expect(s.store.getState().connectedRoomId).toBe("s1-sala");
  });

  it("with do-not-disturb only the message sound plays", async () => {
    const s = await start();
    s.store.setMyStatus("dnd");
    s.gateway.deliver("voiceState", vs(bia.id, dm.id));
    expect(s.played).toEqual(["dm"]);
    expect(s.notifications).toEqual([]);
  });
});

describe("others in the user's room", () => {
  it("join, leave and going live have their sounds; the user's own echo is ignored while connected", async () => {
    const s = await start();
    await s.store.joinRoom("s1-sala");
    s.gateway.deliver("voiceState", vs(bia.id, "s1-sala"));
    s.gateway.deliver("voiceState", vs(bia.id, "s1-sala", { sharing: true }));
    s.gateway.deliver("voiceState", vs(bia.id, null));
    s.gateway.deliver("voiceState", vs(ana.id, "s1-sala", { muted: true }));
    expect(s.played).toEqual(["ring stop", "join", "liveStart", "leave"]);
    expect(s.store.getState().voiceStates[ana.id]?.muted).toBe(false);
  });

  it.each([
    ["stops and starts again within the grace", 9_000, true],
    ["stays off past the grace", 10_000, false],
  ])("a watched sharer who %s", async (_, after, watching) => {
    const s = await start();
    await s.store.joinRoom("s1-sala");
    s.gateway.deliver("voiceState", vs(bia.id, "s1-sala", { sharing: true }));
    s.store.watchStream(bia.id, true);
    s.gateway.deliver("voiceState", vs(bia.id, "s1-sala"));
    vi.advanceTimersByTime(after);
    if (watching) s.gateway.deliver("voiceState", vs(bia.id, "s1-sala", { sharing: true }));
    vi.advanceTimersByTime(10_000);
    expect(s.store.getState().watchingIds.has(bia.id)).toBe(watching);
  });
});

describe("the service acting on the user", () => {
  it("a forced mute and unmute follow with their sounds and are sent; a move joins; a kick drops the server", async () => {
    const s = await start({ servers: [server("s1"), server("s2")] });
    await s.store.joinRoom("s1-sala");
    s.gateway.deliver("moderation", { serverId: "s1", action: "mute", byName: "Mod" });
    expect([s.store.getState().selfMuted, s.engine.voice.muted]).toEqual([true, true]);
    s.gateway.deliver("moderation", { serverId: "s1", action: "unmute", byName: "Mod" });
    expect(s.gateway.sentOf("voice:state").map((f) => f.d.muted)).toEqual([false, true, false]);
    expect(s.played.slice(-2)).toEqual(["mute", "unmute"]);
    s.gateway.deliver("moderation", { serverId: "s2", action: "move", roomId: "s2-sala", byName: "Mod" });
    await vi.waitFor(() => expect(s.store.getState().connectedRoomId).toBe("s2-sala"));
    expect(s.store.getState()).toMatchObject({ activeServerId: "s2", viewedChannels: { s2: "s2-sala" } });
    s.gateway.deliver("moderation", { serverId: "s2", action: "kick", byName: "Mod" });
    await vi.waitFor(() => expect(s.store.getState().connectedRoomId).toBeNull());
    expect(s.store.getState().serverList.map((x) => x.id)).toEqual(["s1"]);
  });
});

describe("native screen sharing", () => {
  it("starts with its sound; a stop the user asked for is no lost share, an end of the room's is", async () => {
    const s = await start();
    expect(await s.store.startNativeShare(0, 1920, 1080, 30, true)).toBe(false);
    await s.store.joinRoom("s1-sala");
    expect(await s.store.startNativeShare(0, 1920, 1080, 30, true)).toBe(true);
    expect(s.store.getState().nativeSharing).toBe(true);
    expect(s.gateway.sentOf("voice:state").at(-1)?.d.sharing).toBe(true);
    await s.store.stopNativeShare();
    s.endShare("stopped");
    expect(s.store.getState()).toMatchObject({ nativeSharing: false, shareLost: false });
    await s.store.startNativeShare(0, 1920, 1080, 30, true);
    s.endShare("disconnected:server shutdown");
    expect(s.store.getState()).toMatchObject({
      nativeSharing: false,
      shareLost: true,
      shareLostCause: "connection",
    });
    expect(s.gateway.sentOf("voice:state").at(-1)?.d.sharing).toBe(false);
    expect(s.played.filter((p) => p.startsWith("share"))).toEqual(["shareStart", "shareStop", "shareStart"]);
  });

  it("a replacement waits at most 3 s for the old share; a failed start after it leaves no share", async () => {
    const s = await start();
    await s.store.joinRoom("s1-sala");
    await s.store.startNativeShare(0, 1920, 1080, 30, true);
    const replaced = s.store.startNativeShare(1, 1280, 720, 60, false, null, true);
    await vi.advanceTimersByTimeAsync(2_999);
    expect(s.native.filter((n) => n.endsWith("share"))).toEqual(["start share", "stop share"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await replaced).toBe(true);
    expect(s.native.filter((n) => n.endsWith("share"))).toEqual(["start share", "stop share", "start share"]);

    s.calls.native.startNativeShare = () => Promise.reject(new Error("Já tem uma transmissão rodando"));
    const failing = s.store.startNativeShare(1, 1280, 720, 60, false, null, true);
    await Promise.resolve();
    await vi.advanceTimersByTimeAsync(0);
    s.endShare("stopped");
    await expect(failing).rejects.toThrow("Já tem uma transmissão rodando");
    expect(s.store.getState().nativeSharing).toBe(false);
    expect(s.gateway.sentOf("voice:state").at(-1)?.d.sharing).toBe(false);
    expect(s.played.filter((p) => p === "shareStart")).toHaveLength(1);
  });

  it("an earlier share's end, late or during its replacement, is no loss of the running one", async () => {
    const s = await start();
    await s.store.joinRoom("s1-sala");
    await s.store.startNativeShare(0, 1920, 1080, 30, true);
    // The old share ends by itself while it is being replaced: the new one starts at once, and nothing is lost.
    const replaced = s.store.startNativeShare(1, 1280, 720, 60, false, null, true);
    await vi.advanceTimersByTimeAsync(0);
    s.endShare("disconnected:ServerShutdown");
    expect(await replaced).toBe(true);
    expect(s.store.getState()).toMatchObject({ nativeSharing: true, shareLost: false });

    // The next replacement's old share does not answer in time; its end comes after the new one runs.
    const again = s.store.startNativeShare(0, 1920, 1080, 30, true, null, true);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(await again).toBe(true);
    s.endShare("error: capture");
    expect(s.store.getState()).toMatchObject({ nativeSharing: true, shareLost: false });
    expect(s.gateway.sentOf("voice:state").at(-1)?.d.sharing).toBe(true);

    // A share the user stopped, whose end comes only once the next one runs.
    await s.store.stopNativeShare();
    await s.store.startNativeShare(0, 1920, 1080, 30, true);
    s.endShare("disconnected:ServerShutdown");
    expect(s.store.getState()).toMatchObject({ nativeSharing: true, shareLost: false });

    // The running share's own end is a loss.
    s.endShare("disconnected:RoomDeleted");
    expect(s.store.getState()).toMatchObject({ nativeSharing: false, shareLost: true });
    expect(s.gateway.sentOf("voice:state").at(-1)?.d.sharing).toBe(false);
  });

  it("an end by the room's connection is told as the connection's, any other as the capture's", () => {
    expect(nativeEndCause("disconnected:ConnectionTimeout")).toBe("connection");
    expect(nativeEndCause("disconnected:ServerShutdown")).toBe("connection");
    expect(nativeEndCause("events-closed")).toBe("connection");
    expect(nativeEndCause("ended")).toBe("capture");
  });

  it("the notice of a lost share goes once the next share starts", async () => {
    const s = await start();
    await s.store.joinRoom("s1-sala");
    await s.store.startNativeShare(0, 1920, 1080, 30, true);
    s.endShare("disconnected:RoomDeleted");
    expect(s.store.getState().shareLost).toBe(true);
    await s.store.startNativeShare(0, 1920, 1080, 30, true);
    expect(s.store.getState()).toMatchObject({ nativeSharing: true, shareLost: false });
  });
});

describe("the native half follows the call", () => {
  it("tray, boost and capture protection change only when their inputs do", async () => {
    const s = await start({ servers: [server("s1", { captureProtected: true }), server("s2")] });
    expect(s.native).toEqual(["protect true"]);
    s.native.length = 0;
    s.store.selectServer("s2");
    await s.store.joinRoom("s1-sala");
    s.store.toggleMute();
    s.store.toggleMute();
    await s.store.leaveRoom();
    s.store.selectServer("s2");
    expect(s.native.filter((n) => !n.endsWith("share"))).toEqual([
      "protect false",
      "protect true",
      "tray connected",
      "boost true",
      "tray muted",
      "tray connected",
      "tray idle",
      "boost false",
      "protect false",
    ]);
  });
});

describe("who is in a room", () => {
  it("a call whose connection comes back says so at once and makes a gateway in back-off try again now", async () => {
    const s = await start();
    await s.store.joinRoom("r1");
    const retries = s.gateway.retries;
    s.engine.fire("reconnecting", "r1");
    expect(s.store.getState()).toMatchObject({ mediaReconnecting: true, latencyMs: 0 });
    s.engine.fire("reconnected", "r1");
    expect(s.store.getState().mediaReconnecting).toBe(false);
    expect(s.gateway.retries).toBe(retries + 1);
    expect(s.gateway.sentOf("voice:join").at(-1)).toEqual({ t: "voice:join", d: { roomId: "r1" } });
  });

  it("the room's end takes its share, camera, viewers, speakers, streams and own voice state; others' stay", async () => {
    const s = await start();
    const fresh = s.store.getState();
    await s.store.joinRoom("s1-sala");
    await s.store.toggleScreenShare();
    await s.store.toggleCamera();
    await s.store.startNativeShare(0, 1920, 1080, 30, true);
    s.store.watchStream(bia.id, true);
    s.gateway.deliver("streamViewer", {
      viewerId: bia.id,
      viewerName: "Bia",
      sharerId: ana.id,
      watching: true,
    });
    s.gateway.deliver("voiceState", vs(bia.id, "s1-sala"));
    s.engine.fire("speakingChanged", new Set([bia.id]));
    s.engine.fire("reconnecting", "s1-sala");
    const room = [
      "connectedRoomId",
      "mediaReconnecting",
      "sharing",
      "nativeSharing",
      "cameraOn",
      "speakingIds",
      "watchingIds",
      "viewers",
    ] as const;
    const pick = (state: typeof fresh) => Object.fromEntries(room.map((key) => [key, state[key]]));
    for (const key of room) expect(s.store.getState()[key], key).not.toEqual(fresh[key]);
    await s.store.leaveRoom();
    expect(pick(s.store.getState())).toEqual(pick(fresh));
    expect(Object.keys(s.store.getState().voiceStates)).toEqual([bia.id]);
  });

  it("lists the room's people by name from the directory, unknown ones as Desconhecido", async () => {
    const s = await start();
    s.gateway.deliver("voiceState", vs("u-x", "s1-sala", { deafened: true }));
    s.gateway.deliver("voiceState", vs(bia.id, "s1-sala"));
    s.gateway.deliver("voiceState", vs("murvela-bot", "s1-sala", { sharing: true }));
    s.gateway.deliver("voiceState", vs("u-y", "s1-outra"));
    const { participantsIn } = await import("../derived.ts");
    expect(participantsIn(s.store.getState(), "s1-sala")).toEqual([
      { id: bia.id, name: "Bia", image: null, muted: false, deafened: false, sharing: false, isSelf: false },
      {
        id: "u-x",
        name: "Desconhecido",
        image: null,
        muted: true,
        deafened: true,
        sharing: false,
        isSelf: false,
      },
      {
        id: "murvela-bot",
        name: "Murvela",
        image: "/logo.svg",
        muted: false,
        deafened: false,
        sharing: true,
        isSelf: false,
      },
    ]);
  });
});
