import { ConnectionState, DisconnectReason, RoomEvent, Track } from "livekit-client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BOT_USER_ID } from "../core/records.ts";
import { baseIdentity } from "./identity.ts";
import { FakeAudioContext, FakeMediaStream, asAudioContext } from "./testing/fake-audio.ts";
import type { FakeLocalAudioTrack, FakeRemoteTrack } from "./testing/fake-room.ts";
import { setup, type Seen, type Setup } from "./testing/test-engine.ts";
import { JoinCancelled, listAudioDevices, preferredDevice, type VoiceEngine } from "./voice-engine.ts";
import chromiumStats from "./fixtures/chromium-sender-stats.json";

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("MediaStream", FakeMediaStream);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.replaceChildren();
});

describe("joining and leaving", () => {
  const failing = (s: Setup, roomIndex: number) => {
    s.rooms.connect = async (room) => {
      if (s.rooms.rooms.indexOf(room) === roomIndex) throw new Error("signal connection failed");
    };
  };

  it.each<{
    name: string;
    run: (s: Setup) => Promise<void>;
    events: Seen[];
    sounds: { join: number; leave: number };
    roomId: string | null;
  }>([
    {
      name: "a join of the room already connected does nothing at all",
      run: async (s) => {
        await s.engine.join("A");
        await s.engine.join("A");
      },
      events: [["connected", "A"]],
      sounds: { join: 1, leave: 0 },
      roomId: "A",
    },
    {
      name: "a join to another room leaves the first one silently",
      run: async (s) => {
        await s.engine.join("A");
        await s.engine.join("B");
      },
      events: [
        ["connected", "A"],
        ["connected", "B"],
      ],
      sounds: { join: 2, leave: 0 },
      roomId: "B",
    },
    {
      name: "a failed switch reports the room it already left, once",
      run: async (s) => {
        await s.engine.join("A");
        failing(s, 1);
        await expect(s.engine.join("B")).rejects.toThrow("signal connection failed");
      },
      events: [
        ["connected", "A"],
        ["disconnected", null],
      ],
      sounds: { join: 1, leave: 0 },
      roomId: null,
    },
    {
      name: "a failed first connect says nothing, although the room disconnected before rejecting",
      run: async (s) => {
        failing(s, 0);
        await expect(s.engine.join("A")).rejects.toThrow("signal connection failed");
      },
      events: [],
      sounds: { join: 0, leave: 0 },
      roomId: null,
    },
    {
      name: "a failed token request creates no room and says nothing",
      run: async (s) => {
        s.getRoomToken.mockRejectedValueOnce(new Error("Sem permissão"));
        await expect(s.engine.join("A")).rejects.toThrow("Sem permissão");
        expect(s.rooms.rooms).toHaveLength(0);
      },
      events: [],
      sounds: { join: 0, leave: 0 },
      roomId: null,
    },
    {
      name: "a leave while the connect is under way ends the join",
      run: async (s) => {
        const gate = deferred();
        s.rooms.connect = () => gate.promise;
        const joining = s.engine.join("A");
        await flush();
        await s.engine.leave();
        await expect(joining).rejects.toBeInstanceOf(JoinCancelled);
        gate.resolve();
      },
      events: [],
      sounds: { join: 0, leave: 0 },
      roomId: null,
    },
    {
      name: "a leave while the token is on its way ends the join before any room exists",
      run: async (s) => {
        const gate = deferred();
        s.getRoomToken.mockImplementationOnce(async () => {
          await gate.promise;
          return { livekitUrl: "ws://127.0.0.1:7880", token: "t" };
        });
        const joining = s.engine.join("A");
        await s.engine.leave("takeover");
        gate.resolve();
        await expect(joining).rejects.toBeInstanceOf(JoinCancelled);
        expect(s.rooms.rooms).toHaveLength(0);
      },
      events: [],
      sounds: { join: 0, leave: 0 },
      roomId: null,
    },
    {
      name: "a takeover during a switch leaves the room the session still shows, with its reason",
      run: async (s) => {
        await s.engine.join("A");
        const gate = deferred();
        s.rooms.connect = () => gate.promise;
        const joining = s.engine.join("B");
        await flush();
        await s.engine.leave("takeover");
        await expect(joining).rejects.toBeInstanceOf(JoinCancelled);
      },
      events: [
        ["connected", "A"],
        ["disconnected", "takeover"],
      ],
      sounds: { join: 1, leave: 1 },
      roomId: null,
    },
    {
      name: "the same identity joining elsewhere ends the call as a takeover, without the leave sound",
      run: async (s) => {
        await s.engine.join("A");
        s.rooms.last.dropByServer(DisconnectReason.DUPLICATE_IDENTITY);
        await flush();
      },
      events: [
        ["connected", "A"],
        ["disconnected", "takeover"],
      ],
      sounds: { join: 1, leave: 0 },
      roomId: null,
    },
    ...[DisconnectReason.SERVER_SHUTDOWN, DisconnectReason.PARTICIPANT_REMOVED, undefined].map((reason) => ({
      name: `any other loss of the room (${reason === undefined ? "the library gave up" : DisconnectReason[reason]}) ends the call as a leave, with its sound`,
      run: async (s: Setup) => {
        await s.engine.join("A");
        s.rooms.last.dropByServer(reason as DisconnectReason);
        await flush();
      },
      events: [
        ["connected", "A"],
        ["disconnected", null],
      ] as Seen[],
      sounds: { join: 1, leave: 1 },
      roomId: null,
    })),
    {
      name: "a lost connection is told while the library gets it back, and its return",
      run: async (s) => {
        await s.engine.join("A");
        s.rooms.last.emit(RoomEvent.SignalReconnecting);
        s.rooms.last.emit(RoomEvent.Reconnecting);
        s.rooms.last.emit(RoomEvent.Reconnected);
      },
      events: [
        ["connected", "A"],
        ["reconnecting", "A"],
        ["reconnecting", "A"],
        ["reconnected", "A"],
      ],
      sounds: { join: 1, leave: 0 },
      roomId: "A",
    },
    {
      name: "a leave gives one disconnected although the room reports its own disconnection",
      run: async (s) => {
        await s.engine.join("A");
        await s.engine.leave("bye");
      },
      events: [
        ["connected", "A"],
        ["disconnected", "bye"],
      ],
      sounds: { join: 1, leave: 1 },
      roomId: null,
    },
    {
      name: "a leave when not in a room plays nothing and says nothing",
      run: async (s) => {
        await s.engine.leave();
      },
      events: [],
      sounds: { join: 0, leave: 0 },
      roomId: null,
    },
    {
      name: "events of a replaced room are ignored",
      run: async (s) => {
        await s.engine.join("A");
        const first = s.rooms.last;
        const mic = first.publish(first.addParticipant("u1"), Track.Source.Microphone);
        await s.engine.join("B");
        first.emit(RoomEvent.TrackSubscribed, mic.track, mic, mic.participant);
        first.emit(RoomEvent.Reconnected);
        first.emit(RoomEvent.Disconnected, DisconnectReason.DUPLICATE_IDENTITY);
        expect(document.querySelectorAll("[data-dravo-audio]")).toHaveLength(0);
      },
      events: [
        ["connected", "A"],
        ["connected", "B"],
      ],
      sounds: { join: 2, leave: 0 },
      roomId: "B",
    },
    {
      name: "a reconnection of the current room is reported with its id",
      run: async (s) => {
        await s.engine.join("A");
        s.rooms.last.emit(RoomEvent.Reconnected);
      },
      events: [
        ["connected", "A"],
        ["reconnected", "A"],
      ],
      sounds: { join: 1, leave: 0 },
      roomId: "A",
    },
  ])("$name", async ({ run, events, sounds, roomId }) => {
    const s = setup();
    await run(s);
    await flush();
    expect(s.seen.filter(([name]) => name !== "audioBlocked" && name !== "speakingChanged")).toEqual(events);
    expect(s.sounds.join).toHaveBeenCalledTimes(sounds.join);
    expect(s.sounds.leave).toHaveBeenCalledTimes(sounds.leave);
    expect(s.engine.roomId).toBe(roomId);
    expect(s.engine.connected).toBe(roomId !== null);
    if (roomId === null) expect(s.engine.room).toBeNull();
    // Every room but the current one has been disconnected.
    const open = s.rooms.rooms.filter((room) => room.state !== "disconnected");
    expect(open).toEqual(roomId === null ? [] : [s.rooms.last]);
  });

  it("creates the room with adaptive stream, dynacast, mixing, the capture defaults and the chosen speaker", async () => {
    const s = setup();
    localStorage.setItem("dravo.speakerId", "spk-2");
    localStorage.setItem("dravo.micId", "mic-7");
    await s.engine.join("A");
    expect(s.rooms.last.options).toEqual({
      adaptiveStream: { pixelDensity: "screen" },
      dynacast: true,
      webAudioMix: true,
      audioCaptureDefaults: { deviceId: "mic-7", echoCancellation: true, noiseSuppression: true },
      audioOutput: { deviceId: "spk-2" },
    });
    expect(s.rooms.last.connectedWith).toEqual({ url: "ws://127.0.0.1:7880", token: "secret-token-A" });
  });

  it("keeps the room token out of the rejection, the logs and the probe log", async () => {
    const s = setup();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    s.rooms.connect = async (_room, url, token) => {
      throw new Error(`could not connect to ${url}/rtc?access_token=${token}`);
    };
    const rejection = await s.engine.join("A").catch((e: Error) => e);
    expect(rejection).toBeInstanceOf(Error);
    const texts = [
      (rejection as Error).message,
      (rejection as Error).stack ?? "",
      JSON.stringify([s.log.info.mock.calls, s.log.warn.mock.calls, warn.mock.calls, error.mock.calls]),
      ...s.probe.probeLines(),
    ];
    expect(texts.join("\n")).not.toContain("secret-token-A");
    expect((rejection as Error).message).toContain("access_token=<token>");
  });
});

