// What the server tells senders about the bitrate they may use, checked on the packets themselves: no socket is opened.
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  ReceiverEstimatedMaxBitrate,
  RtcpPacketConverter,
  RtcpPayloadSpecificFeedback,
} from "werift";
import {
  kAdvertisedBitrate,
  rembPacket,
  withoutTransportFeedback,
} from "./feedback.ts";
import { newPeerConnection } from "./media.ts";
import { offerSession, transportLines } from "./test-sdp.ts";
import { routerOf, RtpHeader, RtpPacket } from "./werift.ts";

const decoded = (packet: Buffer) => {
  const [rtcp] = RtcpPacketConverter.deSerialize(packet);
  expect(rtcp).toBeInstanceOf(RtcpPayloadSpecificFeedback);
  const remb = (rtcp as RtcpPayloadSpecificFeedback)
    .feedback as ReceiverEstimatedMaxBitrate;
  expect(remb).toBeInstanceOf(ReceiverEstimatedMaxBitrate);
  return remb;
};

describe("receiver estimate messages", () => {
  const cases: [string, number, number[]][] = [
    ["a small rate that fits the mantissa", 200_000, [0x11111111]],
    [
      "the advertised rate, which needs an exponent",
      kAdvertisedBitrate,
      [1, 2, 3],
    ],
    ["a rate just past the mantissa", (1 << 18) + 1, [0xffffffff]],
    ["no rate", 0, [7]],
  ];
  it.each(cases)("%s", (_name, bitrate, ssrcs) => {
    const packet = rembPacket(0xabcdef01, bitrate, ssrcs);
    expect(packet.length).toBe(20 + 4 * ssrcs.length);
    // Version 2, FMT 15, payload-specific feedback; the length in 32-bit words less one.
    expect([packet[0], packet[1], packet.readUInt16BE(2)]).toEqual([
      0x8f,
      206,
      packet.length / 4 - 1,
    ]);
    const remb = decoded(packet);
    expect(remb.senderSsrc).toBe(0xabcdef01);
    expect(remb.mediaSsrc).toBe(0);
    expect(remb.ssrcNum).toBe(ssrcs.length);
    expect(remb.ssrcFeedbacks).toEqual(ssrcs);
    // Rounded down, by less than one step of the mantissa.
    const told = Number(remb.bitrate);
    expect(told).toBeLessThanOrEqual(bitrate);
    expect(bitrate - told).toBeLessThan(Math.max(1, 2 ** remb.brExp));
    expect(remb.brMantissa).toBeLessThan(1 << 18);
  });
});

describe("a publisher connection", () => {
  afterEach(() => vi.useRealTimers());

  const offer = [
    ...offerSession("0", "1"),
    "m=audio 9 UDP/TLS/RTP/SAVPF 111",
    "c=IN IP4 0.0.0.0",
    ...transportLines,
    "a=mid:0",
    "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level",
    "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01",
    "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid",
    "a=sendonly",
    "a=msid:stream mic",
    "a=rtcp-mux",
    "a=rtpmap:111 opus/48000/2",
    "a=rtcp-fb:111 transport-cc",
    "a=ssrc:6001 cname:x",
    "m=video 9 UDP/TLS/RTP/SAVPF 96",
    "c=IN IP4 0.0.0.0",
    ...transportLines,
    "a=mid:1",
    "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01",
    "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid",
    "a=sendonly",
    "a=msid:stream camera",
    "a=rtcp-mux",
    "a=rtpmap:96 VP8/90000",
    "a=rtcp-fb:96 goog-remb",
    "a=rtcp-fb:96 transport-cc",
    "a=rtcp-fb:96 nack",
    "a=rtcp-fb:96 nack pli",
    "a=ssrc:5001 cname:x",
    "",
  ].join("\r\n");

  it("takes no transport-wide feedback, and keeps telling its senders the bitrate they may use", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    const pc = newPeerConnection({ iceAddress: "127.0.0.1", stunPort: 9 });
    try {
      await pc.setRemoteDescription({
        type: "offer",
        sdp: withoutTransportFeedback(offer),
      });
      const answer = (await pc.createAnswer()).sdp;
      expect(answer).not.toMatch(/transport-cc|transport-wide-cc/);
      expect(answer).toContain("a=rtcp-fb:96 goog-remb");
      expect(answer).toContain("a=rtcp-fb:96 nack pli");
      expect(
        pc
          .getTransceivers()
          .filter((transceiver) => transceiver.receiver.twccEnabled),
      ).toEqual([]);

      const sent: Buffer[] = [];
      for (const transceiver of pc.getTransceivers())
        transceiver.receiver.dtlsTransport.sendRtcp = async (
          packets: { serialize(): Buffer }[],
        ) => void sent.push(...packets.map((p) => p.serialize()));
      const route = (ssrc: number, payloadType: number) =>
        routerOf(pc).routeRtp(
          new RtpPacket(
            new RtpHeader({ ssrc, sequenceNumber: 1, payloadType }),
            Buffer.from([0x10, 0x00, 0x01]),
          ),
        );
      vi.advanceTimersByTime(1000);
      expect(sent).toEqual([]);

      route(5001, 96);
      vi.advanceTimersByTime(200);
      expect(sent.map((packet) => decoded(packet).ssrcFeedbacks)).toEqual([
        [5001],
      ]);
      expect(Number(decoded(sent[0]!).bitrate)).toBeGreaterThan(
        kAdvertisedBitrate * 0.99,
      );
      vi.advanceTimersByTime(600);
      expect(sent.length).toBe(1);
      vi.advanceTimersByTime(400);
      expect(sent.length).toBe(2);
      // A stream that starts is told at once.
      route(6001, 111);
      vi.advanceTimersByTime(200);
      expect(sent.length).toBe(3);
      expect(decoded(sent[2]!).ssrcFeedbacks.sort()).toEqual([5001, 6001]);
    } finally {
      await pc.close();
    }
    vi.advanceTimersByTime(5000);
    const told = vi.getTimerCount();
    expect(told).toBe(0);
  });
});
