// Packets from a publisher's connection to the tracks they belong to, fed straight into werift's packet router or a
// receiver's track: no socket is opened.
import { afterEach, describe, expect, it, vi } from "vitest";
import { TrackInfo, TrackType, VideoQuality } from "@livekit/protocol";
import { DownTrack, PublishedTrack } from "./forward.ts";
import { newPeerConnection } from "./media.ts";
import { offerSession, transportLines } from "./test-sdp.ts";
import {
  MediaStreamTrack,
  routerOf,
  RtpHeader,
  RtpPacket,
  type RTCRtpReceiver,
  type RTCRtpTransceiver,
} from "./werift.ts";

const section = (mid: string, msid: string) =>
  [
    `m=video 9 UDP/TLS/RTP/SAVPF 96`,
    `c=IN IP4 0.0.0.0`,
    `a=rtcp:9 IN IP4 0.0.0.0`,
    ...transportLines,
    `a=mid:${mid}`,
    `a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid`,
    `a=extmap:10 urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id`,
    `a=sendonly`,
    `a=msid:stream ${msid}`,
    `a=rtcp-mux`,
    `a=rtpmap:96 VP8/90000`,
    `a=rid:q send`,
    `a=rid:h send`,
    `a=simulcast:send q;h`,
  ].join("\r\n");

const offer = [
  ...offerSession("0", "1"),
  section("0", "camera"),
  section("1", "screen"),
  "",
].join("\r\n");

const extension = (id: number, text: string) => ({ id, payload: Buffer.from(text) });
const packet = (ssrc: number, sequenceNumber: number, mid?: string, rid?: string) =>
  new RtpPacket(
    new RtpHeader({
      ssrc,
      sequenceNumber,
      payloadType: 96,
      extension: mid !== undefined,
      extensionProfile: 0xbede,
      extensions: mid === undefined ? [] : [extension(4, mid), extension(10, rid!)],
    }),
    Buffer.from([0x10, 0x00, 0x01]),
  );

describe("simulcast routing", () => {
  it("gives each section's layers their own packets, with and without the header extensions", async () => {
    const pc = newPeerConnection({ iceAddress: "127.0.0.1", stunPort: 9 });
    try {
      await pc.setRemoteDescription({ type: "offer", sdp: offer });
      const received = new Map<string, number[]>();
      for (const transceiver of pc.getTransceivers())
        for (const track of transceiver.receiver.tracks as MediaStreamTrack[])
          track.onReceiveRtp.subscribe((rtp) => {
            const key = `${transceiver.mid} ${track.rid}`;
            received.set(key, [...(received.get(key) ?? []), rtp.header.ssrc]);
          });
      const route = (rtp: RtpPacket) => routerOf(pc).routeRtp(rtp);
      // The camera's layers first, then the screen's, which registered its rids last.
      route(packet(11, 1, "0", "q"));
      route(packet(12, 1, "0", "h"));
      route(packet(21, 1, "1", "q"));
      route(packet(22, 1, "1", "h"));
      // Once the sender stops adding mid and rid, its SSRC says where a packet goes.
      route(packet(11, 2));
      route(packet(22, 2));
      expect(Object.fromEntries(received)).toEqual({
        "0 q": [11, 11],
        "0 h": [12],
        "1 q": [21],
        "1 h": [22, 22],
      });
    } finally {
      await pc.close();
    }
  });
});

describe("a section's track taken over", () => {
  it("goes on reaching the track sent next on the same section", () => {
    const encoding = new MediaStreamTrack({ kind: "video", remote: true, rid: "q" });
    const receiver = {} as RTCRtpReceiver;
    const published = (sid: string) => new PublishedTrack(new TrackInfo({ sid, type: TrackType.VIDEO }), sid);
    const first = published("TR_first");
    first.attach(encoding, receiver);
    first.close();
    const next = published("TR_next");
    next.attach(encoding, receiver);
    encoding.onReceiveRtp.execute(packet(21, 1));
    expect(next.liveLayers()).toEqual(["q"]);
    expect(first.liveLayers()).toEqual([]);
  });
});