it.each([
  ["u1#screen", "u1"],
  ["u1", "u1"],
  ["u1#screen#screen", "u1#screen"],
  ["u1#screenx", "u1#screenx"],
])("the identity %s belongs to the user %s", (identity, user) => {
  expect(baseIdentity(identity)).toBe(user);
});

describe("remote audio", () => {
  async function inRoom(s: Setup) {
    await s.engine.join("A");
    return s.rooms.last;
  }
  const elements = () => [...document.querySelectorAll<HTMLAudioElement>("audio[data-dravo-audio='1']")];
  const volumeOf = (track: FakeRemoteTrack | undefined) => track?.getVolume();

  it("plays a microphone at the user's volume and a watched stream at its sharer's stream volume", async () => {
    const s = setup();
    const room = await inRoom(s);
    s.engine.setUserVolume("u1", 0.5);
    s.engine.setStreamVolume("u1", 1.5);
    s.engine.streams.watchingIds.add("u1");
    const mic = room.publish(room.addParticipant("u1"), Track.Source.Microphone);
    const shareAudio = room.publish(room.addParticipant("u1#screen"), Track.Source.ScreenShareAudio);
    const other = room.publish(room.addParticipant("u2"), Track.Source.Microphone);
    await flush();
    expect(elements()).toHaveLength(3);
    expect([volumeOf(mic.track), volumeOf(shareAudio.track), volumeOf(other.track)]).toEqual([0.5, 1.5, 1]);
  });

  it("never plays the own share's audio, nor a stream nobody watches, and asks the room to stop sending it", async () => {
    const s = setup();
    const room = await inRoom(s);
    const own = room.publish(room.addParticipant("me#screen"), Track.Source.ScreenShareAudio);
    const unwatched = room.publish(room.addParticipant("u2#screen"), Track.Source.ScreenShareAudio);
    const ownVideo = room.publish(room.participantOf("me#screen"), Track.Source.ScreenShare);
    await flush();
    expect(elements()).toHaveLength(0);
    expect([own.isSubscribed, unwatched.isSubscribed, ownVideo.isSubscribed]).toEqual([false, false, true]);
  });

  it("removes an element when its track goes, and every element when the call ends", async () => {
    const s = setup();
    const room = await inRoom(s);
    const u1 = room.addParticipant("u1");
    room.publish(u1, Track.Source.Microphone);
    room.publish(room.addParticipant("u2"), Track.Source.Microphone);
    expect(elements()).toHaveLength(2);
    room.removeParticipant("u1");
    expect(elements()).toHaveLength(1);
    await s.engine.leave();
    expect(elements()).toHaveLength(0);
  });

  it("clamps stored gains to [0, 2], plays an absent user at 1 and writes the whole map", async () => {
    const s = setup();
    s.engine.setUserVolume("a", 5);
    s.engine.setUserVolume("b", -1);
    s.engine.setStreamVolume("c", 1.25);
    expect([s.engine.getUserVolume("a"), s.engine.getUserVolume("b"), s.engine.getUserVolume("z")]).toEqual([
      2, 0, 1,
    ]);
    expect(JSON.parse(localStorage.getItem("dravo.volumes")!)).toEqual({ a: 2, b: 0 });
    expect(JSON.parse(localStorage.getItem("dravo.streamVolumes")!)).toEqual({ c: 1.25 });
  });

  it.each([
    ["{not json", {}],
    ["[1, 2]", {}],
    ['"loud"', {}],
    ['{"a": 1.5, "b": "x", "c": 9, "d": -3, "e": null}', { a: 1.5, c: 2, d: 0 }],
  ])("a stored map %s loads as %o", (stored, expected) => {
    localStorage.setItem("dravo.volumes", stored);
    const { engine } = setup();
    expect(Object.fromEntries(engine.remoteAudio.userVolumes)).toEqual(expected);
  });

  it("without web-audio mixing plays a gain above 1 at full volume and keeps the stored gain", async () => {
    const s = setup();
    s.probe.setMixOff(true);
    const room = await inRoom(s);
    expect(room.options.webAudioMix).toBe(false);
    const mic = room.publish(room.addParticipant("u1"), Track.Source.Microphone);
    expect(() => s.engine.setUserVolume("u1", 1.5)).not.toThrow();
    expect(elements()[0].volume).toBe(1);
    expect(s.engine.getUserVolume("u1")).toBe(1.5);
    s.engine.setUserVolume("u1", 0.4);
    expect(volumeOf(mic.track)).toBe(0.4);
  });

  it("with web-audio mixing a gain above 1 reaches the track", async () => {
    const s = setup();
    const room = await inRoom(s);
    const mic = room.publish(room.addParticipant("u1"), Track.Source.Microphone);
    s.engine.setUserVolume("u1", 1.5);
    expect(volumeOf(mic.track)).toBe(1.5);
  });

  it("deafen silences every remote track and takes the microphone off; undeafen restores both", async () => {
    const s = setup();
    const room = await inRoom(s);
    s.engine.setUserVolume("u1", 0.7);
    s.engine.streams.watchingIds.add("u2");
    const mic = room.publish(room.addParticipant("u1"), Track.Source.Microphone);
    const stream = room.publish(room.addParticipant("u2#screen"), Track.Source.ScreenShareAudio);
    await s.engine.setDeafened(true);
    expect([volumeOf(mic.track), volumeOf(stream.track)]).toEqual([0, 0]);
    expect(s.rooms.micCalls.at(-1)?.enabled).toBe(false);
    expect(mic.isSubscribed && stream.isSubscribed).toBe(true);
    await s.engine.setDeafened(false);
    expect([volumeOf(mic.track), volumeOf(stream.track)]).toEqual([0.7, 1]);
    expect(s.rooms.micCalls.at(-1)?.enabled).toBe(true);
  });

  it("reports blocked playback at the join, and unblocks once the browser plays", async () => {
    const s = setup();
    s.rooms.audioBlocked = true;
    await s.engine.join("A");
    expect(s.seen).toContainEqual(["audioBlocked", true]);
    s.rooms.audioBlocked = false;
    s.seen.length = 0;
    await s.engine.unblockAudio();
    expect(s.seen.at(-1)).toEqual(["audioBlocked", false]);
  });
});

