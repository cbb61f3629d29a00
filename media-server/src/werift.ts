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

// A media socket fills while the event loop is busy (a renegotiation, a burst of key frames): with the default
// buffer of a few hundred kilobytes the kernel drops what comes meanwhile, which senders count as loss and answer
// with a lower bitrate. The kernel caps the size at its net.core.rmem_max / wmem_max.
export const kSocketBufferBytes = 4 * 1024 * 1024;
interface UdpTransport {
  socket: import("node:dgram").Socket;
  init(): Promise<void>;
}
const udp = require(join(dirname(require.resolve("werift")), "../../common/src/transport.js")) as {
  UdpTransport: { prototype: UdpTransport };
};
const init = udp.UdpTransport.prototype.init;
udp.UdpTransport.prototype.init = async function (this: UdpTransport) {
  await init.call(this);
  try {
    this.socket.setRecvBufferSize(kSocketBufferBytes);
    this.socket.setSendBufferSize(kSocketBufferBytes);
  } catch {
    // Left at the system's size.
  }
};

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
  useREMB,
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
