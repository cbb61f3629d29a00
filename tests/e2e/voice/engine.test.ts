// The voice engine in chromium pages against the local media server, inside a network namespace of the test's own:
// the join sound, who is speaking, deafen, leaving and a second device taking the call over.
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

type Seen = [string, unknown];

const until = <T>(
  what: string,
  probe: () => Promise<T | undefined | false | null>,
) =>
  waitFor(what, async () => (await probe()) || undefined, 90_000) as Promise<T>;

// The page's engine and its probes, reached by name; the functions run in the page.
const events = (page: Page) =>
  page.evaluate(() => (window as any).voiceTest.events as Seen[]);
const named = async (page: Page, name: string) =>
  (await events(page)).filter(([n]) => n === name);
const speaking = async (page: Page) =>
  (await named(page, "speakingChanged")).at(-1)?.[1] ?? [];
const level = (page: Page) =>
  page.evaluate(() => (window as any).audioOut.level() as number);
const notes = (page: Page) =>
  page.evaluate(
    () =>
      (window as any).audioOut.started.map(
        (n: any) => Math.round(n.freq * 100) / 100,
      ) as number[],
  );
const engine = callEngine;

const enter = (page: Page, identity: string, room = "sala") =>
  enterVoiceRoom(stack, page, identity, room);

const same = (a: unknown, b: unknown) =>
  JSON.stringify(a) === JSON.stringify(b);

beforeAll(async () => {
  pages = await startEnginePages();
  ({ stack, ana, bia } = pages);
}, 180_000);

afterAll(async () => {
  await pages?.stop();
}, 150_000);

it("joins with the join sound, and each page plays the other's microphone", async () => {
  await enter(ana, "ana");
  await enter(bia, "bia");
  expect(await named(ana, "connected")).toEqual([["connected", "sala"]]);
  // The join sound: two notes of E6 and B5.
  expect(await notes(ana)).toEqual(expect.arrayContaining([1318.51, 987.77]));
  await until("ana to play bia's tone", async () => (await level(ana)) > 0.01);
  await until("bia to play ana's tone", async () => (await level(bia)) > 0.01);
}, 150_000);

it("shows as speaking only the page whose microphone plays", async () => {
  await engine(bia, "setMuted", true);
  await until("both to see only ana speaking", async () => {
    const seen = await Promise.all([speaking(ana), speaking(bia)]);
    return same(seen, [["ana"], ["ana"]]);
  });
  await engine(ana, "setMuted", true);
  await engine(bia, "setMuted", false);
  await until("both to see only bia speaking", async () => {
    const seen = await Promise.all([speaking(ana), speaking(bia)]);
    return same(seen, [["bia"], ["bia"]]);
  });
  await engine(ana, "setMuted", false);
}, 150_000);

it("deafen silences everything the page plays and shows nobody speaking; undeafen brings it back", async () => {
  await until("ana to play bia", async () => (await level(ana)) > 0.01);
  await engine(ana, "setDeafened", true);
  await until("ana to go silent", async () => (await level(ana)) < 0.002);
  expect(await speaking(ana)).toEqual([]);
  const volumes = await ana.evaluate(() => {
    const room = (window as any).voiceTest.engine.room;
    return [...room.remoteParticipants.values()].flatMap((p: any) =>
      [...p.audioTrackPublications.values()].map((pub: any) =>
        pub.track?.getVolume(),
      ),
    );
  });
  expect(volumes).toEqual([0]);
  // Deafen also takes the microphone off.
  await until(
    "bia to stop playing ana",
    async () => (await level(bia)) < 0.002,
  );
  await engine(ana, "setDeafened", false);
  await until("ana to play bia again", async () => (await level(ana)) > 0.01);
  await until("bia to play ana again", async () => (await level(bia)) > 0.01);
}, 150_000);

it("a leave ends the call with the leave sound and one disconnected", async () => {
  await engine(ana, "leave");
  await until("bia to see ana leave", () =>
    bia.evaluate(
      () =>
        ![
          ...(window as any).voiceTest.engine.room.remoteParticipants.keys(),
        ].includes("ana"),
    ),
  );
  expect(await named(ana, "disconnected")).toEqual([["disconnected", null]]);
  expect(await notes(ana)).toEqual(expect.arrayContaining([659.25]));
  expect(
    await ana.evaluate(
      () => document.querySelectorAll("[data-dravo-audio]").length,
    ),
  ).toBe(0);
}, 150_000);

it("a second device of the same user makes the first leave with the takeover", async () => {
  const second = await pages.open();
  await enter(second, "bia");
  await until(
    "the first bia to be taken over",
    async () => (await named(bia, "disconnected")).length > 0,
  );
  expect(await named(bia, "disconnected")).toEqual([
    ["disconnected", "takeover"],
  ]);
  expect(await engine(bia, "currentRttMs")).toBeNull();
  expect(await named(second, "connected")).toEqual([["connected", "sala"]]);
  await engine(second, "leave");
}, 150_000);
