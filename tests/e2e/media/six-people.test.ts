// Six people unmuted in one room: everyone receives the other five; then a stranger throws malformed frames at the
// server and the room goes on.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import WebSocket from "ws";
import { openRoomPage } from "../lib/media-page.ts";
import { kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { waitFor } from "../lib/ports.ts";

const people = ["ana", "bia", "caio", "duda", "enzo", "fabi"];
let stack: MediaStack;
const pages = new Map<string, Page>();

const run = <T>(page: Page, source: string, arg?: unknown): Promise<T> =>
  page.evaluate(([code, value]) => new Function("m", "arg", code)((window as any).media, value), [
    source,
    arg,
  ] as const) as Promise<T>;
const until = (what: string, probe: () => Promise<boolean>) =>
  waitFor(what, async () => ((await probe()) ? true : undefined), 60_000);

beforeAll(async () => {
  stack = await MediaStack.start();
  const browser = await stack.browser();
  await Promise.all(people.map(async (name) => pages.set(name, (await openRoomPage(browser)).page)));
}, 120_000);

afterAll(async () => {
  await stack?.stop();
});

/** Waits until every page has heard each of the other five again since the wait began. */
async function everyoneHearsEveryone(): Promise<void> {
  const energies = (listener: string, others: string[]) =>
    run<number[]>(pages.get(listener)!, "return arg.map((who) => m.heard(who));", others);
  await Promise.all(
    people.map(async (listener) => {
      const others = people.filter((p) => p !== listener);
      const before = await energies(listener, others);
      await until(`${listener} to hear the other five`, async () =>
        (await energies(listener, others)).every((count, i) => count > before[i]! + 5),
      ).catch(async (error) => {
        console.log(
          listener,
          "heard",
          others,
          before,
          await energies(listener, others),
          stack.mediaLog.join("").slice(-2000),
        );
        throw error;
      });
    }),
  );
}

it("lets six people unmuted hear each other", async () => {
  const results = await Promise.all(
    people.map((name) =>
      run<string>(pages.get(name)!, "return m.connect(arg.url, arg.token);", {
        url: kMediaUrl,
        token: stack.token(name),
      }),
    ),
  );
  expect(results).toEqual(people.map(() => "connected"));
  await Promise.all(people.map((name) => run(pages.get(name)!, "return m.microphone(true);")));
  await everyoneHearsEveryone();
}, 120_000);

const badFrames: [string, string | Buffer][] = [
  ["a text frame", "olá"],
  ["random bytes", Buffer.from([0x9e, 0x01, 0xff, 0x22, 0x07, 0x00, 0x13])],
  ["a truncated message", Buffer.from([0x0a, 0x40, 0x01])],
  ["an unknown request", Buffer.from([0xf8, 0x3f, 0x01])],
  ["an empty frame", Buffer.alloc(0)],
];

it("closes a stranger's socket for each malformed frame, and the room goes on", async () => {
  for (const [name, frame] of badFrames) {
    const socket = await stack.mediaSocket(`/rtc?access_token=${stack.token("intruso")}`);
    const closed = new Promise<number>((resolve) => socket.once("close", (code) => resolve(code)));
    socket.once("message", () => socket.send(frame));
    expect(await closed, name).toBe(1008);
  }
  // Bytes that are not even a WebSocket frame.
  const raw = await stack.mediaSocket(`/rtc?access_token=${stack.token("intruso")}`);
  await new Promise((resolve) => raw.once("message", resolve));
  (raw as unknown as { _socket: import("node:net").Socket })._socket.write(
    Buffer.from("\x00\xffnot a frame at all"),
  );
  await new Promise((resolve) => raw.once("close", resolve));
  expect(raw.readyState).toBe(WebSocket.CLOSED);

  await everyoneHearsEveryone();
  for (const name of people) {
    expect(
      await run<string[]>(pages.get(name)!, "return m.remotes().map((p) => p.identity).sort();"),
    ).toEqual(people.filter((p) => p !== name).sort());
  }
}, 120_000);
