// The voice engine's video half in two chromium pages against the local media server, in a network namespace of
// the test's own: ana shares her (fake) screen, bia peeks at it without its sound, watches it and reads its size and
// frame rate; ana's camera reaches bia; a change of source keeps the share going.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { MediaStack } from "../lib/media-stack.ts";
import { waitFor } from "../lib/ports.ts";
import {
  callEngine,
  type EnginePages,
  enterVoiceRoom,
  startEnginePages,
} from "../lib/voice-page.ts";

let pages: EnginePages;
let stack: MediaStack;
let ana: Page;
let bia: Page;

const until = <T>(
  what: string,
  probe: () => Promise<T | undefined | false | null>,
) =>
  waitFor(what, async () => (await probe()) || undefined, 90_000) as Promise<T>;

const engine = callEngine;

/** What the page's engine holds of a user's screen or camera: subscribed, and frames decoded. */
const remoteVideo = (
  page: Page,
  userId: string,
  source: "screen_share" | "camera",
) =>
  page.evaluate(
    async ([id, src]) => {
      const e = (window as any).voiceTest.engine;
      const participant = e.room?.remoteParticipants.get(id);
      const publications = participant
        ? [...participant.trackPublications.values()]
        : [];
      const sound = publications.find(
        (p: any) => p.source === "screen_share_audio",
      );
      const track =
        src === "camera" ? e.cameraTrackOf(id) : e.screenTrackOf(id);
      let frames = 0;
      const report = track && (await track.getRTCStatsReport());
      report?.forEach((s: any) => {
        if (s.type === "inbound-rtp" && s.kind === "video")
          frames = s.framesDecoded ?? 0;
      });
      return { track: !!track, frames, soundSubscribed: !!sound?.isSubscribed };
    },
    [userId, source] as const,
  );

const shareEnded = (page: Page) =>
  page.evaluate(
    () =>
      (window as any).voiceTest.events.filter(
        ([n]: [string]) => n === "shareEnded",
      ).length,
  );

const enter = (page: Page, identity: string, room = "sala") =>
  enterVoiceRoom(stack, page, identity, room);

beforeAll(async () => {
  pages = await startEnginePages();
  ({ stack, ana, bia } = pages);
  await enter(ana, "ana");
  await enter(bia, "bia");
}, 180_000);

afterAll(async () => {
  await pages?.stop();
}, 150_000);

it("shares ana's screen; bia gets nothing until she peeks, and a peek brings the video without its sound", async () => {
  await ana.evaluate(() => localStorage.setItem("dravo.sharePreset", "720p30"));
  expect(await engine(ana, "startScreenShare")).toBe(true);
  expect(
    await ana.evaluate(() => (window as any).voiceTest.engine.isSharing()),
  ).toBe(true);

  await until("bia to see ana's share published", () =>
    bia.evaluate(() => {
      const p = (window as any).voiceTest.engine.room.remoteParticipants.get(
        "ana",
      );
      return (
        p &&
        [...p.trackPublications.values()].some(
          (t: any) => t.source === "screen_share",
        )
      );
    }),
  );
  // The room subscribes to everything at first; the engine lets an unwatched stream go again.
  await until(
    "bia to hold no track of the share",
    async () => !(await remoteVideo(bia, "ana", "screen_share")).track,
  );

  await engine(bia, "peekStream", "ana", true);
  await until("bia to decode frames of the peeked screen", async () => {
    const seen = await remoteVideo(bia, "ana", "screen_share");
    return seen.frames > 3 && seen;
  });
  expect((await remoteVideo(bia, "ana", "screen_share")).soundSubscribed).toBe(
    false,
  );
  await engine(bia, "peekStream", "ana", false);
  await until(
    "the peek to end",
    async () => !(await remoteVideo(bia, "ana", "screen_share")).track,
  );
}, 150_000);

it("watching gives bia the stream with its size and frame rate", async () => {
  await engine(bia, "watchStream", "ana", true);
  const stats = await until("bia's statistics of ana's screen", async () => {
    const s = await engine<{
      width: number;
      height: number;
      fps: number;
      kbps: number;
    } | null>(bia, "screenStatsOf", "ana");
    return s && s.width > 0 && s.fps > 0 && s;
  });
  expect(stats.width).toBeLessThanOrEqual(1280);
  expect(stats.height).toBeGreaterThan(0);
  // The sender sees its own layers: the largest is the preset's at most.
  const own = await until("ana's statistics of her own screen", async () => {
    const s = await engine<{ width: number } | null>(
      ana,
      "screenStatsOf",
      "ana",
    );
    return s && s.width > 0 && s;
  });
  expect(own.width).toBeLessThanOrEqual(1280);
}, 150_000);

it("ana's camera reaches bia", async () => {
  expect(await engine(ana, "setCamera", true)).toBe(true);
  await until("bia to decode ana's camera", async () => {
    const seen = await remoteVideo(bia, "ana", "camera");
    return seen.frames > 3 && seen;
  });
  expect(await engine(ana, "setCamera", false)).toBe(false);
  await until(
    "the camera to go",
    async () => !(await remoteVideo(bia, "ana", "camera")).track,
  );
}, 150_000);

it("a change of ana's source keeps the share going, with no lost share", async () => {
  const sidOf = (page: Page, remote: boolean) =>
    page.evaluate((r) => {
      const room = (window as any).voiceTest.engine.room;
      const owner = r
        ? room.remoteParticipants.get("ana")
        : room.localParticipant;
      const pub = [...owner.trackPublications.values()].find(
        (p: any) => p.source === "screen_share",
      ) as any;
      return pub
        ? `${pub.trackSid} ${r ? "" : pub.track?.mediaStreamTrack.readyState}`
        : null;
    }, remote);
  const before = await sidOf(ana, false);
  expect(await engine(ana, "switchShareSource")).toBe(true);
  expect(
    await ana.evaluate(() => (window as any).voiceTest.engine.isSharing()),
  ).toBe(true);
  const after = await sidOf(ana, false);
  expect(after).not.toBe(before);
  expect(after?.endsWith(" live")).toBe(true);
  await until(
    "bia to see the new source published",
    async () => (await sidOf(bia, true))?.trim() === after?.split(" ")[0],
  );
  expect(await shareEnded(ana)).toBe(0);
  // Bia still watches: the new source's video keeps coming, not just its first frames.
  const first = await until("bia to decode the new source", async () => {
    const seen = await remoteVideo(bia, "ana", "screen_share");
    return seen.frames > 3 && seen.frames;
  });
  await until(
    "bia to go on decoding the new source",
    async () =>
      (await remoteVideo(bia, "ana", "screen_share")).frames > first + 30,
  );

  await engine(ana, "stopScreenShare");
  expect(
    await ana.evaluate(() => (window as any).voiceTest.engine.isSharing()),
  ).toBe(false);
  expect(await shareEnded(ana)).toBe(0);
}, 150_000);
