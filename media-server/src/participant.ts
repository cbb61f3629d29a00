import {
  ClientConfiguration,
  ClientConfigSetting,
  DisconnectReason,
  JoinResponse,
  LeaveRequest,
  LeaveRequest_Action,
  ParticipantInfo,
  ParticipantInfo_State,
  ParticipantPermission,
  Pong,
  ServerInfo,
  ServerInfo_Edition,
  SignalRequest,
  SignalResponse,
  SignalTarget,
  TrickleRequest,
  protoInt64,
} from "@livekit/protocol";
import type WebSocket from "ws";
import type { Grant } from "./auth.ts";
import { DataRelay } from "./data-relay.ts";
import { ignoreFailure } from "./failures.ts";
import type { PublishedTrack } from "./forward.ts";
import { trickleCandidate } from "./ice.ts";
import type {
  ParticipantLink,
  Peer,
  SessionSettings,
  SignalMessage,
} from "./participant-link.ts";
import { Publishing } from "./publishing.ts";
import { newSid, type Room } from "./room.ts";
import { Subscribing } from "./subscribing.ts";

export type { SessionSettings } from "./participant-link.ts";

export const kServerVersion = "1.9.0";
// Protocol 15: the client keeps its stopped senders' transceivers, and data channels open in-band.
const kServerProtocol = 15;

/** One connection of a participant: its signalling socket, its two peer connections and what it publishes. */
export class Participant {
  readonly sid = newSid("PA");
  readonly joinedAt = Date.now();
  readonly tracks = new Map<string, PublishedTrack>();
  primaryConnected = false;
  private version = 1;
  private readonly publishing: Publishing;
  private readonly subscribing: Subscribing;
  private readonly data: DataRelay;
  private lastHeard = Date.now();
  private readonly pingTimer: NodeJS.Timeout;
  private refreshTimer: NodeJS.Timeout | undefined;
  private closed = false;

  constructor(
    private readonly socket: WebSocket,
    readonly grant: Grant,
    readonly room: Room<Participant>,
    autoSubscribe: boolean,
    private readonly settings: SessionSettings,
  ) {
    const link: ParticipantLink = {
      self: this,
      room,
      grant,
      settings,
      tracks: this.tracks,
      closed: () => this.closed,
      send: (message) => this.send(message),
      bump: () => this.bump(),
      fail: (what, error) => this.fail(what, error),
      drop: (why) => this.drop(why),
    };
    this.data = new DataRelay(link);
    this.subscribing = new Subscribing(link, autoSubscribe);
    this.publishing = new Publishing(link, {
      connected: () => this.publisherConnected(),
      dataChannel: (channel) => this.data.opened(channel),
    });
    this.pingTimer = setInterval(() => {
      if (Date.now() - this.lastHeard > settings.pingTimeoutS * 1000)
        this.drop("ping timeout");
    }, 500);
    this.pingTimer.unref();
  }

  get identity(): string {
    return this.grant.identity;
  }

  info(): ParticipantInfo {
    return new ParticipantInfo({
      sid: this.sid,
      identity: this.identity,
      name: this.grant.name,
      metadata: this.grant.metadata,
      state: this.primaryConnected
        ? ParticipantInfo_State.ACTIVE
        : ParticipantInfo_State.JOINED,
      tracks: [...this.tracks.values()].map((track) => track.info),
      joinedAt: protoInt64.parse(Math.floor(this.joinedAt / 1000)),
      joinedAtMs: protoInt64.parse(this.joinedAt),
      version: this.version,
      isPublisher: this.tracks.size > 0,
      permission: new ParticipantPermission({
        canPublish: this.grant.canPublish,
        canSubscribe: this.grant.canSubscribe,
        canPublishData: this.grant.canPublishData,
        canPublishSources: this.grant.canPublishSources,
      }),
    });
  }

  /** The loudest of its unmuted microphones lately, 0 when none was heard. */
  audioLevel(now: number, staleMs: number): number {
    let level = 0;
    for (const track of this.tracks.values()) {
      if (
        track.kind !== "audio" ||
        track.info.muted ||
        now - track.lastLevelAt > staleMs
      )
        continue;
      level = Math.max(level, track.level);
    }
    return level;
  }

  /** Sends the join answer and starts listening to the client. */
  start(): void {
    this.send({
      case: "join",
      value: new JoinResponse({
        room: this.room.info(),
        participant: this.info(),
        otherParticipants: this.room.others(this).map((other) => other.info()),
        serverVersion: kServerVersion,
        serverInfo: new ServerInfo({
          edition: ServerInfo_Edition.Standard,
          version: kServerVersion,
          protocol: kServerProtocol,
          nodeId: this.settings.nodeId,
        }),
        // The publisher connection comes first: the client offers it at once, with its data channels.
        subscriberPrimary: false,
        pingInterval: this.settings.pingIntervalS,
        pingTimeout: this.settings.pingTimeoutS,
        clientConfiguration: new ClientConfiguration({
          resumeConnection: ClientConfigSetting.DISABLED,
        }),
      }),
    });
    // The client rejoins with the last token it got, so a call lasts longer than the token it joined with.
    this.refreshTimer = setInterval(() => {
      this.settings.refreshToken(this.grant).then(
        (token) => this.send({ case: "refreshToken", value: token }),
        (error: unknown) =>
          this.settings.log(
            `no fresh token for ${this.identity}: ${(error as Error).message}`,
          ),
      );
    }, this.settings.tokenRefreshS * 1000);
    this.refreshTimer.unref();
    this.socket.on("message", (data, isBinary) =>
      this.onFrame(data as Buffer, isBinary),
    );
    this.socket.on("close", () => this.drop("signal connection closed"));
    this.socket.on("error", () => this.drop("signal connection failed"));
  }

