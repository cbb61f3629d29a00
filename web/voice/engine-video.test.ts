import { Track } from "livekit-client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import outbound from "./fixtures/chromium-screen-outbound-stats.json";
import inbound from "./fixtures/chromium-screen-inbound-stats.json";
import { getSharePreset, shareAudioPref, shareCodec, shareHwAccel, withMonitorFirst } from "./share.ts";
import { FrameRates, screenStatsFrom } from "./stream-stats.ts";
import { FakeMediaStream } from "./testing/fake-audio.ts";
import { FakeCaptureStream, FakeMediaTrack, type FakeLocalMediaTrack } from "./testing/fake-room.ts";
import { setup, type Setup } from "./testing/test-engine.ts";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("MediaStream", FakeMediaStream);
});
afterEach(() => {
  vi.unstubAllGlobals();
  document.body.replaceChildren();
});

async function inRoom(s: Setup = setup()) {
  await s.engine.join("A");
  return { s, room: s.rooms.last };
}

const localScreen = (s: Setup) =>
  s.rooms.last.localParticipant.getTrackPublication(Track.Source.ScreenShare)?.track as
    FakeLocalMediaTrack | undefined;

describe("share preferences", () => {
  it.each([
    ["dravo.sharePreset", "1080p30", () => getSharePreset(), "1080p30"],
    ["dravo.sharePreset", "4k120", () => getSharePreset(), "720p60"],
    ["dravo.sharePreset", "toString", () => getSharePreset(), "720p60"],
    ["dravo.shareCodec", "vp8", () => shareCodec(), "vp8"],
    ["dravo.shareCodec", "av1", () => shareCodec(), "h264"],
    ["dravo.shareHwAccel", "on", () => shareHwAccel(), true],
    ["dravo.shareHwAccel", "yes", () => shareHwAccel(), false],
    ["dravo.shareAudio", "off", () => shareAudioPref(), false],
    ["dravo.shareAudio", "whatever", () => shareAudioPref(), true],
  ])("%s stored as %s reads back as expected", (key, stored, read, expected) => {
    localStorage.setItem(key, stored);
    expect(read()).toBe(expected);
  });

  it("reads the defaults when storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("blocked");
    });
    expect([getSharePreset(), shareCodec(), shareHwAccel(), shareAudioPref()]).toEqual([
      "720p60",
      "h264",
      false,
      true,
    ]);
    vi.restoreAllMocks();
  });

  it.each<[string, object, object]>([
    [
      "a plain video request asks for a monitor",
      { video: true },
      { video: { displaySurface: "monitor" }, surfaceSwitching: "include", selfBrowserSurface: "exclude" },
    ],
    [
      "what the caller set wins",
      { video: { displaySurface: "window", frameRate: 30 }, surfaceSwitching: "exclude" },
      {
        video: { displaySurface: "window", frameRate: 30 },
        surfaceSwitching: "exclude",
        selfBrowserSurface: "exclude",
      },
    ],
  ])("monitor-first capture: %s", (_, request, expected) => {
    expect(withMonitorFirst(request)).toEqual(expected);
  });
});

describe("the stream subscription rule", () => {
  type Row = [string, Track.Source, { watch?: string; peek?: string }, boolean];
  it.each<Row>([
    ["u1", Track.Source.ScreenShare, {}, false],
    ["u1", Track.Source.ScreenShare, { peek: "u1" }, true],
    ["u1", Track.Source.ScreenShareAudio, { peek: "u1" }, false],
    ["u1", Track.Source.ScreenShareAudio, { watch: "u1" }, true],
    ["u1#screen", Track.Source.ScreenShare, { watch: "u1" }, true],
    ["u1#screen", Track.Source.ScreenShare, { watch: "u2" }, false],
    ["me#screen", Track.Source.ScreenShare, {}, true],
    ["me#screen", Track.Source.ScreenShareAudio, { watch: "me" }, false],
    ["u1", Track.Source.Camera, {}, true],
  ])("%s publishing %s with %o is subscribed: %s", async (identity, source, sets, subscribed) => {
    const { s, room } = await inRoom();
    if (sets.watch) s.engine.watchStream(sets.watch, true);
    if (sets.peek) s.engine.peekStream(sets.peek, true);
    const publication = room.publish(room.addParticipant(identity), source);
    await flush();
    expect(publication.isSubscribed).toBe(subscribed);
  });

  it("watching, peeking and stopping switch a published stream's subscription and announce each change", async () => {
    const { s, room } = await inRoom();
    const changed = vi.fn();
    s.engine.on("roomChanged", changed);
    const sharer = room.addParticipant("u1#screen");
    const video = room.publish(sharer, Track.Source.ScreenShare);
    const audio = room.publish(sharer, Track.Source.ScreenShareAudio);
    await flush();
    const state = () => [video.isSubscribed, audio.isSubscribed];
    expect(state()).toEqual([false, false]);
    s.engine.peekStream("u1", true);
    await flush();
    expect(state()).toEqual([true, false]);
    s.engine.peekStream("u1", false);
    s.engine.watchStream("u1", true);
    await flush();
    expect(state()).toEqual([true, true]);
    expect([s.engine.streams.isWatching("u1"), [...s.engine.watchedIds()]]).toEqual([true, ["u1"]]);
    s.engine.watchStream("u1", false);
    await flush();
    expect(state()).toEqual([false, false]);
    expect(changed.mock.calls.length).toBeGreaterThanOrEqual(3);
  });
});

