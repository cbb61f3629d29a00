// The media server goes away under a call, in the whole app in chromium against the local service and media server
// inside a network namespace of the test's own: the panel says the call is reconnecting instead of showing its last
// latency, and when the media library gives up the call ends as a leave does, with its sound.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { type MediaApp, startMediaApp } from "../lib/media-app.ts";
import * as accounts from "../lib/people.ts";
import { waitFor } from "../lib/ports.ts";
import { kQuietStart } from "../lib/web-stack.ts";

let app: MediaApp;
let ana: Page;

// The library tries for some 45 s before it gives up; a starved machine stretches that.
const until = <T>(what: string, probe: () => Promise<T | undefined | false | null>) =>
  waitFor(what, async () => (await probe()) || undefined, 150_000) as Promise<T>;

const stateLine = () => ana.evaluate(() => document.querySelector(".m2-voice-state")?.textContent ?? null);
const leaveNotes = () =>
  ana.evaluate(
    () =>
      (window as any).audioOut.started.filter((n: any) => Math.round(n.freq * 100) / 100 === 659.25)
        .length as number,
  );
const anaState = async () => (await app.voiceStates()).find((v) => v.userId === app.ids.ana);

beforeAll(async () => {
  app = await startMediaApp("media-outage", {
    users: [accounts.ana],
    servers: [{ name: "Gatos", owner: "ana", textChannels: ["geral"] }],
  });
  ana = await app.signIn(accounts.ana, kQuietStart);
  ana.setDefaultTimeout(90_000);
}, 480_000);

afterAll(async () => {
  await app?.stop();
}, 150_000);

it("shows the call reconnecting while the media server is gone, then ends it as a leave", async () => {
  // A retry finds the server this test ended.
  await app.stack.reviveMedia();
  await ana.keyboard.press("Control+k");
  await ana.getByPlaceholder("Pra onde vamos?").fill("Sala");
  await ana.keyboard.press("Enter");
  await until("ana in the room", async () => (await anaState())?.roomId);
  await until("the panel to show the call", async () => (await stateLine())?.startsWith("Em voz"));
  const leavesBefore = await leaveNotes();

  await app.stack.killMedia();
  await until("the panel to say it is reconnecting", async () => (await stateLine()) === "Reconectando…");
  // The service still answers: the line under the name says nothing of it.
  expect(await ana.locator(".m2-user-strip").textContent()).not.toContain("Reconectando…");

  await until("the call to end", async () => (await stateLine()) === null);
  await until("the service to hear ana left", async () => (await anaState()) === undefined);
  expect(await leaveNotes()).toBeGreaterThan(leavesBefore);
  await ana.getByRole("button", { name: "Entrar na sala" }).waitFor();
}, 300_000);

it("says under the room's button why a join failed while the media server is gone", async () => {
  await app.stack.killMedia();
  await ana.keyboard.press("Control+k");
  await ana.getByPlaceholder("Pra onde vamos?").fill("Sala");
  await ana.keyboard.press("Enter");
  const failed = ana.getByText("Não deu para entrar na sala. Tente de novo.");
  await failed.waitFor();
  // The button is there to try again, and a second try is told the same way.
  const enter = ana.getByRole("button", { name: "Entrar na sala" });
  expect(await enter.isEnabled()).toBe(true);
  await enter.click();
  await failed.waitFor();
  expect(await anaState()).toBeUndefined();
}, 300_000);
