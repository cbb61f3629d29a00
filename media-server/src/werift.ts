// werift, loaded as its CommonJS build so that its consent-freshness limits can be set here.
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import type * as Werift from "werift";

const require = createRequire(import.meta.url);
const werift = require("werift") as typeof Werift;

// RFC 7675 consent freshness: werift drops a peer 30 s after its last answered check, and waits half a second to a
// second for each answer. A test machine running several browsers misses that often though the peer is fine, so
// answers and peers get more time; a peer that really left is still noticed, and its signalling socket goes anyway.
const iceBase = require(join(dirname(require.resolve("werift")), "../../ice/src/iceBase.js")) as Record<
  string,
  number
>;
iceBase.CONSENT_TIMEOUT = 90;
iceBase.CONSENT_RESPONSE_TIMEOUT = 3000;
iceBase.CONSENT_RESPONSE_TIMEOUT_MIN = 3000;

export const {
  MediaStream,
  MediaStreamTrack,
  RTCPeerConnection,
  RTP_EXTENSION_URI,
  RtpHeader,
  RtpPacket,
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
  rtpHeaderExtensionsParser,
} = werift;
export type MediaStream = Werift.MediaStream;
export type RTCPeerConnection = Werift.RTCPeerConnection;
export type RtpHeader = Werift.RtpHeader;
export type RtpPacket = Werift.RtpPacket;
export type MediaStreamTrack = Werift.MediaStreamTrack;
export type { RTCDataChannel, RTCRtpReceiver, RTCRtpTransceiver } from "werift";

/** The packet router inside a werift peer connection, as far as the server reaches into it. */
export interface RtpRouter {
  ssrcTable: Record<number, unknown>;
  ridTable: Record<string, Werift.RTCRtpReceiver>;
  extIdUriMap: Record<number, string>;
  routeRtp: (packet: RtpPacket) => void;
  registerRtpReceiverByRid: (
    transceiver: Werift.RTCRtpTransceiver,
    param: { rid: string },
    params: unknown,
  ) => void;
}
export const routerOf = (pc: RTCPeerConnection) => (pc as unknown as { router: RtpRouter }).router;