describe("finding a user's video", () => {
  it("keys on the base identity, so a native share counts as its user's screen", async () => {
    const { s, room } = await inRoom();
    const own = room.publish(room.addParticipant("me#screen"), Track.Source.ScreenShare);
    const other = room.publish(room.addParticipant("u1#screen"), Track.Source.ScreenShare);
    const camera = room.publish(room.addParticipant("u2"), Track.Source.Camera);
    s.engine.watchStream("u1", true);
    await flush();
    expect(s.engine.screenTrackOf("me")).toBe(own.track);
    expect(s.engine.screenTrackOf("u1")).toBe(other.track);
    expect(s.engine.screenTrackOf("u2")).toBeNull();
    expect(s.engine.cameraTrackOf("u2")).toBe(camera.track);
    camera.track!.isMuted = true;
    expect(s.engine.cameraTrackOf("u2")).toBeNull();

    // The own browser share comes before the native one.
    await s.engine.startScreenShare();
    expect(s.engine.screenTrackOf("me")).toBe(localScreen(s));
    await s.engine.leave();
    expect(s.engine.screenTrackOf("me")).toBeNull();
  });

  it("tells the views of every change of the room's tracks, and of the room's end", async () => {
    const { s, room } = await inRoom();
    const heard = vi.fn();
    const off = s.engine.onMediaChange(heard);
    const before = s.engine.mediaTick();
    room.publish(room.addParticipant("u2"), Track.Source.Camera);
    await flush();
    const published = heard.mock.calls.length;
    expect([published > 0, s.engine.mediaTick() - before]).toEqual([true, published]);
    await s.engine.leave();
    expect(heard.mock.calls.length).toBeGreaterThan(published);
    off();
    await s.engine.join("B");
    expect(s.engine.mediaTick() - before).toBeGreaterThan(heard.mock.calls.length);
  });
});

describe("the browser screen share", () => {
  it("starts with the stored preset, the low layer and the codec, and holds the capture to the preset", async () => {
    localStorage.setItem("dravo.sharePreset", "480p30");
    localStorage.setItem("dravo.shareCodec", "vp8");
    const { s } = await inRoom();
    expect(await s.engine.startScreenShare()).toBe(true);
    const call = s.rooms.shareCalls[0];
    expect(call.capture).toEqual({
      audio: {
        echoCancellation: false,
        noiseSuppression: false,
        autoGainControl: false,
        restrictOwnAudio: true,
      },
      contentHint: "detail",
      resolution: { width: 854, height: 480, frameRate: 30 },
    });
    const { screenShareSimulcastLayers, ...publish } = call.publish!;
    expect(publish).toEqual({
      screenShareEncoding: { maxBitrate: 1_500_000, maxFramerate: 30 },
      degradationPreference: "maintain-resolution",
      simulcast: true,
      videoCodec: "vp8",
    });
    expect(screenShareSimulcastLayers?.map((l) => [l.width, l.height, l.encoding])).toEqual([
      [640, 360, { maxBitrate: 400_000, maxFramerate: 15, priority: "medium" }],
    ]);
    expect(localScreen(s)?.mediaStreamTrack.constraints).toEqual([
      {
        width: { ideal: 854, max: 854 },
        height: { ideal: 480, max: 480 },
        frameRate: { ideal: 30, max: 30 },
      },
    ]);
    expect([s.engine.isSharing(), s.sounds.shareStart.mock.calls.length]).toEqual([true, 1]);
  });

  it("a motion preset keeps the frame rate; without share audio none is asked; a refused constraint is no failure", async () => {
    localStorage.setItem("dravo.sharePreset", "1080p60");
    localStorage.setItem("dravo.shareAudio", "off");
    const { s } = await inRoom();
    s.rooms.refuseConstraints = true;
    expect(await s.engine.sharing.start(false)).toBe(true);
    const call = s.rooms.shareCalls[0];
    expect([call.capture?.audio, call.capture?.contentHint, call.publish?.degradationPreference]).toEqual([
      false,
      "motion",
      "maintain-framerate",
    ]);
    expect(call.publish?.videoCodec).toBe("h264");
    expect(s.sounds.shareStart).not.toHaveBeenCalled();
  });

  it("a cancelled chooser, or no room, gives false and plays nothing", async () => {
    const idle = setup();
    expect(await idle.engine.startScreenShare()).toBe(false);
    const { s } = await inRoom();
    s.rooms.shareFailure = new DOMException("Permission denied", "NotAllowedError");
    expect(await s.engine.startScreenShare()).toBe(false);
    expect([s.engine.isSharing(), s.sounds.shareStart.mock.calls.length]).toEqual([false, 0]);
  });

  it("stopping plays the stop sound without a lost share; a capture that ends by itself is one", async () => {
    const { s } = await inRoom();
    await s.engine.startScreenShare();
    await s.engine.stopScreenShare();
    expect(s.seen.filter(([name]) => name === "shareEnded")).toEqual([]);
    expect([s.engine.isSharing(), s.sounds.shareStop.mock.calls.length]).toEqual([false, 1]);

    await s.engine.startScreenShare();
    await s.rooms.last.localParticipant.setScreenShareEnabled(false);
    expect(s.seen.filter(([name]) => name === "shareEnded")).toHaveLength(1);
  });
});

