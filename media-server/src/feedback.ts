import type { RTCPeerConnection } from "./werift.ts";
import { ignoreFailure } from "./failures.ts";

// What the server tells every sender it can take. A sender's own estimate, without transport-wide feedback, rises
// straight to this in its first seconds and is then held by the losses its receiver reports; the links in the tests
// are loopback and veth pairs, so the estimate is no limit in practice: the senders' own caps are.
export const kAdvertisedBitrate = 20_000_000;
// How often the estimate is repeated. A sender lets its receiver limit lapse without it, and a new stream needs it
// within the two seconds of its start-up.
const kRepeatMs = 1000;
const kLookMs = 200;

/**
 * A receiver estimated maximum bitrate message (RTCP payload-specific feedback, FMT 15, "REMB"): the bitrate as an
 * 18-bit mantissa and 6-bit exponent, rounded down, for the given media SSRCs.
 */
export function rembPacket(
  senderSsrc: number,
  bitrate: number,
  ssrcs: readonly number[],
): Buffer {
  let exponent = 0;
  let mantissa = Math.max(0, Math.floor(bitrate));
  while (mantissa >= 1 << 18) {
    mantissa = Math.floor(mantissa / 2);
    exponent += 1;
  }
  const count = Math.min(ssrcs.length, 255);
  const packet = Buffer.alloc(20 + 4 * count);
  packet[0] = 0x80 | 15;
  packet[1] = 206;
  packet.writeUInt16BE(packet.length / 4 - 1, 2);
  packet.writeUInt32BE(senderSsrc >>> 0, 4);
  packet.writeUInt32BE(0, 8);
  packet.write("REMB", 12, "ascii");
  packet[16] = count;
  packet[17] = (exponent << 2) | (mantissa >> 16);
  packet.writeUInt16BE(mantissa & 0xffff, 18);
  for (let i = 0; i < count; i++)
    packet.writeUInt32BE(ssrcs[i]! >>> 0, 20 + 4 * i);
  return packet;
}

/**
 * A publisher's offer without transport-wide congestion feedback: werift would take it from the offer's codecs and
 * send reports of its own, which say nothing true of arrival times.
 */
export function withoutTransportFeedback(sdp: string): string {
  return sdp
    .split("\r\n")
    .filter(
      (line) =>
        !/^a=rtcp-fb:\S+ transport-cc\s*$/.test(line) &&
        !/^a=extmap:\S+ \S*transport-wide-cc/.test(line),
    )
    .join("\r\n");
}

interface FeedbackReceiver {
  rtcpSsrc: number;
  remoteStreams: Record<string, unknown>;
  dtlsTransport?: {
    sendRtcp(packets: { serialize(): Buffer }[]): Promise<unknown>;
  };
}

/** The media SSRCs a connection has received so far, with the receiver that sends its feedback. */
function receivedStreams(pc: RTCPeerConnection): {
  ssrcs: number[];
  receiver: FeedbackReceiver | undefined;
} {
  const ssrcs: number[] = [];
  let receiver: FeedbackReceiver | undefined;
  for (const transceiver of pc.getTransceivers()) {
    const candidate = transceiver.receiver as unknown as FeedbackReceiver;
    const seen = Object.keys(candidate.remoteStreams ?? {});
    if (seen.length === 0) continue;
    receiver ??= candidate;
    for (const ssrc of seen) ssrcs.push(Number(ssrc));
  }
  return { ssrcs, receiver };
}

/**
 * Keeps telling the senders on a connection the bitrate they may use: at once when a stream starts, then every
 * second, until the connection closes.
 */
export function advertiseBitrate(
  pc: RTCPeerConnection,
  bitrate = kAdvertisedBitrate,
): void {
  let told = "";
  let toldAt = 0;
  const timer = setInterval(() => {
    if (pc.connectionState === "closed" || pc.connectionState === "failed") {
      clearInterval(timer);
      return;
    }
    const { ssrcs, receiver } = receivedStreams(pc);
    if (!receiver?.dtlsTransport || ssrcs.length === 0) return;
    const key = ssrcs.join(" ");
    const now = Date.now();
    if (key === told && now - toldAt < kRepeatMs) return;
    told = key;
    toldAt = now;
    const packet = rembPacket(receiver.rtcpSsrc, bitrate, ssrcs);
    receiver.dtlsTransport
      .sendRtcp([{ serialize: () => packet }])
      .catch(ignoreFailure("the next look sends the estimate again"));
  }, kLookMs);
  timer.unref();
}
