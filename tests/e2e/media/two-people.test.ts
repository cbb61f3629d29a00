// Two people in a room of the local media server, with stock livekit-client in chromium inside a namespace of the
// test's own: sound, cameras with simulcast and in H.264, mute, speakers, data, leaving, a bad token and a taken-over
// identity.
import { readlinkSync } from "node:fs";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { openRoomPage } from "../lib/media-page.ts";
import { forgedToken, kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { waitFor } from "../lib/ports.ts";
import { descendants } from "../lib/processes.ts";

let stack: MediaStack;
let browser: Browser;
let ana: Page;
let bia: Page;

type Media = {
  connect(url: string, token: string, options?: Record<string, unknown>): Promise<string>;
  [name: string]: any;
};
const media = <T>(page: Page, call: (m: Media, arg: any) => T | Promise<T>, arg?: unknown): Promise<T> =>
  page.evaluate(
    ([source, value]) => new Function("m", "arg", `return (${source})(m, arg)`)((window as any).media, value),
    [call.toString(), arg] as const,
  ) as Promise<T>;
const until = <T>(what: string, probe: () => Promise<T | undefined | false>) =>
  waitFor(what, async () => (await probe()) || undefined, 45_000) as Promise<T>;
const connect = (page: Page, token: string) =>
  media(page, (m, a) => m.connect(a.url, a.token), { url: kMediaUrl, token });

beforeAll(async () => {
  stack = await MediaStack.start();
  browser = await stack.browser();
  ana = (await openRoomPage(browser)).page;
  bia = (await openRoomPage(browser)).page;
}, 120_000);

afterAll(async () => {
  await stack?.stop();
});

it("connects two people, and refuses a bad token with 401", async () => {
  expect(await connect(ana, stack.token("ana"))).toBe("connected");
  expect(await connect(bia, stack.token("bia"))).toBe("connected");
  await until("ana to see bia", () => media(ana, (m) => m.remotes().some((p: any) => p.identity === "bia")));

  const stranger = (await openRoomPage(browser)).page;
  const forged = forgedToken(stack.token("eva"));
  const failed = await connect(stranger, forged);
  expect(failed).toContain("status 401");
  const validate = await stack.mediaRequest("GET", `/rtc/validate?access_token=${forged}`);
  expect(validate).toMatchObject({ status: 401, text: "token signature is not valid" });
  await stranger.close();
});

it("carries ana's microphone to bia and shows her speaking", async () => {
  await media(ana, (m) => m.microphone(true));
  await until("bia to hear ana", () => media(bia, (m) => m.heard("ana") > 5));
  await until("bia to see ana speaking", () => media(bia, (m) => m.state.speakers.includes("ana")));
});

it("carries ana's camera with simulcast, one layer at a time, as bia asks", async () => {
  await media(ana, (m) => m.camera(true));
  const full = await until("bia to decode ana's camera", async () => {
    const video = await media(bia, (m) => m.video("ana"));
    return video.frames > 20 && video.width >= 480 && video;
  });
  expect(full.codec).toBe("video/VP8");
  await media(bia, (m) => {
    const LK = (window as any).LivekitClient;
    const p = m.room().getParticipantByIdentity("ana");
    [...p.trackPublications.values()]
      .find((t: any) => t.kind === "video")
      .setVideoQuality(LK.VideoQuality.LOW);
  });
  await until("bia to get the low layer", async () => {
    const video = await media(bia, (m) => m.video("ana"));
    return video.width > 0 && video.width <= 320 && video;
  });
});

it("carries bia's camera to ana in H.264", async () => {
  await media(bia, (m) => m.camera(true, { videoCodec: "h264", simulcast: false }));
  await until("ana to decode bia's camera", async () => {
    const video = await media(ana, (m) => m.video("bia"));
    return video.frames > 10 && video.codec.toLowerCase() === "video/h264";
  });
  await media(bia, (m) => m.unpublishCamera());
  await until("ana to see the camera go", () =>
    media(ana, (m) => m.state.events.includes("unpublished bia video")),
  );
});

it("shows ana's mute on bia and ends her speaking", async () => {
  await media(ana, (m) => m.microphone(false));
  await until("bia to see the mute", () =>
    media(bia, (m) =>
      m
        .remotes()
        .find((p: any) => p.identity === "ana")
        .tracks.some((t: any) => t.kind === "audio" && t.muted),
    ),
  );
  await until("ana to stop speaking on bia", () => media(bia, (m) => !m.state.speakers.includes("ana")));
});

it("relays data packets", async () => {
  await media(ana, (m) => m.send("olá, bia"));
  await until("bia to get ana's message", () => media(bia, (m) => m.state.data.includes("ana: olá, bia")));
});

it("gives a late subscriber ana's camera in a section of its own after an audio section it let go", async () => {
  const cid = (await openRoomPage(browser)).page;
  const joined = await media(cid, (m, a) => m.connect(a.url, a.token, { autoSubscribe: false }), {
    url: kMediaUrl,
    token: stack.token("cid"),
  });
  try {
    expect(joined).toBe("connected");
    await lateCameraAfterIdleAudio(cid);
  } finally {
    await cid.close();
  }
});

async function lateCameraAfterIdleAudio(cid: Page): Promise<void> {
  const subscribe = (kind: string, on: boolean) =>
    media(
      cid,
      (m, a) => {
        const p = m.room().getParticipantByIdentity("ana");
        const pub = p && [...p.trackPublications.values()].find((t: any) => t.kind === a.kind);
        pub?.setSubscribed(a.on);
        return !!pub;
      },
      { kind, on },
    );
  await until("cid to see ana's microphone and camera", async () => (await subscribe("audio", false)) && subscribe("video", false));
  // The audio section as the last finished negotiation left it: "sending", "idle", or "none" before any.
  const audioSection = () =>
    media(cid, (m) => {
      const pc = m.room().engine.pcManager?.subscriber?.pc as RTCPeerConnection | undefined;
      if (pc?.signalingState !== "stable") return "negotiating";
      const state = (sdp = "") => {
        const audio = sdp.split(/\r\nm=/).find((section) => section.startsWith("audio "));
        if (!audio) return "none";
        return audio.startsWith("audio 0 ") || audio.includes("\r\na=inactive") ? "idle" : "sending";
      };
      const offered = state(pc.remoteDescription?.sdp);
      return offered === state(pc.localDescription?.sdp) ? offered : "negotiating";
    });
  // Taken until the service has offered it, then let go: the next negotiation leaves the section idle on both
  // sides. (Let go before the offer, it would get no section at all.) The camera then needs a section of its own
  // kind, on a transport that is still there.
  await subscribe("audio", true);
  await until("the audio section offered", async () => (await audioSection()) === "sending");
  await subscribe("audio", false);
  await until("the audio section idle on both sides", async () => (await audioSection()) === "idle");
  await subscribe("video", true);
  await until("cid to decode ana's camera", async () => {
    const video = await media(cid, (m) => m.video("ana"));
    return video.frames > 10 && video;
  });
}

it("tells bia when ana leaves", async () => {
  const leaves = (m: Media) => m.state.events.filter((e: string) => e === "left ana").length;
  const before = await media(bia, leaves);
  await media(ana, (m) => m.leave());
  await until("bia to see ana leave", () =>
    media(bia, (m, a) => m.state.events.filter((e: string) => e === "left ana").length > a, before),
  );
  expect(await media(bia, (m) => m.remotes().length)).toBe(0);
});

it("makes the first connection of an identity leave when a second one joins with it", async () => {
  const second = (await openRoomPage(browser)).page;
  expect(await connect(second, stack.token("bia"))).toBe("connected");
  await until("the first bia to be taken over", () =>
    media(bia, (m) => m.state.disconnectReason === "DUPLICATE_IDENTITY"),
  );
  expect(await media(second, (m) => m.state.disconnectReason)).toBeNull();
});

it("keeps every socket inside the namespace, which has no route out", () => {
  // Only loopback and the pair, and routes only to the pair's own subnet: no default route, so the kernel refuses
  // any other address before a packet is made.
  const links = stack.ns.run("ip", ["-o", "link"]).stdout;
  expect([...links.matchAll(/^\d+: ([^:@]+)/gm)].map((m) => m[1]).sort()).toEqual(["lo", "mv0", "mv1"]);
  const routes = stack.ns.run("ip", ["route"]).stdout.trim().split("\n");
  expect(routes.every((route) => route.startsWith("198.18.0.0/24 "))).toBe(true);
  const outside = stack.ns.run("ip", ["route", "get", "192.0.2.1"]);
  expect(outside.status).not.toBe(0);
  expect(outside.stderr).toContain("Network is unreachable");

  // Every chromium and media server process of this test lives in that namespace.
  const inside = readlinkSync(stack.ns.netPath);
  const processes = descendants(process.pid).filter(({ command }) =>
    /chromium|media-server|src\/main\.ts/.test(command),
  );
  expect(processes.some(({ command }) => command.includes("chromium"))).toBe(true);
  expect(processes.some(({ command }) => command.includes("main.ts"))).toBe(true);
  for (const { pid, command } of processes) {
    let net: string;
    try {
      net = readlinkSync(`/proc/${pid}/ns/net`);
    } catch {
      continue;
    }
    expect(net, command.slice(0, 80)).toBe(inside);
  }

  // And the sockets there use loopback and the pair's addresses only.
  const sockets = stack.ns.run("ss", ["-tunaH"]).stdout.trim().split("\n");
  const addresses = sockets
    .flatMap((line) => line.trim().split(/\s+/).slice(4, 6))
    .map((a) => a.replace(/:[^:]*$/, ""));
  expect(addresses.length).toBeGreaterThan(0);
  const foreign = addresses.filter(
    (a) => !/^(127\.|198\.18\.0\.|0\.0\.0\.0$|\*$|\[::1?\]$|\[::ffff:127\.)/.test(a),
  );
  expect(foreign).toEqual([]);
});
