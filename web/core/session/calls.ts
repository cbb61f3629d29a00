// The session's seam to calls and the voice engine. Until those are built, the default stands in: no room, no
// call state, and the call frames go nowhere.
import type { ServerPayload } from "../gateway-messages.ts";

export interface CallBridge {
  /** The server whose voice room the user is in, or null. */
  roomServerId(): string | null;
  /** Leaves the current voice room; the session ignores its failure. */
  leaveRoom(): Promise<void>;
  /** After each ready: send the room and voice state again when connected to a room. */
  afterReady(): void;
  /** Back to no room, not muted, not deafened, not sharing. */
  reset(): void;
  voiceState(payload: ServerPayload<"voice:state">): void;
  moderation(payload: ServerPayload<"moderation">): void;
  streamViewer(payload: ServerPayload<"stream:viewer">): void;
  voiceTakeover(payload: ServerPayload<"voice:takeover">): void;
}

export const noCalls: CallBridge = {
  roomServerId: () => null,
  leaveRoom: async () => {},
  afterReady: () => {},
  reset: () => {},
  voiceState: () => {},
  moderation: () => {},
  streamViewer: () => {},
  voiceTakeover: () => {},
};
