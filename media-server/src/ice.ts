// ICE candidates over the signalling connection: the server's own, sent as they come, and the client's, checked.
import { SignalTarget, TrickleRequest } from "@livekit/protocol";
import type { RTCPeerConnection } from "./werift.ts";
import { newPeerConnection } from "./media.ts";
import type { ParticipantLink } from "./participant-link.ts";

export interface CandidateInit {
  candidate: string;
  sdpMid?: string;
  sdpMLineIndex?: number;
}

/** A peer connection of the participant whose own candidates go to the client as they come. */
export function signalledPeer(
  link: Pick<ParticipantLink, "settings" | "send">,
  target: SignalTarget,
): RTCPeerConnection {
  const pc = newPeerConnection(link.settings.media);
  pc.onIceCandidate.subscribe((candidate) => {
    if (!candidate) return;
    link.send({
      case: "trickle",
      value: new TrickleRequest({
        candidateInit: JSON.stringify(candidate.toJSON()),
        target,
      }),
    });
  });
  return pc;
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
