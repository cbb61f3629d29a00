import { RtpHeader, RtpPacket } from "./werift.ts";

/** Whether a packet starts a VP8 key frame (RFC 7741 payload descriptor, then the frame tag). */
export function isVp8KeyFrame(payload: Buffer): boolean {
  if (payload.length < 1) return false;
  const first = payload[0]!;
  const start = (first & 0x10) !== 0 && (first & 0x07) === 0;
  if (!start) return false;
  let offset = 1;
  if (first & 0x80) {
    if (payload.length < 2) return false;
    const extension = payload[1]!;
    offset = 2;
    if (extension & 0x80) offset += payload.length > offset && payload[offset]! & 0x80 ? 2 : 1;
    if (extension & 0x40) offset += 1;
    if (extension & 0x30) offset += 1;
  }
  return payload.length > offset && (payload[offset]! & 0x01) === 0;
}

const isH264KeyUnit = (type: number) => type === 5 || type === 7;

/** Whether a packet carries an H.264 IDR slice or a sequence parameter set (single NAL, STAP-A or FU-A start). */
export function isH264KeyFrame(payload: Buffer): boolean {
  if (payload.length < 1) return false;
  const type = payload[0]! & 0x1f;
  if (type === 24) {
    let offset = 1;
    while (offset + 2 < payload.length) {
      const size = payload.readUInt16BE(offset);
      if (isH264KeyUnit(payload[offset + 2]! & 0x1f)) return true;
      offset += 2 + size;
    }
    return false;
  }
  if (type === 28)
    return payload.length > 1 && (payload[1]! & 0x80) !== 0 && isH264KeyUnit(payload[1]! & 0x1f);
  return isH264KeyUnit(type);
}

export function isKeyFrame(mimeType: string, payload: Buffer): boolean {
  const codec = mimeType.toLowerCase();
  if (codec === "video/vp8") return isVp8KeyFrame(payload);
  if (codec === "video/h264") return isH264KeyFrame(payload);
  return false;
}

/** The level of the audio-level header extension (RFC 6464): 0 is the loudest, 127 silence. */
export function audioLevelOf(header: RtpHeader, extensionId: number | undefined): number | undefined {
  if (extensionId === undefined) return undefined;
  const extension = header.extensions.find((candidate) => candidate.id === extensionId);
  if (!extension || extension.payload.length < 1) return undefined;
  return extension.payload[0]! & 0x7f;
}

/**
 * The packet as it leaves for a subscriber: the publisher's header extensions are dropped (their ids mean other
 * things on the subscriber's connection) and sequence number and timestamp are shifted by the given amounts.
 */
export function forwardedPacket(rtp: RtpPacket, seqDelta = 0, tsDelta = 0): Buffer {
  const header = new RtpHeader({
    marker: rtp.header.marker,
    payloadType: rtp.header.payloadType,
    sequenceNumber: (rtp.header.sequenceNumber + seqDelta) & 0xffff,
    timestamp: (rtp.header.timestamp + tsDelta) >>> 0,
    ssrc: rtp.header.ssrc,
  });
  return new RtpPacket(header, rtp.payload).serialize();
}