describe("microphone", () => {
  it("mute keeps the publication muted, so unmute uses the same track", async () => {
    const s = setup();
    await s.engine.join("A");
    const publication = s.rooms.last.localParticipant.getTrackPublication(Track.Source.Microphone);
    expect(publication?.isMuted).toBe(false);
    await s.engine.setMuted(true);
    expect(s.rooms.last.localParticipant.getTrackPublication(Track.Source.Microphone)).toBe(publication);
    expect(publication?.isMuted).toBe(true);
    await s.engine.setMuted(false);
    expect(publication?.isMuted).toBe(false);
    expect(s.rooms.last.localParticipant.trackPublications.size).toBe(1);
  });

  it("a new echo setting re-captures the live microphone with it, and the diagnostics read what was applied", async () => {
    const s = setup();
    await s.engine.join("A");
    await s.probe.setEchoCancelMode("off");
    expect(s.rooms.restarts).toEqual([{ echoCancellation: false, noiseSuppression: true }]);
    expect(s.rooms.micCalls.map((c) => c.enabled)).toEqual([true]);
    expect(s.probe.appliedEchoCancel()).toBe("desligado");
    expect(s.probe.probeLines().at(-1)).toContain(
      "mic ligado — eco: desligado · ruído: true · Microfone de teste",
    );
  });

  it.each([
    [
      "muted",
      (e: VoiceEngine) => e.setMuted(true),
      "microfone mudo — a rota do áudio só muda com captura ativa",
    ],
    ["out of a call", (e: VoiceEngine) => e.leave(), "(sem sala conectada)"],
  ])("the echo experiment while %s only logs why nothing changed", async (_, act, line) => {
    const s = setup();
    await s.engine.join("A");
    await act(s.engine);
    await s.probe.setEchoCancelMode("browser");
    expect(s.rooms.restarts).toEqual([]);
    expect(s.probe.probeLines().at(-1)).toContain(line);
  });

  it("a call goes on when the microphone cannot be published", async () => {
    const s = setup();
    s.rooms.micFailure = new Error("NotAllowedError");
    await s.engine.join("A");
    expect(s.seen[0]).toEqual(["connected", "A"]);
  });

  it("stores a device and switches the room to it; the capture options follow the stored microphone", async () => {
    const s = setup();
    await s.engine.join("A");
    await s.engine.setAudioDevice("audioinput", "mic-2");
    await s.engine.setAudioDevice("audiooutput", "spk-3");
    expect(Object.fromEntries(s.rooms.last.activeDevices)).toEqual({
      audioinput: "mic-2",
      audiooutput: "spk-3",
    });
    expect([preferredDevice("audioinput"), preferredDevice("audiooutput")]).toEqual(["mic-2", "spk-3"]);
    expect(s.engine.mic.captureOptions().deviceId).toBe("mic-2");
  });

  it.each([
    [null, null, true],
    ["off", null, false],
    ["rnnoise", null, false],
    [null, "on", false],
    ["bogus", null, true],
  ])("noise mode %s (old filter %s) asks the browser for noise suppression: %s", (mode, filter, suppress) => {
    if (mode) localStorage.setItem("dravo.noiseMode", mode);
    if (filter) localStorage.setItem("dravo.noiseFilter", filter);
    expect(setup().engine.mic.captureOptions().noiseSuppression).toBe(suppress);
  });
});

