import { RtpHeader, RtpPacket } from "./werift.ts";
import { describe, expect, it } from "vitest";
import {
  keepOfferedSections,
  offeredSections,
  withoutMdnsCandidates,
} from "./media.ts";
import {
  audioLevelOf,
  forwardedPacket,
  isH264KeyFrame,
  isVp8KeyFrame,
} from "./rtp.ts";
import { bindingResponse } from "./stun.ts";

describe("key frames", () => {
  const vp8: [string, number[], boolean][] = [
    ["a plain key frame start", [0x10, 0x00], true],
    ["a delta frame", [0x10, 0x01], false],
    ["a key frame's later packet", [0x00, 0x00], false],
    ["a later partition", [0x11, 0x00], false],
    [
      "a key frame with a 15-bit picture id",
      [0x90, 0x80, 0x81, 0x23, 0x00],
      true,
    ],
    [
      "a key frame with picture id, TL0 index and key index",
      [0x90, 0xe0, 0x12, 0x05, 0x40, 0x00],
      true,
    ],
    ["a delta frame with a 7-bit picture id", [0x90, 0x80, 0x12, 0x01], false],
    ["a descriptor cut short", [0x90], false],
  ];
  it.each(vp8)("VP8: %s", (_name, bytes, key) =>
    expect(isVp8KeyFrame(Buffer.from(bytes))).toBe(key),
  );

  const h264: [string, number[], boolean][] = [
    ["an IDR slice", [0x65, 0x88], true],
    ["a sequence parameter set", [0x67, 0x42], true],
    ["a non-IDR slice", [0x41, 0x9a], false],
    [
      "STAP-A with SPS and PPS",
      [0x78, 0x00, 0x02, 0x67, 0x42, 0x00, 0x02, 0x68, 0xce],
      true,
    ],
    ["STAP-A of plain slices", [0x78, 0x00, 0x02, 0x41, 0x9a], false],
    ["FU-A start of an IDR", [0x7c, 0x85, 0x88], true],
    ["FU-A middle of an IDR", [0x7c, 0x05, 0x88], false],
  ];
  it.each(h264)("H.264: %s", (_name, bytes, key) =>
    expect(isH264KeyFrame(Buffer.from(bytes))).toBe(key),
  );
});

describe("forwarding", () => {
  it("drops the publisher's header extensions and shifts sequence and timestamp around their wrap", () => {
    const header = new RtpHeader({
      sequenceNumber: 65535,
      timestamp: 0xffffffff,
      ssrc: 7,
      payloadType: 96,
      marker: true,
    });
    header.extension = true;
    header.extensions = [{ id: 1, payload: Buffer.from([0x85]) }];
    expect(audioLevelOf(header, 1)).toBe(5);
    expect(audioLevelOf(header, 2)).toBeUndefined();
    const out = RtpPacket.deSerialize(
      forwardedPacket(new RtpPacket(header, Buffer.from([1, 2, 3])), 2, 10),
    );
    expect(out.header.extensions).toEqual([]);
    expect([
      out.header.sequenceNumber,
      out.header.timestamp,
      out.header.marker,
    ]).toEqual([1, 9, true]);
    expect([...out.payload]).toEqual([1, 2, 3]);
  });
});

describe("offers", () => {
  const offer = [
    "v=0",
    "m=audio 9 UDP/TLS/RTP/SAVPF 111",
    "a=mid:0",
    "a=sendonly",
    "a=msid:stream mic-track",
    "a=candidate:1 1 udp 2122260223 198.18.0.2 5000 typ host",
    "a=candidate:2 1 udp 2122260223 3f0e-abcd.local 5001 typ host",
    "m=video 0 UDP/TLS/RTP/SAVPF 96",
    "a=mid:1",
    "a=sendonly",
    "a=msid:stream old-camera",
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel",
    "a=mid:2",
    "",
  ].join("\r\n");

  it("finds which section sends which track, and which stopped", () => {
    expect(offeredSections(offer)).toEqual([
      { mid: "0", kind: "audio", trackId: "mic-track", sending: true },
      { mid: "1", kind: "video", trackId: "old-camera", sending: false },
    ]);
  });

  it("answers an idle section the offer kept with the discard port, and one it rejected with 0", () => {
    const answer = offer.replace("m=audio 9 ", "m=audio 0 ");
    const kept = keepOfferedSections(offer, answer);
    expect(kept).toContain("m=audio 9 UDP");
    expect(kept).toContain("m=video 0 UDP");
    expect(kept).toContain("m=application 9 UDP");
  });

  it("leaves out candidates that would need a multicast-DNS lookup", () => {
    const cleaned = withoutMdnsCandidates(offer);
    expect(cleaned).toContain("198.18.0.2 5000");
    expect(cleaned).not.toContain(".local");
  });
});

describe("STUN", () => {
  it("answers a binding request with the sender's address, and nothing else", () => {
    const request = Buffer.alloc(20);
    request.writeUInt16BE(0x0001, 0);
    request.writeUInt32BE(0x2112a442, 4);
    request.fill(0xab, 8, 20);
    const from = {
      address: "198.18.0.1",
      port: 40000,
      family: "IPv4",
      size: 20,
    } as const;
    const response = bindingResponse(request, from)!;
    expect(response.readUInt16BE(0)).toBe(0x0101);
    expect(response.subarray(8, 20)).toEqual(request.subarray(8, 20));
    expect(response.readUInt16BE(26) ^ 0x2112).toBe(40000);
    expect((response.readUInt32BE(28) ^ 0x2112a442) >>> 0).toBe(
      ((198 << 24) | (18 << 16) | 1) >>> 0,
    );
    const notBinding = Buffer.from(request);
    notBinding.writeUInt16BE(0x0111, 0);
    expect(bindingResponse(notBinding, from)).toBeUndefined();
    expect(bindingResponse(Buffer.alloc(4), from)).toBeUndefined();
  });
});
