// Packets from a publisher's connection to the tracks they belong to, fed straight into werift's packet router or a
// receiver's track: no socket is opened.
import { describe, expect, it } from "vitest";
import { TrackInfo, TrackType } from "@livekit/protocol";
import { PublishedTrack } from "./forward.ts";
import { newPeerConnection } from "./media.ts";
import { MediaStreamTrack, routerOf, RtpHeader, RtpPacket, type RTCRtpReceiver } from "./werift.ts";

const section = (mid: string, msid: string) =>
  [
    `m=video 9 UDP/TLS/RTP/SAVPF 96`,
    `c=IN IP4 0.0.0.0`,
    `a=rtcp:9 IN IP4 0.0.0.0`,
    `a=ice-ufrag:abcd`,
    `a=ice-pwd:abcdefghijklmnopqrstuvwx`,
    `a=fingerprint:sha-256 ${Array(32).fill("AB").join(":")}`,
    `a=setup:actpass`,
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
  "v=0",
  "o=- 1 2 IN IP4 127.0.0.1",
  "s=-",
  "t=0 0",
  "a=group:BUNDLE 0 1",
  "a=msid-semantic: WMS stream",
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
