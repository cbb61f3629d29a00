// ICE candidates over the signalling connection: the server's own, sent as they come, and the client's, checked.
import { SignalTarget, TrickleRequest } from "@livekit/protocol";
import type { RTCPeerConnection } from "./werift.ts";
import type { SignalMessage } from "./participant-link.ts";

export interface CandidateInit {
  candidate: string;
  sdpMid?: string;
  sdpMLineIndex?: number;
}

export function watchCandidates(
  pc: RTCPeerConnection,
  target: SignalTarget,
  send: (message: SignalMessage) => void,
): void {
  pc.onIceCandidate.subscribe((candidate) => {
    if (!candidate) return;
    send({
      case: "trickle",
      value: new TrickleRequest({
        candidateInit: JSON.stringify(candidate.toJSON()),
        target,
      }),
    });
  });
}

/** The client's candidate; none for an mDNS or empty one, which cannot be reached. Throws on what is not one. */
export function trickleCandidate(
  trickle: TrickleRequest,
): CandidateInit | null {
  const init = JSON.parse(trickle.candidateInit) as {
    candidate?: unknown;
    sdpMid?: unknown;
    sdpMLineIndex?: unknown;
  };
  if (
    typeof init !== "object" ||
    init === null ||
    typeof init.candidate !== "string"
  )
    throw new Error("candidate is not an ICE candidate");
  if (/\s[^\s]+\.local\s/.test(init.candidate) || init.candidate === "")
    return null;
  return {
    candidate: init.candidate,
    sdpMid: typeof init.sdpMid === "string" ? init.sdpMid : undefined,
    sdpMLineIndex:
      typeof init.sdpMLineIndex === "number" ? init.sdpMLineIndex : undefined,
  };
}
