// Renegotiations of both connections as a browser sees them. On the subscriber connection the server's offers are
// answered by a werift peer that stands in for the client, and each offer is checked against what the browser holds
// from the last negotiation; on the publisher connection a werift peer offers as the client would. Candidates are
// never gathered and transports never connect: no socket is opened.
import { EventEmitter } from "node:events";
import {
  AddTrackRequest,
  SessionDescription,
  SimulcastCodec,
  SignalRequest,
  SignalResponse,
  TrackInfo,
  TrackSource,
  TrackType,
  UpdateSubscription,
} from "@livekit/protocol";
import type WebSocket from "ws";
import { afterEach, describe, expect, it } from "vitest";
import type { Grant } from "./auth.ts";
import { PublishedTrack } from "./forward.ts";
import { keepOfferedSections } from "./media.ts";
import { Participant } from "./participant.ts";
import type { Publishing } from "./publishing.ts";
import { Room } from "./room.ts";
import type { Subscribing } from "./subscribing.ts";
import { MediaStream, RTCPeerConnection, useH264, useVP8 } from "./werift.ts";

/** A werift peer connection that never gathers candidates nor connects. */
function offline<T extends RTCPeerConnection>(pc: T): T {
  const inner = pc as unknown as {
    gatherCandidates(): Promise<void>;
    connect(): Promise<void>;
  };
  inner.gatherCandidates = async () => {};
  inner.connect = async () => {};
  return pc;
}

interface Section {
  kind: string;
  mid: string;
  rejected: boolean;
  sending: boolean;
  msids: string[];
}

const sectionsOf = (sdp: string): Section[] =>
  sdp
    .split(/\r?\nm=/)
    .slice(1)
    .map((block) => {
      const lines = block.split(/\r?\n/);
      const [kind, port] = lines[0]!.split(" ");
      const direction = lines.find((line) =>
        /^a=(sendonly|sendrecv|recvonly|inactive)$/.test(line),
      );
      return {
        kind: kind!,
        mid: lines.find((line) => line.startsWith("a=mid:"))?.slice(6) ?? "",
        rejected: port === "0",
        sending:
          port !== "0" &&
          (direction === "a=sendonly" || direction === "a=sendrecv"),
        msids: lines
          .filter((line) => line.startsWith("a=msid:"))
          .map((line) => line.slice(7)),
      };
    });

/**
 * What a browser refuses in a later offer: fewer sections, a section whose mid or kind changed unless the browser
 * may recycle it (rejected before, and alive now), a mid twice, or one msid in two sections.
 */
function refusal(
  offer: string,
  lastOffer: string | undefined,
  lastAnswer: string | undefined,
): string | undefined {
  const now = sectionsOf(offer);
  const mids = now.map((section) => section.mid);
  if (new Set(mids).size !== mids.length)
    return `a mid twice: ${mids.join(",")}`;
  const msids = now.flatMap((section) => section.msids);
  if (new Set(msids).size !== msids.length)
    return `Duplicate a=msid lines: ${msids.join(", ")}`;
  if (lastOffer === undefined || lastAnswer === undefined) return undefined;
  const before = sectionsOf(lastOffer);
  const answered = sectionsOf(lastAnswer);
  if (now.length < before.length) return "fewer sections than before";
  for (const [i, old] of before.entries()) {
    const section = now[i]!;
    const recycled =
      !section.rejected && (old.rejected || answered[i]?.rejected === true);
    if (recycled) continue;
    if (section.mid !== old.mid || section.kind !== old.kind)
      return `The order of m-lines in subsequent offer doesn't match: ${before.map((s) => s.mid)} then ${mids}`;
  }
  return undefined;
}

/** The client's side of the signalling socket: answers the server's subscriber offers, or holds them when asked. */
class Client extends EventEmitter {
  readonly OPEN = 1;
  readonly CONNECTING = 0;
  readyState = 1;
  readonly browser = offline(new RTCPeerConnection({}));
  readonly offers: string[] = [];
  /** The server's answers to the client's publisher offers. */
  readonly answers: string[] = [];
  readonly refusals: string[] = [];
  holding = false;
  private held: SessionDescription[] = [];
  private answering: Promise<void> = Promise.resolve();
  private lastOffer: string | undefined;
  private lastAnswer: string | undefined;

