// @vitest-environment happy-dom
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
// Reconnect stress, run on demand by scripts/stress-reconnect (not part of the suites): Ana and Bia chat in one
// channel through two session stores over real sockets while Ana's connection is dropped at random moments, and
// both edit, delete and pin in between. At the end each side must hold exactly the service's history: every
// message once, nothing pending.
import { afterAll, beforeAll, expect, it, vi } from "vitest";
import { api } from "../api.ts";
import { API_BASE } from "../config.ts";
import { ignoreFailure } from "../failures.ts";
import { GatewayClient } from "../gateway-client.ts";
import type { Message, Server } from "../records.ts";
import { LocalService, waitUntil } from "../testing/local-service.ts";
import { byTime } from "./message-list.ts";
import type { SessionApi } from "./ports.ts";
import { makeSession } from "./session-fakes.ts";
import { SessionStore } from "./session-store.ts";

const DROPS = Number(process.env.MURVELA_STRESS_DROPS ?? 50);
const SEED = Number(process.env.MURVELA_STRESS_SEED ?? Date.now() % 1_000_000);

/** A small seeded generator, so a failing run can be played again with its seed. */
function seeded(seed: number) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = seeded(SEED);
const pick = <T>(list: readonly T[]): T | undefined => list[Math.floor(random() * list.length)];
const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

let service: LocalService;
/** The token of the side whose call is being made. */
let callingAs = "";
const ana = { email: "ana@exemplo.com.br", password: "senha-boa-123", username: "ana", name: "Ana" };
const bia = { email: "bia@exemplo.com.br", password: "senha-boa-456", username: "bia", name: "Bia" };

beforeAll(async () => {
  service = await LocalService.start();
  const pageFetch = globalThis.fetch;
  // The build points the API at the default port; each side's calls carry its own token.
  vi.stubGlobal("fetch", (url: string, init: RequestInit = {}) => {
    const headers = new Headers(init.headers);
    if (callingAs) headers.set("Authorization", `Bearer ${callingAs}`);
    return pageFetch(url.replace(API_BASE, service.base), { ...init, headers });
  });
}, 60_000);

afterAll(async () => {
  vi.unstubAllGlobals();
  await service?.stop();
});

/** The page's API under one user's token: the request is made as each call starts, before its first wait. */
function apiAs(token: string): SessionApi {
  return new Proxy(api, {
    get(target, name) {
      const call = target[name as keyof typeof api] as unknown;
      if (typeof call !== "function") return call;
      return (...args: unknown[]) => {
        callingAs = token;
        try {
          return (call as (...a: unknown[]) => unknown).apply(target, args);
        } finally {
          callingAs = "";
        }
      };
    },
  }) as SessionApi;
}

/** One user's session store over a real socket, signed in with the token. */
function sideOf(token: string) {
  return makeSession(apiAs(token), {
    gateway: new GatewayClient({ url: service.gatewayUrl, getToken: () => token }),
    newNonce: () => crypto.randomUUID(),
    now: Date.now,
  }).store;
}

type Held = Message & { pending?: boolean; failed?: string };
const tag = (m: Message) => m.content.split(" ")[0];
// Compared in the service's order: an echo takes its pending copy's place, so a message another wrote at the same
// moment may sit on the other side of it until the next page.
const picture = (list: readonly Held[]) =>
  [...list].sort(byTime).map((m) => [m.id, m.content, m.editedAt ?? null, m.pinnedAt ?? null]);

async function serviceHistory(token: string, channelId: string): Promise<Message[]> {
  const all: Message[] = [];
  let before: string | undefined;
  for (;;) {
    const page = await apiAs(token).getMessages(channelId, { limit: 100, before });
    all.unshift(...page.messages);
    if (!page.hasMore || page.messages.length === 0) return all;
    before = page.messages[0].id;
  }
}

/** What the chat view does: the first page on opening and on every reconnect, older pages to the beginning. */
async function readAll(store: SessionStore, channelId: string): Promise<void> {
  await store.ensureHistory(channelId);
  for (let i = 0; i < 100 && (await store.loadOlderMessages(channelId, 100)) !== "end"; i++);
}