describe("switching the share's source", () => {
  async function sharing(answer: () => Promise<MediaStream>) {
    const displayMedia = vi.fn(answer);
    const s = setup({ displayMedia });
    await s.engine.join("A");
    await s.engine.startScreenShare();
    return { s, displayMedia, participant: s.rooms.last.localParticipant };
  }
  const capture = (...kinds: ("audio" | "video")[]) => {
    const tracks = kinds.map((kind) => new FakeMediaTrack(kind, kind));
    return { tracks, stream: new FakeCaptureStream(tracks) as unknown as MediaStream };
  };
  const ended = (s: Setup) => s.seen.filter(([name]) => name === "shareEnded");

  it("a cancelled chooser keeps the running share and reports true", async () => {
    const { s, participant } = await sharing(() => Promise.reject(new DOMException("", "NotAllowedError")));
    const before = localScreen(s);
    expect(await s.engine.switchShareSource()).toBe(true);
    expect([participant.isScreenShareEnabled, localScreen(s)]).toEqual([true, before]);
  });

  it("republishes the new source with the preset, its sound without DTX, and no lost share on the way", async () => {
    const { tracks, stream } = capture("video", "audio");
    const { s, displayMedia } = await sharing(async () => stream);
    expect(await s.engine.switchShareSource()).toBe(true);
    expect(displayMedia).toHaveBeenCalledWith({
      video: true,
      audio: {
        echoCancellation: false,
        noiseSuppression: false,
        autoGainControl: false,
        restrictOwnAudio: true,
      },
    });
    const [video, audio] = s.rooms.published;
    expect([video.track, video.options.source, video.options.videoCodec, video.options.simulcast]).toEqual([
      tracks[0],
      Track.Source.ScreenShare,
      "h264",
      true,
    ]);
    expect([audio.track, audio.options]).toEqual([
      tracks[1],
      { source: Track.Source.ScreenShareAudio, dtx: false },
    ]);
    expect(tracks[0].contentHint).toBe("motion");
    expect(tracks[0].constraints).toHaveLength(1);
    expect([s.engine.isSharing(), s.engine.sharing.stopping, ended(s)]).toEqual([true, false, []]);

    // The user ends the new capture from the browser: now the share is lost.
    tracks[0].endByUser();
    await flush();
    expect(ended(s)).toHaveLength(1);
  });

  it("a capture without video is stopped and the old share goes on", async () => {
    const { tracks, stream } = capture("audio");
    const { s } = await sharing(async () => stream);
    expect(await s.engine.switchShareSource()).toBe(true);
    expect([tracks[0].readyState, s.engine.isSharing()]).toEqual(["ended", true]);
  });

  it("a sound that cannot be published is stopped; a video that cannot ends the share with false", async () => {
    const first = capture("video", "audio");
    const { s, displayMedia } = await sharing(async () => first.stream);
    s.rooms.publishFailure = (track) => track.kind === "audio";
    expect(await s.engine.switchShareSource()).toBe(true);
    expect([first.tracks[0].readyState, first.tracks[1].readyState]).toEqual(["live", "ended"]);

    const second = capture("video");
    displayMedia.mockImplementation(async () => second.stream);
    s.rooms.publishFailure = () => true;
    expect(await s.engine.switchShareSource()).toBe(false);
    expect([second.tracks[0].readyState, s.engine.sharing.stopping]).toEqual(["ended", false]);
  });

  it("without a running share it does nothing and reports false", async () => {
    const { s } = await inRoom();
    expect(await s.engine.switchShareSource()).toBe(false);
  });
});