  send(bytes: Uint8Array): void {
    const { message } = SignalResponse.fromBinary(bytes);
    if (message.case === "answer") this.answers.push(message.value.sdp);
    if (message.case !== "offer") return;
    this.offers.push(message.value.sdp);
    if (this.holding) this.held.push(message.value);
    else this.answer(message.value);
  }
  close(): void {
    this.readyState = 3;
  }
  terminate(): void {
    this.readyState = 3;
  }

  request(message: SignalRequest["message"]): void {
    this.emit(
      "message",
      Buffer.from(new SignalRequest({ message }).toBinary()),
      true,
    );
  }

  subscribe(sid: string, on: boolean): void {
    this.request({
      case: "subscription",
      value: new UpdateSubscription({ trackSids: [sid], subscribe: on }),
    });
  }

  release(): void {
    this.holding = false;
    for (const offer of this.held.splice(0)) this.answer(offer);
  }

  private answer(offer: SessionDescription): void {
    this.answering = this.answering.then(async () => {
      const refused = refusal(offer.sdp, this.lastOffer, this.lastAnswer);
      if (refused) {
        // A browser keeps what it had and answers nothing: the server's negotiation stays open.
        this.refusals.push(refused);
        return;
      }
      // werift would hand an idle section's transceiver to a new section, as a browser never does.
      for (const transceiver of this.browser.getTransceivers())
        transceiver.usedForSender = true;
      await this.browser.setRemoteDescription({
        type: "offer",
        sdp: offer.sdp,
      });
      await this.browser.setLocalDescription(await this.browser.createAnswer());
      // A browser answers an idle section idle; werift would reject it.
      const sdp = keepOfferedSections(
        offer.sdp,
        this.browser.localDescription!.sdp,
      );
      this.lastOffer = offer.sdp;
      this.lastAnswer = sdp;
      this.request({
        case: "answer",
        value: new SessionDescription({ type: "answer", sdp, id: offer.id }),
      });
    });
  }

  /** Lets every offer made so far be answered, until the server has nothing more to offer. */
  async settle(): Promise<void> {
    for (let quiet = 0; quiet < 3;) {
      const count = this.offers.length;
      await this.answering;
      await new Promise((resolve) => setTimeout(resolve, 5));
      quiet = this.offers.length === count && this.idle() ? quiet + 1 : 0;
    }
  }

  /** Whether the server has no offer out nor one about to be made. */
  idle: () => boolean = () => true;

  /** The sections of the last offer, as `kind mid` with `-` for a rejected one and the track a sending one carries. */
  lastSections(): string[] {
    return sectionsOf(this.offers.at(-1) ?? "").map(
      (s) =>
        `${s.kind} ${s.mid}${s.rejected ? " -" : ""}${s.sending ? ` ${s.msids[0]?.split(" ")[1]}` : ""}`,
    );
  }
}

const grant = (identity: string): Grant => ({
  identity,
  name: identity,
  metadata: "",
  room: "sala",
  canPublish: true,
  canSubscribe: true,
  canPublishData: true,
  canPublishSources: [],
  notBefore: 0,
});

const closers: (() => Promise<void>)[] = [];
afterEach(async () => {
  for (const close of closers.splice(0)) await close();
});

