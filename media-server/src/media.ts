import {
  RTCPeerConnection,
  useAudioLevelIndication,
  useH264,
  useNACK,
  useOPUS,
  usePLI,
  useRepairedRtpStreamId,
  useSdesMid,
  useSdesRTPStreamId,
  useTransportWideCC,
  useTWCC,
  useVP8,
} from "./werift.ts";

/** Where the WebRTC side of the server listens: one IPv4 address for media, and the loopback STUN responder. */
export interface MediaSettings {
  iceAddress: string;
  stunPort: number;
}

export const kAudioLevelUri = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";

/** A peer connection that gathers one host candidate on the media address and asks only our own STUN responder. */
export function newPeerConnection(settings: MediaSettings): RTCPeerConnection {
  return new RTCPeerConnection({
    codecs: {
      audio: [
        useOPUS({
          payloadType: 111,
          parameters: "minptime=10;useinbandfec=1",
          rtcpFeedback: [useTWCC()],
        }),
      ],
      video: [
        useVP8({
          payloadType: 96,
          rtcpFeedback: [useNACK(), usePLI(), useTWCC()],
        }),
        useH264({
          payloadType: 102,
          rtcpFeedback: [useNACK(), usePLI(), useTWCC()],
        }),
      ],
    },
    headerExtensions: {
      audio: [useSdesMid(), useAudioLevelIndication(), useTransportWideCC()],
      video: [
        useSdesMid(),
        useSdesRTPStreamId(),
        useRepairedRtpStreamId(),
        useTransportWideCC(),
      ],
    },
    iceServers: [{ urls: `stun:127.0.0.1:${settings.stunPort}` }],
    iceInterfaceAddresses: { udp4: settings.iceAddress },
    iceUseIpv4: true,
    iceUseIpv6: false,
    iceUseLinkLocalAddress: false,
  });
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