describe("speaking", () => {
  async function speakingRoom() {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout", "Date"] });
    const s = setup();
    await s.engine.join("A");
    const room = s.rooms.last;
    const u1 = room.publish(room.addParticipant("u1"), Track.Source.Microphone);
    const bot = room.publish(room.addParticipant(BOT_USER_ID), Track.Source.Microphone);
    const level = (track: { mediaStreamTrack: { id: string } } | undefined, rms: number) =>
      s.ctx.levels.set(track!.mediaStreamTrack.id, rms);
    const reported = () =>
      s.seen
        .filter(([name]) => name === "speakingChanged")
        .map(([, ids]) => [...(ids as Set<string>)].sort());
    return { s, room, u1, bot, level, reported };
  }

  it("people speak above rms 0.02 and stay speaking 350 ms; the bot above 0.003 for 1,500 ms", async () => {
    const { s, u1, bot, level, reported } = await speakingRoom();
    level(u1.track, 0.01);
    level(bot.track, 0.005);
    vi.advanceTimersByTime(100);
    expect(reported()).toEqual([[BOT_USER_ID]]);
    level(u1.track, 0.05);
    vi.advanceTimersByTime(100);
    expect(reported().at(-1)).toEqual([BOT_USER_ID, "u1"]);
    level(u1.track, 0);
    level(bot.track, 0);
    vi.advanceTimersByTime(300);
    expect(reported().at(-1)).toEqual([BOT_USER_ID, "u1"]);
    vi.advanceTimersByTime(100);
    expect(reported().at(-1)).toEqual([BOT_USER_ID]);
    vi.advanceTimersByTime(1000);
    expect(reported().at(-1)).toEqual([BOT_USER_ID]);
    vi.advanceTimersByTime(100);
    expect(reported().at(-1)).toEqual([]);
    const count = reported().length;
    vi.advanceTimersByTime(1000);
    expect(reported()).toHaveLength(count);
    await s.engine.leave();
  });

  it("finds the own voice on the microphone's track, also after the capture was replaced", async () => {
    const { s, room, level, reported } = await speakingRoom();
    const mic = () =>
      room.localParticipant.getTrackPublication(Track.Source.Microphone)!.track as FakeLocalAudioTrack;
    level(mic(), 0.1);
    vi.advanceTimersByTime(100);
    expect(reported().at(-1)).toEqual(["me"]);
    await mic().restartTrack({ deviceId: "mic-2" });
    level(mic(), 0);
    vi.advanceTimersByTime(500);
    expect(reported().at(-1)).toEqual([]);
    level(mic(), 0.1);
    vi.advanceTimersByTime(100);
    expect(reported().at(-1)).toEqual(["me"]);
    await s.engine.leave();
  });

  it("hears people who were in the room before the join finished", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    const s = setup();
    s.rooms.connect = async (room) => {
      room.publish(room.addParticipant("u0"), Track.Source.Microphone);
    };
    await s.engine.join("A");
    const track = s.rooms.last.participantOf("u0").audioTrackPublications.values().next().value!.track!;
    s.ctx.levels.set(track.mediaStreamTrack.id, 0.2);
    vi.advanceTimersByTime(100);
    expect(s.seen.filter(([name]) => name === "speakingChanged").at(-1)).toEqual([
      "speakingChanged",
      new Set(["u0"]),
    ]);
    await s.engine.leave();
  });

  it("reports nobody while deafened", async () => {
    const { s, u1, level, reported } = await speakingRoom();
    level(u1.track, 0.3);
    vi.advanceTimersByTime(100);
    expect(reported().at(-1)).toEqual(["u1"]);
    await s.engine.setDeafened(true);
    vi.advanceTimersByTime(100);
    expect(reported().at(-1)).toEqual([]);
    await s.engine.leave();
  });
});