/** Bia subscribed to everything ana publishes, ana being a publisher whose tracks appear and go at will. */
function room() {
  const sala = new Room<Participant>("sala", () => {});
  const tracks = new Map<string, PublishedTrack>();
  const ana = {
    identity: "ana",
    sid: "PA_ana",
    tracks,
    info: () => ({}),
    send: () => {},
    unsubscribeFrom: () => {},
    subscribe: () => {},
    audioLevel: () => 0,
  } as unknown as Participant;
  sala.participants.set("ana", ana);
  const client = new Client();
  const bia = new Participant(
    client as unknown as WebSocket,
    grant("bia"),
    sala,
    true,
    {
      media: { iceAddress: "127.0.0.1", stunPort: 9 },
      pingIntervalS: 5,
      pingTimeoutS: 60,
      tokenRefreshS: 300,
      refreshToken: async () => "",
      nodeId: "ND_test",
      log: () => {},
    },
  );
  sala.participants.set("bia", bia);
  const { publishing, subscribing } = bia as unknown as {
    publishing: Publishing;
    subscribing: Subscribing;
  };
  const ensureSubscriber = subscribing.ensure.bind(subscribing);
  subscribing.ensure = () =>
    subscribing.peer ? ensureSubscriber() : offline(ensureSubscriber());
  const ensurePublisher = publishing.ensure.bind(publishing);
  publishing.ensure = () =>
    publishing.peer ? ensurePublisher() : offline(ensurePublisher());
  bia.start();
  bia.primaryConnected = true;
  client.idle = () => client.refusals.length > 0 || subscribing.settled;
  closers.push(async () => {
    bia.close(undefined, "test over");
    await subscribing.peer?.close();
    await publishing.peer?.close();
    await client.browser.close();
  });
  const publish = (sid: string, kind: "audio" | "video") => {
    const track = new PublishedTrack(
      new TrackInfo({
        sid,
        type: kind === "audio" ? TrackType.AUDIO : TrackType.VIDEO,
      }),
      sid,
    );
    track.mimeType = kind === "audio" ? "audio/opus" : "video/VP8";
    tracks.set(sid, track);
    bia.subscribe(track, ana);
    return track;
  };
  const unpublish = (sid: string) => {
    tracks.get(sid)?.close();
    tracks.delete(sid);
  };
  return { client, publish, unpublish, bia };
}

describe("the subscriber connection's later offers", () => {
  it("keeps every section in place and sends each track in one section only", async () => {
    const { client, publish, unpublish } = room();
    publish("TR_mic", "audio");
    publish("TR_cam", "video");
    await client.settle();
    expect(client.lastSections()).toEqual(["audio 0 TR_mic", "video 1 TR_cam"]);

    // A screen arrives with its sound; nobody watches it, so the client lets it go and takes it again.
    publish("TR_screen", "video");
    publish("TR_screen_audio", "audio");
    await client.settle();
    client.subscribe("TR_screen", false);
    client.subscribe("TR_screen_audio", false);
    await client.settle();
    client.subscribe("TR_screen", true);
    await client.settle();
    expect(client.lastSections()).toEqual([
      "audio 0 TR_mic",
      "video 1 TR_cam",
      "video 4 TR_screen",
      "audio 3 -",
    ]);

    unpublish("TR_cam");
    await client.settle();
    expect(client.refusals).toEqual([]);
    expect(client.lastSections()).toEqual([
      "audio 0 TR_mic",
      "video 1 -",
      "video 4 TR_screen",
      "audio 3 -",
    ]);
  });
});

describe("changes while an offer is out", () => {
  /** Holds the client's answer to an offer made for a new track, so that what follows waits for it. */
  const holdAnOffer = async (
    client: Client,
    publish: (sid: string, kind: "audio" | "video") => unknown,
  ) => {
    client.holding = true;
    const count = client.offers.length;
    publish("TR_other", "audio");
    while (client.offers.length === count)
      await new Promise((resolve) => setTimeout(resolve, 5));
  };

  it("gives a section let go by both sides to a track still wanted, not to one taken and let go meanwhile", async () => {
    const { client, publish } = room();
    publish("TR_mic", "audio");
    publish("TR_cam", "video");
    await client.settle();
    client.subscribe("TR_cam", false);
    await client.settle();
    await holdAnOffer(client, publish);
    publish("TR_screen", "video");
    client.subscribe("TR_screen", false);
    publish("TR_cam2", "video");
    client.release();
    await client.settle();
    expect(client.refusals).toEqual([]);
    expect(client.lastSections()).toEqual([
      "audio 0 TR_mic",
      "video 3 TR_cam2",
      "audio 2 TR_other",
    ]);
  });

  it("lets go of a track subscribed while an offer without its kind was out, and sends it again in one section", async () => {
    const { client, publish } = room();
    publish("TR_mic", "audio");
    await client.settle();
    await holdAnOffer(client, publish);
    publish("TR_screen", "video");
    client.release();
    await client.settle();
    expect(client.lastSections()).toEqual([
      "audio 0 TR_mic",
      "audio 1 TR_other",
      "video 2 TR_screen",
    ]);
    client.subscribe("TR_screen", false);
    await client.settle();
    expect(client.lastSections()).toEqual([
      "audio 0 TR_mic",
      "audio 1 TR_other",
      "video 2 -",
    ]);
    client.subscribe("TR_screen", true);
    await client.settle();
    expect(client.refusals).toEqual([]);
    expect(client.lastSections()).toEqual([
      "audio 0 TR_mic",
      "audio 1 TR_other",
      "video 3 TR_screen",
    ]);
  });
});

