// A page with stock livekit-client and a few probes, for the media tests. It is served by request interception, so
// no server and no socket stand behind it.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { repoRoot } from "./paths.ts";

export const kPageOrigin = "http://127.0.0.1:5173";

const livekitBundle = () =>
  readFileSync(join(repoRoot, "web/node_modules/livekit-client/dist/livekit-client.umd.js"), "utf8");

// Runs in the page: joins a room, publishes and records what the other side sees.
const kProbe = `
(() => {
  const LK = window.LivekitClient;
  const state = { disconnectReason: null, speakers: [], data: [], events: [] };
  const analysers = new Map();
  let room;
  const note = (event) => state.events.push(event);

  function watchTrack(track, publication, participant) {
    if (track.kind === "audio") {
      const element = track.attach();
      element.muted = true;
      document.body.appendChild(element);
      const context = new AudioContext();
      const source = context.createMediaStreamSource(new MediaStream([track.mediaStreamTrack]));
      const analyser = context.createAnalyser();
      analyser.fftSize = 2048;
      source.connect(analyser);
      analysers.set(participant.identity, { analyser, context });
    } else {
      const element = track.attach();
      element.muted = true;
      element.style.width = "320px";
      document.body.appendChild(element);
    }
  }

  window.media = {
    state,
    async connect(url, token, options = {}) {
      room = new LK.Room({ adaptiveStream: false, dynacast: false, ...options });
      room
        .on(LK.RoomEvent.TrackSubscribed, (track, publication, participant) => {
          note("subscribed " + participant.identity + " " + track.kind);
          watchTrack(track, publication, participant);
        })
        .on(LK.RoomEvent.ParticipantConnected, (p) => note("joined " + p.identity))
        .on(LK.RoomEvent.ParticipantDisconnected, (p) => note("left " + p.identity))
        .on(LK.RoomEvent.TrackMuted, (pub, p) => note("muted " + p.identity + " " + pub.kind))
        .on(LK.RoomEvent.TrackUnmuted, (pub, p) => note("unmuted " + p.identity + " " + pub.kind))
        .on(LK.RoomEvent.TrackUnpublished, (pub, p) => note("unpublished " + p.identity + " " + pub.kind))
        .on(LK.RoomEvent.ActiveSpeakersChanged, (speakers) => (state.speakers = speakers.map((s) => s.identity)))
        .on(LK.RoomEvent.DataReceived, (payload, p) => state.data.push((p ? p.identity : "?") + ": " + new TextDecoder().decode(payload)))
        .on(LK.RoomEvent.Disconnected, (reason) => (state.disconnectReason = LK.DisconnectReason[reason] ?? String(reason)));
      try {
        await room.connect(url, token);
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
    /** Loudness (RMS, 0..1) of the sound arriving from one remote participant. */
    energy(identity) {
      const entry = analysers.get(identity);
      if (!entry) return 0;
      const samples = new Float32Array(entry.analyser.fftSize);
      entry.analyser.getFloatTimeDomainData(samples);
      let sum = 0;
      for (const s of samples) sum += s * s;
      return Math.sqrt(sum / samples.length);
    },
    /** Frames decoded so far of one remote participant's video, and their size. */
    async video(identity) {
      const p = room.getParticipantByIdentity(identity);
      const pub = p && [...p.trackPublications.values()].find((t) => t.kind === "video");
      if (!pub || !pub.track) return { frames: 0, width: 0 };
      const report = await pub.track.receiver.getStats();
      let frames = 0, width = 0, codec = "";
      report.forEach((s) => {
        if (s.type === "inbound-rtp") { frames = s.framesDecoded || 0; width = s.frameWidth || 0; }
        if (s.type === "codec") codec = s.mimeType;
      });
      return { frames, width, codec };
    },
  };
})();
`;

/** A new page on the app's development origin with livekit-client loaded and `window.media` ready. */
export async function openRoomPage(browser: Browser): Promise<{ page: Page; context: BrowserContext }> {
  const context = await browser.newContext();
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
