// A call outlives the room token it joined with, in the browser's media library and in the share's native room client:
// the media server checks a token only at a join, and sends connected clients fresh ones, with which they rejoin after
// their connection dropped.
import type { ChildProcess } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { openRoomPage } from "../lib/media-page.ts";
import { signRoomToken } from "../../../service/src/voice/room-tokens.ts";
import { kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { buildDir } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";

let stack: MediaStack;
let publisher: ChildProcess | undefined;

beforeAll(async () => {
  // A fresh token every second, each valid for two.
  stack = await MediaStack.start({ env: { MURVELA_MEDIA_TOKEN_REFRESH: "1" } });
}, 120_000);

afterAll(async () => {
  publisher?.kill("SIGKILL");
  await stack?.stop();
});

const kLifeS = 600;

/** A token of the service's kind with four seconds left, and the time it is refused from on. */
function shortToken(identity: string, screen: boolean): { token: string; refusedFrom: number } {
  const startedAt = Date.now() - (kLifeS - 4) * 1000;
  const { token } = signRoomToken(stack.keys, { roomId: "sala", identity, name: "ana", screen }, startedAt);
  // Past its end and the ten seconds of clock skew that tokens are allowed.
  return { token, refusedFrom: Math.floor(startedAt / 1000) * 1000 + kLifeS * 1000 + 11_000 };
}

const expired = (refusedFrom: number) =>
  waitFor("the joining token to expire", async () => Date.now() > refusedFrom || undefined, 40_000);

const cutSignal = async (identity: string) =>
  expect((await stack.mediaRequest("POST", "/test/cut-signal", { room: "sala", identity })).status).toBe(200);

const joins = (identity: string) =>
  stack.mediaLog
    .join("")
    .split("\n")
    .filter((line) => line.includes(`${identity} joined sala`)).length;

it("keeps sharing past its token's end, and rejoins with a fresh token after a lost connection", async () => {
  const identity = `ana${Date.now()}#screen`;
  const { token, refusedFrom } = shortToken(identity, true);
  const lines: string[] = [];
  publisher = stack.ns.spawn(join(buildDir, "murvela_room_publisher"), [], {
    env: { ...process.env, MURVELA_ROOM_URL: kMediaUrl, MURVELA_ROOM_TOKEN: token },
    stdio: ["pipe", "pipe", "pipe"],
  });
  for (const stream of [publisher.stdout!, publisher.stderr!])
    stream.on("data", (chunk: Buffer) => lines.push(...chunk.toString().split("\n")));
  await waitFor("the share to publish", async () => lines.includes("published video") || undefined, 90_000);

  await expired(refusedFrom);
  expect(joins(identity)).toBe(1);
  expect(stack.mediaLog.join("")).not.toContain(`${identity} left`);

  await cutSignal(identity);
  await waitFor("the share to come back", async () => joins(identity) === 2 || undefined, 90_000).catch(
    (error) => {
      throw new Error(
        `${(error as Error).message}\n${lines.join("\n")}\n${stack.mediaLog.join("").slice(-2000)}`,
      );
    },
  );
  expect(lines.some((l) => l.startsWith("disconnected"))).toBe(false);
  publisher.stdin!.end();
}, 240_000);

it("keeps a browser's call past its token's end, and rejoins with a fresh token after a lost connection", async () => {
  const identity = `bia${Date.now()}`;
  const { token, refusedFrom } = shortToken(identity, false);
  const { page } = await openRoomPage(await stack.browser());
  const probe = <T>(source: string, arg?: unknown) =>
    page.evaluate(
      ([code, value]) => new Function("m", "arg", `return (${code})(m, arg)`)((window as any).media, value),
      [source, arg] as const,
    ) as Promise<T>;
  expect(await probe("(m, a) => m.connect(a.url, a.token)", { url: kMediaUrl, token })).toBe("connected");
  await expired(refusedFrom);
  await cutSignal(identity);
  await waitFor("the call to come back", async () => joins(identity) === 2 || undefined, 90_000);
  await waitFor(
    "the room to be connected again",
    async () => (await probe<string>("(m) => m.room().state")) === "connected" || undefined,
  );
  expect(await probe("(m) => m.state.disconnectReason")).toBeNull();
}, 240_000);
