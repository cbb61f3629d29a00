// A ban reaches the media room itself: the local service has the media server put the banned member (and their
// screen's participant) out, and the tokens they fetched before the ban no longer join.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { openRoomPage } from "../lib/media-page.ts";
import { MediaStack } from "../lib/media-stack.ts";
import { waitFor } from "../lib/ports.ts";

let stack: MediaStack;
let browser: Browser;

const media = <T>(page: Page, call: string, arg?: unknown): Promise<T> =>
  page.evaluate(
    ([source, value]) => new Function("m", "arg", `return (${source})(m, arg)`)((window as any).media, value),
    [call, arg] as const,
  ) as Promise<T>;
const until = <T>(what: string, probe: () => Promise<T | undefined | false>) =>
  waitFor(what, async () => (await probe()) || undefined, 45_000) as Promise<T>;

const people = [
  { email: "ana@exemplo.com", password: "senha-da-ana", username: "ana", name: "Ana" },
  { email: "bia@exemplo.com", password: "senha-da-bia", username: "bia", name: "Bia" },
];

beforeAll(async () => {
  stack = await MediaStack.start({ service: true });
  browser = await stack.browser();
}, 120_000);

afterAll(async () => {
  await stack?.stop();
});

async function signIn(person: (typeof people)[number]): Promise<Record<string, string>> {
  const reply = await stack.serviceRequest("POST", "/api/auth/sign-in/email", {
    email: person.email,
    password: person.password,
  });
  expect(reply.status).toBe(200);
  return { authorization: `Bearer ${String(reply.headers!["set-auth-token"])}` };
}

async function call<T>(
  auth: Record<string, string>,
  method: string,
  path: string,
  body?: unknown,
): Promise<T> {
  const reply = await stack.serviceRequest(method, path, body, auth);
  expect(reply.status, `${method} ${path}: ${reply.text}`).toBeLessThan(300);
  return (reply.text === "" ? undefined : JSON.parse(reply.text)) as T;
}

type Token = { livekitUrl: string; token: string };

/** Ana's server with Bia in it, seeded afresh so that a retry starts from the same place, and Bia's tokens. */
async function seedTurma() {
  expect((await stack.serviceRequest("POST", "/test/reset")).status).toBe(200);
  const seeded = await stack.serviceRequest("POST", "/test/seed", {
    users: people,
    servers: [{ name: "Turma", owner: "ana", members: ["bia"] }],
  });
  expect(seeded.status).toBe(200);
  const ana = await signIn(people[0]!);
  const bia = await signIn(people[1]!);
  const { servers, user } = await call<{
    user: { id: string };
    servers: {
      id: string;
      inviteCode: string;
      voiceRooms: { id: string }[];
      members: { id: string; name: string }[];
    }[];
  }>(ana, "GET", "/bootstrap");
  const server = servers[0]!;
  const room = server.voiceRooms[0]!.id;
  const biaId = server.members.find((m) => m.id !== user.id)!.id;
  const biaToken = await call<Token>(bia, "POST", `/rooms/${room}/token`, {});
  const biaScreen = await call<Token>(bia, "POST", `/rooms/${room}/screen-token`, {});
  const moderate = (action: "ban" | "kick") => () =>
    call(ana, "POST", `/servers/${server.id}/moderation`, { targetId: biaId, action });
  return { ana, bia, server, room, biaId, biaToken, biaScreen, ban: moderate("ban"), kick: moderate("kick") };
}

/** What the media server answers a token with, as it would a join. */
const validate = async (t: Token) =>
  (await stack.mediaRequest("GET", `/rtc/validate?access_token=${encodeURIComponent(t.token)}`)).status;