describe("screen statistics", () => {
  const entries = (list: object[], change: (e: Record<string, unknown>) => void = () => {}) =>
    list.map((e) => {
      const copy = { ...e } as Record<string, unknown>;
      change(copy);
      return copy;
    });

  it.each<[string, object[], object | null]>([
    [
      "a sender with two layers reports the larger one",
      outbound,
      { width: 1280, height: 720, fps: 5, kbps: 1234, limited: null },
    ],
    ["a receiver reports its layer", inbound, { width: 640, height: 360, fps: 4, kbps: 1234, limited: null }],
    [
      "a cpu limit on the small layer is reported",
      entries(outbound, (e) => {
        if (e.type === "outbound-rtp" && e.frameWidth === 640) e.qualityLimitationReason = "cpu";
      }),
      { width: 1280, height: 720, fps: 5, kbps: 1234, limited: "cpu" },
    ],
    [
      "a track without a frame width yet gives none",
      entries(inbound, (e) => {
        delete e.frameWidth;
        delete e.frameHeight;
      }),
      null,
    ],
    ["a report without video gives none", entries(outbound).filter((e) => e.kind !== "video"), null],
  ])("%s", (_, report, expected) => {
    expect(screenStatsFrom(report, 1_234_400)).toEqual(expected);
  });

  it("without framesPerSecond the rate comes from the decoded frames between consecutive reports", () => {
    const rates = new FrameRates();
    const at = (ms: number, decoded: number) =>
      entries(inbound, (e) => {
        if (e.type !== "inbound-rtp") return;
        delete e.framesPerSecond;
        e.framesDecoded = decoded;
        e.timestamp = 1_000_000 + ms;
      });
    const fps = (report: object[]) => screenStatsFrom(report, 0, rates)?.fps;
    // [time of the report, decoded frames so far, rate shown]
    const steps: [number, number, number][] = [
      [0, 100, 0], // nothing to compare with yet
      [1_000, 102, 2], // a slow stream still shows its frames
      [1_200, 103, 2], // a second asker right after keeps the last rate
      [2_000, 130, 28], // measured from the report of a second before
      [3_000, 130, 0], // stalled
      [4_000, 5, 0], // a new counter starts over
      [5_000, 35, 30],
    ];
    expect(steps.map(([ms, decoded]) => fps(at(ms, decoded)))).toEqual(steps.map(([, , shown]) => shown));
    // A reported rate wins over the counters.
    expect(screenStatsFrom(inbound, 0, rates)?.fps).toBe(4);
  });

  it("reads the watched screen track's report and bitrate; any failure gives none", async () => {
    const { s, room } = await inRoom();
    s.engine.watchStream("u1", true);
    const publication = room.publish(room.addParticipant("u1#screen"), Track.Source.ScreenShare);
    await flush();
    const track = publication.track!;
    track.stats = new Map(inbound.map((e) => [e.id, e])) as unknown as RTCStatsReport;
    track.currentBitrate = 850_600;
    expect(await s.engine.screenStatsOf("u1")).toEqual({
      width: 640,
      height: 360,
      fps: 4,
      kbps: 851,
      limited: null,
    });
    track.getRTCStatsReport = () => Promise.reject(new Error("closed"));
    expect(await s.engine.screenStatsOf("u1")).toBeNull();
    expect(await s.engine.screenStatsOf("nobody")).toBeNull();
  });
});

describe("the camera", () => {
  it("turns on at 640 × 360 and 20 fps, off again, and reports what is on after a failure", async () => {
    const idle = setup();
    expect(await idle.engine.setCamera(true)).toBe(false);
    const { s } = await inRoom();
    const changed = vi.fn();
    s.engine.on("roomChanged", changed);
    expect(await s.engine.setCamera(true)).toBe(true);
    expect(s.rooms.cameraCalls[0].options).toEqual({
      resolution: { width: 640, height: 360, frameRate: 20, aspectRatio: 16 / 9 },
    });
    expect([s.engine.isCameraOn(), s.engine.cameraTrackOf("me") !== null]).toEqual([true, true]);
    expect(await s.engine.setCamera(false)).toBe(false);
    s.rooms.cameraFailure = new DOMException("", "NotAllowedError");
    const before = changed.mock.calls.length;
    expect(await s.engine.setCamera(true)).toBe(false);
    expect(changed).toHaveBeenCalledTimes(before + 1);
  });
});
