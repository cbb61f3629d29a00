import {
  RTCPeerConnection,
  RTP_EXTENSION_URI,
  routerOf,
  rtpHeaderExtensionsParser,
  type RTCRtpReceiver,
  type RtpPacket,
  useAudioLevelIndication,
  useH264,
  useNACK,
  useOPUS,
  usePLI,
  useRepairedRtpStreamId,
  useSdesMid,
  useSdesRTPStreamId,
  useREMB,
  useVP8,
} from "./werift.ts";
import { advertiseBitrate } from "./feedback.ts";

/** Where the WebRTC side of the server listens: one IPv4 address for media, and the loopback STUN responder. */
export interface MediaSettings {
  iceAddress: string;
  stunPort: number;
}

export const kAudioLevelUri = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";

/**
 * A peer connection that gathers one host candidate on the media address and asks only our own STUN responder.
 * Transport-wide congestion feedback is not offered: werift reports arrival times of a busy event loop, per section
 * and with gaps, which senders read as loss and queueing and answer by dropping to their lowest bitrate. Senders get
 * a receiver estimate instead, and go by the losses of their receiver reports.
 */
export function newPeerConnection(settings: MediaSettings): RTCPeerConnection {
  const pc = new RTCPeerConnection({
    codecs: {
      audio: [
        useOPUS({
          payloadType: 111,
          parameters: "minptime=10;useinbandfec=1",
          rtcpFeedback: [],
        }),
      ],
      video: [
        useVP8({
          payloadType: 96,
          rtcpFeedback: [useNACK(), usePLI(), useREMB()],
        }),
        useH264({
          payloadType: 102,
          rtcpFeedback: [useNACK(), usePLI(), useREMB()],
        }),
      ],
    },
    headerExtensions: {
      audio: [useSdesMid(), useAudioLevelIndication()],
      video: [
        useSdesMid(),
        useSdesRTPStreamId(),
        useRepairedRtpStreamId(),
      ],
    },
    iceServers: [{ urls: `stun:127.0.0.1:${settings.stunPort}` }],
    iceInterfaceAddresses: { udp4: settings.iceAddress },
    iceUseIpv4: true,
    iceUseIpv6: false,
    iceUseLinkLocalAddress: false,
  });
  routeLayersBySection(pc);
  advertiseBitrate(pc);
  return pc;
}

/**
 * werift files simulcast layers by rid alone, one table for the whole connection: a camera and a screen, both with
 * layers "q", "h" and "f", then send each other's packets to whichever section registered last. Layers are filed
 * per section here, by the mid that comes with the rid, and the sender's SSRC is learnt from its first packet, so
 * later packets without the header extensions reach the same section.
 */
export function routeLayersBySection(pc: RTCPeerConnection): void {
  const router = routerOf(pc);
  const bySection = new Map<string, RTCRtpReceiver>();
  const register = router.registerRtpReceiverByRid.bind(router);
  router.registerRtpReceiverByRid = (transceiver, param, params) => {
    register(transceiver, param, params);
    bySection.set(`${transceiver.mid ?? ""} ${param.rid}`, transceiver.receiver);
  };
  const route = router.routeRtp;
  router.routeRtp = (packet: RtpPacket) => {
    const extensions = rtpHeaderExtensionsParser(packet.header.extensions, router.extIdUriMap);
    const rid = extensions[RTP_EXTENSION_URI.sdesRTPStreamID];
    const mid = extensions[RTP_EXTENSION_URI.sdesMid];
    if (typeof rid !== "string") return route(packet);
    const known = router.ssrcTable[packet.header.ssrc] as RTCRtpReceiver | undefined;
    const receiver =
      (typeof mid === "string" ? bySection.get(`${mid} ${rid}`) : undefined) ??
      (known && rid in known.trackByRID ? known : undefined) ??
      router.ridTable[rid];
    if (!receiver) return;
    router.ssrcTable[packet.header.ssrc] = receiver;
    receiver.latestRid = rid;
    if (typeof mid === "string") receiver.sdesMid = mid;
    receiver.handleRtpByRid(packet, rid, extensions);
  };
}

/** Candidates naming a multicast-DNS host would need a lookup on the network: they are left out. */
export function withoutMdnsCandidates(sdp: string): string {
  return sdp
    .split("\r\n")
    .filter(
      (line) =>
        !(line.startsWith("a=candidate:") && /\s[^\s]+\.local\s/.test(line)),
    )
    .join("\r\n");
}

/**
 * werift answers an inactive section with port 0, which rejects it; when the offer's first bundled section is one of
 * those (the native room client offers idle transceivers up front), the client refuses the whole answer. An inactive
 * section that the offer did not reject is therefore answered with the discard port: accepted, and idle.
 */
export function keepOfferedSections(offer: string, answer: string): string {
  const offeredPorts = [...offer.matchAll(/^m=\S+ (\d+) /gm)].map((m) => m[1]);
  let index = 0;
  return answer.replace(
    /^m=(\S+) (\d+) /gm,
    (line, kind: string, port: string) => {
      const offered = offeredPorts[index++];
      return port === "0" && offered !== undefined && offered !== "0"
        ? `m=${kind} 9 `
        : line;
    },
  );
}

export interface OfferedSection {
  mid: string;
  kind: string;
  trackId: string | undefined;
  sending: boolean;
}

/** The media sections of a publisher's offer: which local track each one sends, if any. */
export function offeredSections(sdp: string): OfferedSection[] {
  const sections: OfferedSection[] = [];
  for (const block of sdp.split(/\r?\nm=/).slice(1)) {
    const lines = block.split(/\r?\n/);
    const kind = lines[0]!.split(" ")[0]!;
    const mid = lines
      .find((line) => line.startsWith("a=mid:"))
      ?.slice(6)
      .trim();
    if (mid === undefined || (kind !== "audio" && kind !== "video")) continue;
    const msid = lines.find((line) => line.startsWith("a=msid:"));
    const trackId = msid?.slice(7).trim().split(" ")[1];
    const port = lines[0]!.split(" ")[1];
    const sending =
      port !== "0" &&
      lines.some((line) => line === "a=sendonly" || line === "a=sendrecv");
    sections.push({ mid, kind, trackId, sending });
  }
  return sections;
}

/** The mids of the sections that both an offer and its answer rejected (port 0): the browser lets those be reused. */
export function rejectedSections(offer: string, answer: string): Set<string> {
  const rejected = (sdp: string) =>
    new Set(
      sdp
        .split(/\r?\nm=/)
        .slice(1)
        .filter((block) => block.split(" ")[1] === "0")
        .map((block) => /^a=mid:(\S+)/m.exec(block)?.[1])
        .filter((mid): mid is string => mid !== undefined),
    );
  const answered = rejected(answer);
  return new Set([...rejected(offer)].filter((mid) => answered.has(mid)));
}

/**
 * werift rejects (port 0) every section it no longer sends on. When that leaves no section of the bundle alive, the
 * browser drops the connection's transport, and the next track's section would need ICE and DTLS anew, which werift
 * does not redo: the first section, which tags the bundle, is offered idle with the discard port instead.
 */
export function keepFirstSection(offer: string): string {
  const first = /^m=.*$/m.exec(offer);
  if (!first || !/^m=(audio|video) 0 /.test(first[0])) return offer;
  const at = first.index + first[0].indexOf(" ");
  return `${offer.slice(0, at)} 9${offer.slice(at + 2)}`;
}
