// What the parts of a participant (publishing, subscribing, data) share with it: the session's settings, its
// signalling and its end.
import type { SignalResponse } from "@livekit/protocol";
import type { Grant } from "./auth.ts";
import type { PublishedTrack } from "./forward.ts";
import type { MediaSettings } from "./media.ts";

export interface SessionSettings {
  media: MediaSettings;
  pingIntervalS: number;
  pingTimeoutS: number;
  /** How often a fresh token is sent, and how it is made. */
  tokenRefreshS: number;
  refreshToken: (grant: Grant) => Promise<string>;
  nodeId: string;
  log: (line: string) => void;
}

export type SignalMessage = SignalResponse["message"];

/** A participant as its parts and the others' parts see it. */
export interface Peer {
  readonly identity: string;
  readonly sid: string;
  readonly tracks: Map<string, PublishedTrack>;
  readonly primaryConnected: boolean;
  /** Starts forwarding a track of another participant here; `asked` when the client asked for it by name. */
  subscribe(track: PublishedTrack, publisher: Peer, asked?: boolean): void;
  /** A data packet of another participant. */
  deliver(label: string, bytes: Buffer): void;
}

/** The room as a participant's parts see it: the others in it. */
export interface PeerRoom {
  others(peer: Peer): Peer[];
}

export interface ParticipantLink {
  readonly self: Peer;
  readonly room: PeerRoom;
  readonly grant: Grant;
  readonly settings: SessionSettings;
  /** The tracks it publishes that a section carries, as the room sees them. */
  readonly tracks: Map<string, PublishedTrack>;
  closed(): boolean;
  send(message: SignalMessage): void;
  /** Its info changed: the others are told. */
  bump(): void;
  /** A request that went wrong ends the participant. */
  fail(what: string, error: unknown): void;
  drop(why: string): void;
}
