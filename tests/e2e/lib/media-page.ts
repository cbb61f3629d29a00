// A page with stock livekit-client and a few probes, for the media tests. It is served by request interception, so
// no server and no socket stand behind it.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { repoRoot } from "./paths.ts";
import { kPageLoadMs } from "./ports.ts";

export const kPageOrigin = "http://127.0.0.1:5173";

const livekitBundle = () =>
  readFileSync(join(repoRoot, "web/node_modules/livekit-client/dist/livekit-client.umd.js"), "utf8");

// Runs in the page: joins a room, publishes and records what the other side sees.
const kProbe = `
(() => {
  const LK = window.LivekitClient;
  const state = { disconnectReason: null, speakers: [], data: [], events: [] };
  let room;

  // Counts, per remote participant, the moments its sound was audible: a busy machine leaves gaps in any single
  // look, so the count grows with what arrived over time.
  const heard = new Map();
  let context;
  function watchTrack(track, participant) {
    const element = track.attach();
    element.muted = true;
    if (track.kind === "video") element.style.width = "320px";
    document.body.appendChild(element);
    if (track.kind !== "audio") return;
    // One audio context a page: chromium allows only a few, and a page past them hears nothing.
    context = context || new AudioContext();
    if (context.state === "suspended") context.resume();
    const analyser = context.createAnalyser();
    analyser.fftSize = 1024;
    context.createMediaStreamSource(new MediaStream([track.mediaStreamTrack])).connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    const identity = participant.identity;
    heard.set(identity, 0);
    setInterval(() => {
      analyser.getFloatTimeDomainData(samples);
      let sum = 0;
      for (const v of samples) sum += v * v;
      if (Math.sqrt(sum / samples.length) > 0.02) heard.set(identity, heard.get(identity) + 1);
    }, 50);
  }

  async function inbound(identity, kind) {
    const p = room.getParticipantByIdentity(identity);
    const pub = p && [...p.trackPublications.values()].find((t) => t.kind === kind);
    if (!pub || !pub.track || !pub.track.receiver) return {};
    const report = await pub.track.receiver.getStats();
    const found = {};
    report.forEach((s) => {
      if (s.type === "inbound-rtp") Object.assign(found, s);
      if (s.type === "codec") found.codec = s.mimeType;
    });
    return found;
  }

  window.media = {
    state,
    async connect(url, token, options = {}) {
      // A second connect (a retried test) leaves the first room, whose late events would read as this one's.
      if (room) await room.disconnect();
      // Nor may the first room's counts and events read as this one's.
      heard.clear();
      state.events.length = 0;
      state.data.length = 0;
      state.disconnectReason = null;
      const { autoSubscribe = true, ...roomOptions } = options;
      const current = new LK.Room({ adaptiveStream: false, dynacast: false, ...roomOptions });
      room = current;
      const note = (event) => room === current && state.events.push(event);
      current
        .on(LK.RoomEvent.TrackSubscribed, (track, publication, participant) => {
          note("subscribed " + participant.identity + " " + track.kind);
          watchTrack(track, participant);
        })
        .on(LK.RoomEvent.ParticipantConnected, (p) => note("joined " + p.identity))
        .on(LK.RoomEvent.ParticipantDisconnected, (p) => note("left " + p.identity))
        .on(LK.RoomEvent.TrackMuted, (pub, p) => note("muted " + p.identity + " " + pub.kind))
        .on(LK.RoomEvent.TrackUnmuted, (pub, p) => note("unmuted " + p.identity + " " + pub.kind))
        .on(LK.RoomEvent.TrackUnpublished, (pub, p) => note("unpublished " + p.identity + " " + pub.kind))
        .on(LK.RoomEvent.ActiveSpeakersChanged, (speakers) => room === current && (state.speakers = speakers.map((s) => s.identity)))
        .on(LK.RoomEvent.DataReceived, (payload, p) => room === current && state.data.push((p ? p.identity : "?") + ": " + new TextDecoder().decode(payload)))
        .on(LK.RoomEvent.Disconnected, (reason) => room === current && (state.disconnectReason = LK.DisconnectReason[reason] ?? String(reason)));
      try {
        await current.connect(url, token, { autoSubscribe });
        return "connected";
      } catch (error) {
        return "failed: " + (error && error.reason !== undefined ? "reason " + error.reason + " status " + error.status + " " : "") + error.message;
      }
    },
    room: () => room,
    async microphone(on) { await room.localParticipant.setMicrophoneEnabled(on); },
    async camera(on, options = {}) {
      await room.localParticipant.setCameraEnabled(on, { resolution: LK.VideoPresets.h360.resolution }, { simulcast: true, ...options });
    },
    async unpublishCamera() {
      const pub = room.localParticipant.getTrackPublication(LK.Track.Source.Camera);
      if (pub && pub.track) await room.localParticipant.unpublishTrack(pub.track);
    },
    async send(text) { await room.localParticipant.publishData(new TextEncoder().encode(text), { reliable: true }); },
    async leave() { await room.disconnect(); },
    remotes() {
      return [...room.remoteParticipants.values()].map((p) => ({
        identity: p.identity,
        tracks: [...p.trackPublications.values()].map((pub) => ({ kind: pub.kind, muted: pub.isMuted, subscribed: pub.isSubscribed })),
        speaking: p.isSpeaking,
      }));
    },
    /** How many times the sound from one remote participant was audible so far. */
    heard(identity) {
      return heard.get(identity) || 0;
    },
    /** The receiving statistics of one remote participant's track of a kind. */
    inbound,
    /** Frames decoded so far of one remote participant's video, their width and codec. */
    async video(identity) {
      const s = await inbound(identity, "video");
      return { frames: s.framesDecoded || 0, width: s.frameWidth || 0, codec: s.codec || "" };
    },
  };
})();
`;

/** A new page on the app's development origin with livekit-client loaded and `window.media` ready. */
export async function openRoomPage(browser: Browser): Promise<{ page: Page; context: BrowserContext }> {
  const context = await browser.newContext();
  // Six pages beside a second suite on two cores take well over the default half minute to load a page.
  context.setDefaultNavigationTimeout(kPageLoadMs);
  await context.grantPermissions(["microphone", "camera"], { origin: kPageOrigin });
  const bundle = livekitBundle();
  await context.route(`${kPageOrigin}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === "/livekit-client.js") return route.fulfill({ contentType: "text/javascript", body: bundle });
    if (path === "/probe.js") return route.fulfill({ contentType: "text/javascript", body: kProbe });
    return route.fulfill({
      contentType: "text/html",
      body: `<!doctype html><html><head><script src="/livekit-client.js"></script><script src="/probe.js"></script></head><body></body></html>`,
    });
  });
  const page = await context.newPage();
  await page.goto(`${kPageOrigin}/`);
  await page.waitForFunction(() => "media" in window);
  return { page, context };
}