it(`two users chat through ${DROPS} drops of one side and end with the service's history`, async () => {
  const seededUsers = await service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Turma", owner: "ana", members: ["bia"], textChannels: ["geral"] }],
  });
  const [turma] = (seededUsers.json as { servers: Server[] }).servers;
  const channelId = turma.textChannels[0].id;
  const signIn = async (who: typeof ana) =>
    (await service.call("POST", "/api/auth/sign-in/email", who)).token!;
  const [anaToken, biaToken] = [await signIn(ana), await signIn(bia)];
  // Only Ana's connection is dropped; a "focus" of the page skips her back-off and leaves Bia's open socket alone.
  const anaStore = sideOf(anaToken);
  const biaStore = sideOf(biaToken);
  const figures = { drops: 0, sent: 0, refusedOffline: 0, edits: 0, deletes: 0, pins: 0, lostRetried: 0 };
  const started = Date.now();
  let sends = 0;
  let anaStatus = "offline";
  const stopWatching = anaStore.subscribe(() => {
    const status = anaStore.getState().gatewayStatus;
    if (status === anaStatus) return;
    anaStatus = status;
    if (status === "connected") void anaStore.ensureHistory(channelId);
  });
  try {
    await anaStore.start();
    await biaStore.start();
    const anaId = anaStore.getState().user!.id;
    await waitUntil(
      "both connected",
      () => anaStatus === "connected" && biaStore.getState().gatewayStatus === "connected",
    );
    await biaStore.ensureHistory(channelId);

    const own = (store: SessionStore, userId: string) =>
      (store.getState().messages[channelId] ?? []).filter((m) => m.authorId === userId && !m.pending);
    const act = async (store: SessionStore, who: string, userId: string, round: number) => {
      for (let i = 0; i < 1 + Math.floor(random() * 2); i++) {
        if (store.sendMessage(channelId, `${who}#${round}.${++sends}`)) figures.sent++;
        else figures.refusedOffline++;
      }
      const roll = random();
      const target = pick(own(store, userId));
      if (!target) return;
      const done = ignoreFailure("a message deleted meanwhile refuses the change; the frames tell the rest");
      if (roll < 0.3) {
        figures.edits++;
        await store.editMessage(target.id, `${tag(target)} editada ${round}`).catch(done);
      } else if (roll < 0.5) {
        figures.deletes++;
        await store.deleteMessage(target.id).catch(done);
      } else if (roll < 0.7) {
        figures.pins++;
        await store.pinMessage(target.id, !target.pinnedAt).catch(done);
      }
    };

    for (let round = 0; round < DROPS; round++) {
      // The drop lands at a random moment among the round's sends, edits, deletions and pins.
      const drop = pause(random() * 40).then(async () => {
        await service.call("POST", "/test/drop", { userId: anaId });
        figures.drops++;
        // A send that races the close: the service may or may not have read it.
        if (anaStore.sendMessage(channelId, `ana#${round}.${++sends} no corte`)) figures.sent++;
        else figures.refusedOffline++;
        await waitUntil("ana sees the drop", () => anaStatus !== "connected", 15_000);
        // Most times the window is focused again at once; sometimes the back-off runs its course.
        if (random() < 0.8) window.dispatchEvent(new Event("focus"));
      });
      await Promise.all([
        act(anaStore, "ana", anaId, round),
        act(biaStore, "bia", biaStore.getState().user!.id, round),
        drop,
      ]);
      await pause(random() * 20);
      await act(biaStore, "bia", biaStore.getState().user!.id, round);
      await waitUntil("ana back", () => anaStatus === "connected", 30_000);
      // The user presses retry on what the drop lost.
      for (const m of anaStore.getState().messages[channelId] ?? []) {
        if (m.failed !== undefined && anaStore.retryMessage(channelId, m.id)) figures.lostRetried++;
      }
    }

    // Settle: nothing of Ana's may stay pending, and both sides read the channel to its beginning.
    await waitUntil(
      "ana's copies confirmed",
      () => {
        for (const m of anaStore.getState().messages[channelId] ?? [])
          if (m.failed !== undefined && anaStore.retryMessage(channelId, m.id)) figures.lostRetried++;
        return (anaStore.getState().messages[channelId] ?? []).every((m) => !m.pending);
      },
      30_000,
    );
    await waitUntil("bia's copies confirmed", () =>
      (biaStore.getState().messages[channelId] ?? []).every((m) => !m.pending),
    );
    await pause(300);
    const truth = await serviceHistory(biaToken, channelId);
    await readAll(anaStore, channelId);
    await readAll(biaStore, channelId);
    const anaHolds = anaStore.getState().messages[channelId];
    const biaHolds = biaStore.getState().messages[channelId];
    const doubled = (list: readonly Held[]) => list.length - new Set(list.map(tag)).size;
    console.log(
      `reconnect stress (seed ${SEED}): ${JSON.stringify({
        ...figures,
        history: truth.length,
        anaHolds: anaHolds.length,
        biaHolds: biaHolds.length,
        anaDoubled: doubled(anaHolds),
        biaDoubled: doubled(biaHolds),
        pendingLeft: [...anaHolds, ...biaHolds].filter((m) => m.pending).length,
        seconds: Math.round((Date.now() - started) / 100) / 10,
      })}`,
    );
    expect(picture(anaHolds)).toEqual(picture(truth));
    expect(picture(biaHolds)).toEqual(picture(truth));
  } finally {
    stopWatching();
    biaStore.logout().catch(ignoreFailure("the run's own end; the service stops next"));
    anaStore.logout().catch(ignoreFailure("the run's own end; the service stops next"));
  }
}, 900_000);