it("puts a banned member out of the call, screen and all, and keeps their old tokens out", async () => {
  const { ana, bia, server, room, biaId, biaToken, biaScreen } = await seedTurma();
  const anaToken = await call<Token>(ana, "POST", `/rooms/${room}/token`, {});

  const pages = await Promise.all([openRoomPage(browser), openRoomPage(browser), openRoomPage(browser)]);
  const [anaPage, biaPage, screenPage] = pages.map((p) => p.page) as [Page, Page, Page];
  const connect = (page: Page, t: Token) =>
    media<string>(page, "(m, a) => m.connect(a.livekitUrl, a.token)", t);
  expect(await connect(anaPage, anaToken)).toBe("connected");
  expect(await connect(biaPage, biaToken)).toBe("connected");
  expect(await connect(screenPage, biaScreen)).toBe("connected");
  await media(biaPage, "(m) => m.microphone(true)");
  await until("ana to hear bia", () =>
    media<boolean>(anaPage, `(m) => m.heard(${JSON.stringify(biaId)}) > 5`),
  );

  await call(ana, "POST", `/servers/${server.id}/moderation`, { targetId: biaId, action: "ban" });
  for (const page of [biaPage, screenPage]) {
    expect(
      await until("bia to be put out", () => media<string | null>(page, "(m) => m.state.disconnectReason")),
    ).toBe("PARTICIPANT_REMOVED");
  }
  // Nothing of hers reaches ana any more: neither participant is in the room.
  await until("ana to see bia and her screen gone", () =>
    media<boolean>(anaPage, "(m) => m.remotes().length === 0"),
  );
  // A client that ignores all of that and comes back with the tokens it still holds is refused.
  expect(await connect(biaPage, biaToken)).toContain("status 401");
  expect(await connect(screenPage, biaScreen)).toContain("status 401");
  expect(
    (await stack.serviceRequest("POST", `/rooms/${room}/token`, {}, bia)).status,
    "no new token for a banned member",
  ).toBe(404);
});

it("keeps a banned member's old tokens out after the media server restarts", async () => {
  const { biaToken, biaScreen, ban } = await seedTurma();
  expect(await validate(biaToken)).toBe(200);
  await ban();
  expect(await validate(biaToken)).toBe(401);
  await stack.killMedia();
  await stack.reviveMedia();
  expect(await validate(biaToken)).toBe(401);
  expect(await validate(biaScreen)).toBe(401);
});

it("keeps a banned member's old tokens out when the media server was down at the ban", async () => {
  const { biaToken, biaScreen, biaId, room, ban } = await seedTurma();
  expect(await validate(biaScreen)).toBe(200);
  await stack.killMedia();
  await ban();
  const logged = stack.serviceLog.length;
  await stack.reviveMedia();
  // Her client comes back at once with the token it holds. Refused, or, when the service has not yet sent the
  // removal again, put out as soon as the media server says she joined: she keeps no call either way.
  const { page } = await openRoomPage(browser);
  const first = await media<string>(page, "(m, a) => m.connect(a.livekitUrl, a.token)", biaToken);
  if (!first.includes("status 401")) {
    expect(
      await until("bia to be put out", () => media<string | null>(page, "(m) => m.state.disconnectReason")),
    ).toBe("PARTICIPANT_REMOVED");
    // By her joining, not by the service's next try some seconds later.
    expect(stack.serviceLog.slice(logged).join("")).toContain(
      `${biaId} joined media room ${room}, where they may not be`,
    );
  }
  expect(await validate(biaToken)).toBe(401);
  expect(await validate(biaScreen)).toBe(401);
});

it("lets a kicked member who came back keep the call when the kick reaches the media server late", async () => {
  const { bia, server, room, biaId, biaToken, kick } = await seedTurma();
  await stack.killMedia();
  await kick();
  await call(bia, "POST", "/servers/join", { inviteCode: server.inviteCode });
  const again = await call<Token>(bia, "POST", `/rooms/${room}/token`, {});
  // With the service away too, she is back in the room before the media server hears of the kick.
  await stack.killService();
  await stack.reviveMedia();
  const { page } = await openRoomPage(browser);
  expect(await media<string>(page, "(m, a) => m.connect(a.livekitUrl, a.token)", again)).toBe("connected");
  const logged = stack.mediaLog.length;
  await stack.reviveService();
  const verdict = await until(
    "the media server to take the kick",
    async () =>
      stack.mediaLog
        .slice(logged)
        .join("")
        .match(new RegExp(`${biaId} (stays in|removed from) ${room}`))?.[1],
  );
  expect(verdict).toBe("stays in");
  expect(await media<string | null>(page, "(m) => m.state.disconnectReason")).toBeNull();
  expect(await validate(biaToken)).toBe(401);
  expect(await validate(again)).toBe(200);
});
