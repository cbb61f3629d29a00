// A call between the desktop program on a host of its own and a browser page beside the servers, over one link that
// is slowed, made lossy, cut and healed, and a media server that restarts: the call holds up on a bad link, the
// panel shows no latency it cannot measure, the sound is on time once the call is back from an outage, a member who
// dropped out leaves the other's room and is back in both rooms when the link heals, and a restart of the media
// server resumes the call by itself.
import { afterAll, beforeAll, expect, it } from "vitest";
import { DesktopRoom, until } from "../lib/desktop-room.ts";

let room: DesktopRoom;

// The program's peer connections, to read what its jitter buffer holds.
const kPeerTap = `(() => {
  const Original = window.RTCPeerConnection;
  window.__peers = [];
  window.RTCPeerConnection = class extends Original {
    constructor(...args) {
      super(...args);
      window.__peers.push(this);
    }
  };
})()`;

/** What the program's jitter buffers held over the last half second for the audio it receives, in ms. */
async function deskJitterBufferMs(): Promise<number | null> {
  const read = `(async () => {
    let delay = 0, emitted = 0;
    for (const pc of window.__peers.filter((p) => p.connectionState !== "closed"))
      (await pc.getStats()).forEach((s) => {
        if (s.type === "inbound-rtp" && s.kind === "audio") {
          delay += s.jitterBufferDelay ?? 0;
          emitted += s.jitterBufferEmittedCount ?? 0;
        }
      });
    return [delay, emitted];
  })()`;
  const [d0, e0] = await room.desk.evaluate<[number, number]>(read);
  await new Promise((r) => setTimeout(r, 500));
  const [d1, e1] = await room.desk.evaluate<[number, number]>(read);
  return e1 > e0 ? Math.round(((d1 - d0) / (e1 - e0)) * 1000) : null;
}

const panelLine = () =>
  room.desk.evaluate<string | null>(`document.querySelector(".m2-voice-state")?.textContent ?? null`);
/** The number of people the program's room header counts. */
const countOnDesk = () =>
  room.desk.evaluate<number | null>(
    `(() => { const t = [...document.querySelectorAll("header *")].map((e) => e.textContent.trim()).find((t) => /^\\d+ pessoas?$/.test(t)); return t ? parseInt(t) : null; })()`,
  );
const inSala = async () =>
  (await room.stateOf("ana"))?.roomId === room.rooms.Sala &&
  (await room.stateOf("bia"))?.roomId === room.rooms.Sala;
const seconds = (since: number) => Math.round((Date.now() - since) / 100) / 10;

/** Both people in the room at the service and each hearing the other. */
async function callWhole(ms = 90_000): Promise<void> {
  await until("both in the room", inSala, ms);
  await until("the program to hear bia", async () => (await room.deskLevel()) > 0.01, ms);
  await until("bia to hear the program", async () => (await room.pageLevel(room.biaPage)) > 0.01, ms);
}

beforeAll(async () => {
  room = await DesktopRoom.start({}, { link: { wire: true }, pageSetup: kPeerTap });
  await room.joinSalaFromDesk();
  await room.joinSalaFromPage(room.biaPage);
  await callWhole();
}, 600_000);

afterAll(async () => {
  await room?.stop();
}, 150_000);

it("holds the call on a slow, lossy link and shows its real latency", async () => {
  room.link!.delay(50, 20);
  room.link!.loss(5);
  try {
    await until("a latency of the slow link", async () => {
      const ms = Number(/· (\d+) ms/.exec((await panelLine()) ?? "")?.[1] ?? 0);
      return ms >= 80;
    });
    await callWhole(30_000);
  } finally {
    room.link!.delay(0);
    room.link!.heal();
  }
}, 120_000);

it("shows no latency once a cut link no longer measures it, and a live one after", async () => {
  await until("a latency on the panel", async () => / ms$/.test((await panelLine()) ?? ""));
  const cut = Date.now();
  room.link!.partition();
  try {
    await until(
      "the latency gone from the panel",
      async () => !/ ms$/.test((await panelLine()) ?? ""),
      20_000,
    );
    console.log(`latency gone ${seconds(cut)} s into the cut`);
    expect(Date.now() - cut).toBeLessThan(10_000);
  } finally {
    room.link!.heal();
  }
  await until("a latency again", async () => / ms$/.test((await panelLine()) ?? ""), 60_000);
  await callWhole();
}, 150_000);

it("plays the other person on time once the call is back from an outage that made it reconnect", async () => {
  const before = await deskJitterBufferMs();
  // Well past the media signalling's 15 s time-out: the call comes back as a new connection.
  room.link!.partition();
  await new Promise((r) => setTimeout(r, 30_000));
  room.link!.heal();
  const healed = Date.now();
  await until("the program to hear bia again", async () => (await room.deskLevel()) > 0.01, 60_000);
  const heard = seconds(healed);
  await new Promise((r) => setTimeout(r, 1000));
  const after = await deskJitterBufferMs();
  console.log(
    `audio back ${heard} s after the heal; jitter buffer ${before} ms before, ${after} ms 1 s later`,
  );
  // Sound held back through the reconnection would play a second or more late, and sped up.
  expect(after).not.toBeNull();
  // The usual depth is a few tens of ms; one still high from an earlier outage is no measure of it.
  expect(after!).toBeLessThan(Math.min(Math.max(before ?? 0, 50), 100) + 150);
  await callWhole();
}, 180_000);

it("takes a dropped member out of the other's room, and puts both rooms right soon after the heal", async () => {
  const cut = Date.now();
  room.link!.partition();
  try {
    await until(
      "ana gone from the room at the service",
      async () => (await room.stateOf("ana")) === undefined,
      60_000,
    );
    const gone = seconds(cut);
    console.log(`ana gone from bia's room ${gone} s into the cut`);
    expect(gone).toBeLessThan(25);
    await until("bia's page to count one", () => room.biaPage.getByText(/^1 pessoa$/).isVisible());
    await new Promise((r) => setTimeout(r, Math.max(0, 30_000 - (Date.now() - cut))));
  } finally {
    room.link!.heal();
  }
  const healed = Date.now();
  await until("both in the room at the service", inSala, 30_000);
  await until("bia's page to count two", () => room.biaPage.getByText(/^2 pessoas$/).isVisible(), 30_000);
  await until("the program to count two", async () => (await countOnDesk()) === 2, 30_000);
  console.log(`both rooms right ${seconds(healed)} s after the heal`);
  expect(Date.now() - healed).toBeLessThan(20_000);
  await callWhole();
}, 240_000);

it("resumes the call by itself when the media server restarts", async () => {
  const restarted = Date.now();
  await room.stack.restartMedia();
  await until("the program's call back", async () => (await panelLine())?.startsWith("Em voz"), 90_000);
  await callWhole();
  console.log(`call whole again ${seconds(restarted)} s after the restart began`);
  expect(await room.desk.evaluate<boolean>(`!document.body.textContent.includes("Entrar na sala")`)).toBe(
    true,
  );
}, 240_000);