describe("switching a subscriber between layers", () => {
  afterEach(() => vi.useRealTimers());

  const kIdr = [0x65, 0x88];
  const kSlice = [0x41, 0x9a];
  /** A screen sent in layers q (SSRC 1) and h (SSRC 2), and one subscriber of it that wants the highest. */
  const screenInLayers = () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1_000_000);
    const track = new PublishedTrack(new TrackInfo({ sid: "TR_screen", type: TrackType.VIDEO }), "screen");
    track.mimeType = "video/H264";
    const keyFramesAsked: number[] = [];
    const receiver = {
      sendRtcpPLI: async (ssrc: number) => void keyFramesAsked.push(ssrc),
    } as unknown as RTCRtpReceiver;
    const layers = { q: 1, h: 2 } as const;
    const encodings = new Map<string, MediaStreamTrack>();
    for (const rid of Object.keys(layers)) {
      const encoding = new MediaStreamTrack({ kind: "video", remote: true, rid });
      encodings.set(rid, encoding);
      track.attach(encoding, receiver);
    }
    const sent: { seq: number; ts: number; from: string }[] = [];
    const transceiver = {
      sender: {
        sendRtp: async (rtp: RtpPacket | Buffer) => {
          const { header, payload } = Buffer.isBuffer(rtp) ? RtpPacket.deSerialize(rtp) : rtp;
          sent.push({ seq: header.sequenceNumber, ts: header.timestamp, from: payload.toString("hex") });
        },
        onPictureLossIndication: { subscribe: () => ({ unSubscribe: () => {} }) },
      },
    } as unknown as RTCRtpTransceiver;
    const down = new DownTrack(track, transceiver, () => {});
    down.quality = VideoQuality.HIGH;
    // Each layer numbers its packets and stamps its pictures on its own: h from 5000, q from 100.
    const next = { q: { seq: 100, ts: 10_000 }, h: { seq: 5000, ts: 900_000 } };
    const send = (rid: keyof typeof layers, nal: number[], newPicture = true) => {
      const at = next[rid];
      if (newPicture) at.ts += 3000;
      const header = new RtpHeader({
        ssrc: layers[rid],
        sequenceNumber: at.seq++,
        timestamp: at.ts,
        payloadType: 102,
      });
      encodings
        .get(rid)!
        .onReceiveRtp.execute(
          new RtpPacket(header, Buffer.from(nal.length > 0 ? [...nal, layers[rid]] : [])),
        );
    };
    const later = (ms: number) => vi.setSystemTime(Date.now() + ms);
    return { down, sent, keyFramesAsked, send, later };
  };

  it("leaves a layer the sender only pads, and takes the one it encodes", () => {
    const { sent, keyFramesAsked, send } = screenInLayers();
    send("h", [], false); // bandwidth too low for h: the sender keeps it alive with padding only
    send("q", kIdr);
    send("q", kSlice);
    send("h", [], false);
    send("q", kSlice);
    expect(keyFramesAsked).not.toContain(2);
    expect(sent.map((packet) => packet.seq)).toEqual([100, 101, 102]);
  });

  it("moves up once the higher layer starts, at its key frame, numbering on without a gap", () => {
    const { sent, keyFramesAsked, send, later } = screenInLayers();
    send("q", kIdr);
    send("q", kSlice);
    // The sender's estimate grows and h starts, after the subscriber was placed on q.
    later(600);
    send("h", kSlice);
    send("q", kSlice);
    expect(keyFramesAsked).toContain(2);
    send("h", kSlice); // h's pictures before its key frame cannot be decoded: q goes on meanwhile
    send("q", kSlice);
    send("h", kIdr);
    send("q", kSlice);
    send("h", kSlice);
    expect(sent.map((packet) => `${packet.from.slice(-2)} ${packet.seq}`)).toEqual([
      "01 100",
      "01 101",
      "01 102",
      "01 103",
      "02 104",
      "02 105",
    ]);
    const [beforeSwitch, atSwitch] = [sent[3]!.ts, sent[4]!.ts];
    expect(atSwitch - beforeSwitch).toBe(3000);
  });

  it("moves up at the key frame a higher layer starts again with, without waiting for its next look", () => {
    const { sent, send, later } = screenInLayers();
    send("h", kIdr);
    send("q", kSlice);
    // h pauses (the estimate fell) and the subscriber goes down to q.
    later(2000);
    send("q", kSlice);
    send("q", kIdr);
    // h starts again with a key frame, a moment after the layer was last chosen.
    later(100);
    send("h", kIdr);
    send("h", kSlice);
    send("q", kSlice);
    expect(sent.map((packet) => packet.from.slice(-2))).toEqual(["02", "01", "02", "02"]);
  });

  it("moves down when the layer it sends stops, asking the lower one for a key frame", () => {
    const { sent, keyFramesAsked, send, later } = screenInLayers();
    send("h", kIdr);
    send("h", kSlice);
    send("q", kSlice);
    // h stops (the estimate fell); q goes on.
    later(2000);
    keyFramesAsked.length = 0;
    send("q", kSlice);
    expect(keyFramesAsked).toEqual([1]);
    send("q", kIdr);
    send("q", kSlice);
    expect(sent.map((packet) => `${packet.from.slice(-2)} ${packet.seq}`)).toEqual([
      "02 5000",
      "02 5001",
      "01 5002",
      "01 5003",
    ]);
  });
});
