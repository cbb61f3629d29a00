import { afterAll, beforeAll, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { openRoomPage } from "../lib/media-page.ts";
import { waitFor } from "../lib/ports.ts";

let stack: MediaStack;
let browser: Browser;

beforeAll(async () => {
  stack = await MediaStack.start();
  browser = await stack.browser();
}, 120_000);

afterAll(async () => {
  await stack?.stop();
});

const connect = async (page: Page, identity: string) =>
  page.evaluate(([url, token]) => (window as any).media.connect(url, token), [kMediaUrl, stack.token(identity)] as const);

it("lets two people hear each other", async () => {
  const a = (await openRoomPage(browser)).page;
  const b = (await openRoomPage(browser)).page;
  expect(await connect(a, "ana")).toBe("connected");
  expect(await connect(b, "bia")).toBe("connected");
  await a.evaluate(() => (window as any).media.microphone(true));
  await waitFor("bia hears ana", async () => ((await b.evaluate(() => (window as any).media.energy("ana"))) > 0.01 ? true : undefined), 30_000).catch(async (e) => {
    console.log(stack.mediaLog.join(""));
    console.log(await b.evaluate(() => JSON.stringify({ s: (window as any).media.state, r: (window as any).media.remotes() })));
    throw e;
  });
}, 120_000);