  send(message: SignalMessage): void {
    if (this.closed || this.socket.readyState !== this.socket.OPEN) return;
    this.socket.send(new SignalResponse({ message }).toBinary());
  }

  private bump(): void {
    this.version += 1;
    this.room.broadcast([this.info()], this);
  }

  private onFrame(data: Buffer, isBinary: boolean): void {
    this.lastHeard = Date.now();
    if (!isBinary) return this.refuse("signal frames must be binary protobuf");
    let request: SignalRequest;
    try {
      request = SignalRequest.fromBinary(new Uint8Array(data));
    } catch {
      return this.refuse("malformed signal frame");
    }
    if (request.message.case === undefined)
      return this.refuse("unknown signal request");
    try {
      this.handle(request.message);
    } catch (error) {
      this.refuse(
        `bad ${request.message.case} request: ${error instanceof Error ? error.message : String(error)}`,
      );
    }
  }

  private handle(message: SignalRequest["message"]): void {
    switch (message.case) {
      case "offer":
        return this.publishing.onOffer(message.value);
      case "answer":
        return void this.subscribing
          .onAnswer(message.value)
          .catch((error) => this.fail("subscriber answer", error));
      case "trickle":
        return this.onTrickle(message.value);
      case "addTrack":
        return this.publishing.addTrack(message.value);
      case "mute":
        return this.publishing.mute(message.value.sid, message.value.muted);
      case "subscription":
        for (const sid of message.value.trackSids)
          this.subscribing.setSubscribed(sid, message.value.subscribe);
        return;
      case "trackSetting":
        return this.subscribing.trackSettings(message.value);
      case "leave":
        return this.close(undefined, "left");
      case "ping":
        return this.send({ case: "pong", value: protoInt64.parse(Date.now()) });
      case "pingReq":
        return this.send({
          case: "pongResp",
          value: new Pong({
            lastPingTimestamp: message.value.timestamp,
            timestamp: protoInt64.parse(Date.now()),
          }),
        });
      default:
        // Requests for features this server does not have (metadata, permissions, data tracks...) are let be.
        return;
    }
  }

  private refuse(reason: string): void {
    this.settings.log(`${this.identity}: ${reason}; closing its connection`);
    if (this.socket.readyState === this.socket.OPEN)
      this.socket.close(1008, reason.slice(0, 120));
    this.drop(reason);
  }

  private fail(what: string, error: unknown): void {
    this.refuse(
      `${what} failed: ${error instanceof Error ? error.message : String(error)}`,
    );
  }

  private publisherConnected(): void {
    if (this.primaryConnected) return;
    this.primaryConnected = true;
    this.bump();
    for (const other of this.room.others(this))
      for (const track of other.tracks.values()) this.subscribe(track, other);
  }

  /** Starts forwarding a track of another participant here; `asked` when the client asked for it by name. */
  subscribe(
    track: PublishedTrack,
    publisher: Peer,
    asked = false,
  ): void {
    this.subscribing.subscribe(track, publisher, asked);
  }

  unsubscribeFrom(publisher: Peer): void {
    this.subscribing.unsubscribeFrom(publisher);
  }

  /** A data packet of another participant. */
  deliver(label: string, bytes: Buffer): void {
    this.data.deliver(label, bytes);
  }

  private onTrickle(trickle: TrickleRequest): void {
    const candidate = trickleCandidate(trickle);
    if (!candidate) return;
    const pc =
      trickle.target === SignalTarget.SUBSCRIBER
        ? this.subscribing.peer
        : this.publishing.ensure();
    pc
      ?.addIceCandidate(candidate)
      .catch(ignoreFailure("the other candidates still connect"));
  }

  // --- leaving

  /** Cuts the signalling connection without a word, as a lost network would: the client comes back by itself. */
  cutSignal(): void {
    this.socket.terminate();
  }

  /**
   * Ends the participant from the server's side: it is told why, then its connection closes. With `comeBack` its
   * client is asked to join again from scratch, and does so by itself.
   */
  close(reason: DisconnectReason | undefined, why: string, comeBack = false): void {
    if (this.closed) return;
    if (reason !== undefined) {
      this.send({
        case: "leave",
        value: new LeaveRequest({
          reason,
          action: comeBack ? LeaveRequest_Action.RECONNECT : LeaveRequest_Action.DISCONNECT,
          canReconnect: comeBack,
        }),
      });
    }
    if (this.socket.readyState === this.socket.OPEN)
      this.socket.close(1000, why.slice(0, 120));
    this.drop(why);
  }

  /** Forgets the participant: the others see it leave and stop receiving its tracks. */
  private drop(why: string): void {
    if (this.closed) return;
    this.closed = true;
    clearInterval(this.pingTimer);
    clearInterval(this.refreshTimer);
    this.settings.log(`${this.identity} left ${this.room.name}: ${why}`);
    if (
      this.socket.readyState === this.socket.OPEN ||
      this.socket.readyState === this.socket.CONNECTING
    )
      this.socket.terminate();
    this.subscribing.close();
    for (const track of this.tracks.values()) track.close();
    this.publishing.close();
    this.room.remove(this);
    const gone = ignoreFailure(
      "the participant is gone; nobody waits for its connections to close",
    );
    void this.publishing.peer?.close().catch(gone);
    void this.subscribing.peer?.close().catch(gone);
  }
}