describe("a long run of tracks coming, going and taken again", () => {
  it("never makes an offer the browser refuses, and sends each wanted track in one section", async () => {
    const { client, publish, unpublish } = room();
    let seed = 7;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return Math.floor((seed / 2 ** 31) * n);
    };
    const wanted = new Set<string>();
    const published: string[] = [];
    for (let step = 0; step < 120; step++) {
      const sid = published[random(Math.max(published.length, 1))];
      switch (random(6)) {
        case 0:
        case 1: {
          const track = `TR_${step}`;
          publish(track, random(2) === 0 ? "audio" : "video");
          published.push(track);
          wanted.add(track);
          break;
        }
        case 2:
          if (!sid) break;
          unpublish(sid);
          published.splice(published.indexOf(sid), 1);
          wanted.delete(sid);
          break;
        case 3:
        case 4:
          if (!sid) break;
          client.subscribe(sid, !wanted.has(sid));
          if (wanted.has(sid)) wanted.delete(sid);
          else wanted.add(sid);
          break;
        default:
          if (client.holding) client.release();
          else if (random(2) === 0) client.holding = true;
          else await client.settle();
      }
    }
    client.release();
    await client.settle();
    expect(client.refusals).toEqual([]);
    const sent = client
      .lastSections()
      .map((section) => section.split(" ")[2])
      .filter((track) => track !== undefined && track !== "-");
    expect(sent.sort()).toEqual([...wanted].sort());
  });
});

describe("the publisher connection's later answers", () => {
  it("keep a section that carries a track on that track's codec, as the client offers VP8 first", async () => {
    const { client, bia } = room();
    const phone = offline(
      new RTCPeerConnection({
        codecs: {
          video: [useVP8({ payloadType: 96 }), useH264({ payloadType: 102 })],
        },
      }),
    );
    closers.push(() => phone.close());
    const sections = new Map<string, string>();
    const publish = async (cid: string, codec: string) => {
      client.request({
        case: "addTrack",
        value: new AddTrackRequest({
          cid,
          type: TrackType.VIDEO,
          source: TrackSource.SCREEN_SHARE,
          simulcastCodecs: [new SimulcastCodec({ codec, cid })],
        }),
      });
      const transceiver = phone.addTransceiver("video", {
        direction: "sendonly",
      });
      transceiver.sender.setStreams([new MediaStream({ id: "stream" })]);
      (transceiver.sender as { trackId: string }).trackId = cid;
      // A browser offers every codec it has in each offer, not only the one answered before.
      for (const each of phone.getTransceivers())
        each.codecs = phone.config.codecs.video!;
      await phone.setLocalDescription(await phone.createOffer());
      const count = client.answers.length;
      client.request({
        case: "offer",
        value: new SessionDescription({
          type: "offer",
          sdp: phone.localDescription!.sdp,
          id: count + 1,
        }),
      });
      while (client.answers.length === count)
        await new Promise((resolve) => setTimeout(resolve, 5));
      await phone.setRemoteDescription({
        type: "answer",
        sdp: client.answers.at(-1)!,
      });
      sections.set(cid, transceiver.mid!);
      const codecs = (mid: string) =>
        client.answers
          .at(-1)!
          .split(/\r?\nm=/)
          .find((block) => block.includes(`\r\na=mid:${mid}\r\n`))!
          .match(/^a=rtpmap:\d+ \S+/gm)!
          .map((line) => line.split(" ")[1]!.toUpperCase());
      return Object.fromEntries(
        [...sections].map(([track, mid]) => [track, codecs(mid)]),
      );
    };
    expect(await publish("screen", "h264")).toEqual({
      screen: ["H264/90000"],
    });
    expect(await publish("camera", "vp8")).toEqual({
      screen: ["H264/90000"],
      camera: ["VP8/90000"],
    });
    expect(bia.tracks.size).toBe(2);
  });
});