describe("latency", () => {
  const report = (entries: object[]) =>
    new Map(entries.map((entry) => [(entry as { id: string }).id, entry]));

  it("reads the round-trip time of the selected pair from a real Chromium report and logs the path once", async () => {
    const s = setup();
    s.rooms.stats = report(chromiumStats) as unknown as RTCStatsReport;
    await s.engine.join("A");
    expect(await s.engine.currentRttMs()).toBe(2);
    expect(await s.engine.currentRttMs()).toBe(2);
    expect(s.log.info.mock.calls).toEqual([
      ["caminho da mídia", { local: "host", remoto: "host", protocolo: "udp", rttMs: 2 }],
    ]);
    expect(s.log.warn).not.toHaveBeenCalled();
  });

  it("still measures while muted: the publication stays", async () => {
    const s = setup();
    s.rooms.stats = report(chromiumStats) as unknown as RTCStatsReport;
    await s.engine.join("A");
    await s.engine.setMuted(true);
    expect(await s.engine.currentRttMs()).toBe(2);
  });

  it.each([
    [
      "a relayed path warns",
      (e: Record<string, unknown>[]) =>
        e.map((x) => (x.type === "remote-candidate" ? { ...x, candidateType: "relay" } : x)),
      2,
    ],
    [
      "without a transport the nominated, succeeded pair counts",
      (e: Record<string, unknown>[]) => e.filter((x) => x.type !== "transport"),
      2,
    ],
    [
      "a pair without a round-trip time gives none",
      (e: Record<string, unknown>[]) =>
        e.map((x) => (x.type === "candidate-pair" ? { ...x, currentRoundTripTime: undefined } : x)),
      null,
    ],
    [
      "a sub-millisecond time counts as 1",
      (e: Record<string, unknown>[]) =>
        e.map((x) => (x.type === "candidate-pair" ? { ...x, currentRoundTripTime: 0.0002 } : x)),
      1,
    ],
  ])("%s", async (name, edit, expected) => {
    const s = setup();
    s.rooms.stats = report(edit(chromiumStats as Record<string, unknown>[])) as unknown as RTCStatsReport;
    await s.engine.join("A");
    expect(await s.engine.currentRttMs()).toBe(expected);
    if (name.startsWith("a relayed")) {
      expect(s.log.warn.mock.calls[0]).toEqual([
        "mídia indo por relay (TURN) — ping fica maior que o normal",
        { local: "host", remoto: "relay", protocolo: "udp", rttMs: 2 },
      ]);
    }
  });

  it("leaves nothing of a call running once it ends: no timer, and its audio context closed", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const made: FakeAudioContext[] = [];
    const s = setup({
      createAudioContext: () => {
        made.push(new FakeAudioContext());
        return asAudioContext(made[made.length - 1]);
      },
    });
    await s.engine.join("A");
    expect(vi.getTimerCount()).toBeGreaterThan(0);
    await s.engine.leave();
    expect(vi.getTimerCount()).toBe(0);
    expect(made.map((c) => c.state)).toEqual(["closed"]);
    // The next call, and a switch from it to another room, each have a context of their own.
    await s.engine.join("B");
    await s.engine.join("C");
    expect(made.map((c) => c.state)).toEqual(["closed", "closed", "running"]);
    await s.engine.leave();
    expect(made.map((c) => c.state)).toEqual(["closed", "closed", "closed"]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("emits the time every 2 s while connected, and stops with the call", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const s = setup();
    s.rooms.stats = report(chromiumStats) as unknown as RTCStatsReport;
    await s.engine.join("A");
    await vi.advanceTimersByTimeAsync(4000);
    expect(s.seen.filter(([name]) => name === "latency")).toEqual([
      ["latency", 2],
      ["latency", 2],
    ]);
    await s.engine.leave();
    await vi.advanceTimersByTimeAsync(4000);
    expect(s.seen.filter(([name]) => name === "latency")).toHaveLength(2);
  });

  it("gives no figure while the room is out of reach", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const s = setup();
    s.rooms.stats = report(chromiumStats) as unknown as RTCStatsReport;
    await s.engine.join("A");
    const room = s.rooms.last;
    room.state = ConnectionState.Reconnecting;
    room.emit(RoomEvent.Reconnecting);
    await vi.advanceTimersByTimeAsync(4000);
    expect(s.seen.filter(([name]) => name === "latency")).toEqual([]);
    room.state = ConnectionState.Connected;
    room.emit(RoomEvent.Reconnected);
    await vi.advanceTimersByTimeAsync(2000);
    expect(s.seen.filter(([name]) => name === "latency")).toEqual([["latency", 2]]);
  });

  it("drops the figure once nothing has come over the path for 3 s, though the room still counts as connected", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    const s = setup();
    const withArrived = (bytes: number) =>
      report(
        (chromiumStats as Record<string, unknown>[]).map((x) =>
          x.type === "candidate-pair" ? { ...x, bytesReceived: bytes } : x,
        ),
      ) as unknown as RTCStatsReport;
    s.rooms.stats = withArrived(1000);
    await s.engine.join("A");
    const latencies = () => s.seen.filter(([name]) => name === "latency").map(([, ms]) => ms);
    await vi.advanceTimersByTimeAsync(2000);
    s.rooms.stats = withArrived(2000);
    await vi.advanceTimersByTimeAsync(6000);
    expect(latencies()).toEqual([2, 2, 2, 0]);
    s.rooms.stats = withArrived(2100);
    await vi.advanceTimersByTimeAsync(2000);
    expect(latencies().at(-1)).toBe(2);
    await s.engine.leave();
  });

  it("gives none without a microphone", async () => {
    const s = setup();
    expect(await s.engine.currentRttMs()).toBeNull();
  });
});

describe("devices", () => {
  it("lists none when the browser refuses", async () => {
    const { Room } = await import("livekit-client");
    vi.spyOn(Room, "getLocalDevices").mockRejectedValueOnce(new Error("NotAllowedError"));
    expect(await listAudioDevices("audioinput")).toEqual([]);
  });
});
