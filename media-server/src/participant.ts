import {
  ClientConfiguration,
  ClientConfigSetting,
  DataPacket,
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
  SessionDescription,
  SignalRequest,
  SignalResponse,
  SignalTarget,
  TrackInfo,
  TrackPublishedResponse,
  TrackSource,
  TrackType,
  TrickleRequest,
  UpdateTrackSettings,
  VideoLayer,
  protoInt64,
  type AddTrackRequest,
} from "@livekit/protocol";
import {
  MediaStream,
  type RTCDataChannel,
  type RTCPeerConnection,
  type RTCRtpTransceiver,
} from "./werift.ts";
import type WebSocket from "ws";
import type { Grant } from "./auth.ts";
import { withoutTransportFeedback } from "./feedback.ts";
import { DownTrack, PublishedTrack } from "./forward.ts";
import {
  kAudioLevelUri,
  keepFirstSection,
  keepOfferedSections,
  newPeerConnection,
  offeredSections,
  rejectedSections,
  withoutMdnsCandidates,
  type MediaSettings,
} from "./media.ts";
import { newSid, type Room } from "./room.ts";

export const kServerVersion = "1.9.0";
// Protocol 15: the client keeps its stopped senders' transceivers, and data channels open in-band.
const kServerProtocol = 15;
const kMaxTracks = 16;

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

type SignalMessage = SignalResponse["message"];

/** A transceiver that no offer has carried yet. */
const isUnoffered = (transceiver: RTCRtpTransceiver) =>
  transceiver.mid === null && transceiver.mLineIndex === undefined;

/** One connection of a participant: its signalling socket, its two peer connections and what it publishes. */
export class Participant {
  readonly sid = newSid("PA");
  readonly joinedAt = Date.now();
  readonly tracks = new Map<string, PublishedTrack>();
  primaryConnected = false;
  private version = 1;
  private readonly pendingTracks = new Map<string, PublishedTrack>();
  private readonly downTracks = new Map<string, DownTrack>();
  private readonly channels = new Map<string, RTCDataChannel>();
  /** Which published track each section of the publisher connection carries now. */
  private readonly trackOfSection = new Map<string, PublishedTrack>();
  private publisher: RTCPeerConnection | undefined;
  private subscriber: RTCPeerConnection | undefined;
  private publisherQueue: Promise<void> = Promise.resolve();
  private subscriberNegotiating = false;
  private subscriberPending = false;
  private subscriberScheduled = false;
  private offerId = 0;
  private lastSubscriberOffer = "";
  /** Sections of the subscriber connection that the last negotiation rejected on both sides, free for new tracks. */
  private freeSections = new Set<string>();
  private lastHeard = Date.now();
  private readonly pingTimer: NodeJS.Timeout;
  private refreshTimer: NodeJS.Timeout | undefined;
  private closed = false;

  constructor(
    private readonly socket: WebSocket,
    readonly grant: Grant,
    readonly room: Room,
    private readonly autoSubscribe: boolean,
    private readonly settings: SessionSettings,
  ) {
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
        return this.onPublisherOffer(message.value);
      case "answer":
        return void this.onSubscriberAnswer(message.value).catch((error) =>
          this.fail("subscriber answer", error),
        );
      case "trickle":
        return this.onTrickle(message.value);
      case "addTrack":
        return this.onAddTrack(message.value);
      case "mute":
        return this.onMute(message.value.sid, message.value.muted);
      case "subscription":
        for (const sid of message.value.trackSids)
          this.setSubscribed(sid, message.value.subscribe);
        return;
      case "trackSetting":
        return this.onTrackSettings(message.value);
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

  // --- publishing

  private ensurePublisher(): RTCPeerConnection {
    if (this.publisher) return this.publisher;
    const pc = newPeerConnection(this.settings.media);
    this.publisher = pc;
    this.watchCandidates(pc, SignalTarget.PUBLISHER);
    pc.onRemoteTransceiverAdded.subscribe((transceiver) =>
      this.watchTransceiver(transceiver),
    );
    pc.onTransceiverAdded.subscribe((transceiver) =>
      this.watchTransceiver(transceiver),
    );
    pc.onDataChannel.subscribe((channel) => this.onDataChannel(channel));
    pc.connectionStateChange.subscribe((state) => {
      if (state === "connected" && !this.primaryConnected) {
        this.primaryConnected = true;
        this.bump();
        for (const other of this.room.others(this))
          for (const track of other.tracks.values())
            this.subscribe(track, other);
      }
      if (state === "failed") this.drop("publisher connection failed");
    });
    return pc;
  }

  private readonly watched = new WeakSet<RTCRtpTransceiver>();
  private watchTransceiver(transceiver: RTCRtpTransceiver): void {
    if (this.watched.has(transceiver)) return;
    this.watched.add(transceiver);
    // An encoding that starts after its section was matched; earlier ones are taken when it is.
    transceiver.onTrack.subscribe((track) =>
      this.trackOfSection
        .get(transceiver.mid ?? "")
        ?.attach(track, transceiver.receiver),
    );
  }

  private onPublisherOffer(offer: SessionDescription): void {
    this.publisherQueue = this.publisherQueue
      .then(async () => {
        if (this.closed) return;
        const pc = this.ensurePublisher();
        const sdp = withoutTransportFeedback(withoutMdnsCandidates(offer.sdp));
        // werift hands an idle transceiver's slot to a new section of any kind, although the offer still lists
        // the idle one (the native room client keeps idle receivers up front): the answer then lacks that section.
        for (const transceiver of pc.getTransceivers())
          transceiver.usedForSender = true;
        await pc.setRemoteDescription({ type: "offer", sdp });
        this.pinCodecs(sdp, pc);
        await pc.setLocalDescription(await pc.createAnswer());
        this.send({
          case: "answer",
          value: new SessionDescription({
            type: "answer",
            sdp: keepOfferedSections(sdp, pc.localDescription!.sdp),
            id: offer.id,
          }),
        });
        this.matchSections(sdp, pc);
      })
      .catch((error) => this.fail("publisher offer", error));
  }

  /**
   * Answers a new track's section with the codec the client asked for when it announced the track, and a section
   * that already carries a track with that track's codec: werift answers later offers in the client's order of
   * codecs, VP8 first, and the browser would move a running H.264 screen to VP8 under subscribers that take H.264.
   */
  private pinCodecs(sdp: string, pc: RTCPeerConnection): void {
    for (const section of offeredSections(sdp)) {
      const pending =
        section.trackId === undefined
          ? undefined
          : this.pendingTracks.get(section.trackId);
      const codec = pending
        ? pending.askedCodec
        : this.trackOfSection.get(section.mid)?.mimeType.toLowerCase();
      const transceiver = pc
        .getTransceivers()
        .find((candidate) => candidate.mid === section.mid);
      if (!codec || !transceiver) continue;
      const matching = transceiver.codecs.filter(
        (candidate) => candidate.mimeType.toLowerCase() === codec,
      );
      if (matching.length > 0) transceiver.codecs = matching;
    }
  }

  /** Links the offer's media sections to the tracks the client announced, and drops the ones it stopped sending. */
  private matchSections(sdp: string, pc: RTCPeerConnection): void {
    const sections = offeredSections(sdp);
    const levelId = Object.entries(pc.extIdUriMap).find(
      ([, uri]) => uri === kAudioLevelUri,
    )?.[0];
    let changed = false;
    for (const section of sections) {
      if (!section.sending || section.trackId === undefined) continue;
      const track = this.pendingTracks.get(section.trackId);
      if (!track) continue;
      this.pendingTracks.delete(section.trackId);
      track.info.mid = section.mid;
      const transceiver = pc
        .getTransceivers()
        .find((candidate) => candidate.mid === section.mid);
      const codec = transceiver?.codecs[0]?.mimeType;
      if (codec) {
        track.mimeType = codec;
        track.info.mimeType = codec.toLowerCase();
      }
      if (track.kind === "audio" && levelId !== undefined)
        track.audioLevelId = Number(levelId);
      this.tracks.set(track.info.sid, track);
      // A section that carried another track before (a source switch on the same transceiver) now carries this one.
      const before = this.trackOfSection.get(section.mid);
      if (before && before !== track) {
        this.tracks.delete(before.info.sid);
        before.close();
      }
      this.trackOfSection.set(section.mid, track);
      for (const encoding of transceiver?.receiver.tracks ?? [])
        track.attach(encoding, transceiver!.receiver);
      changed = true;
      for (const other of this.room.others(this)) other.subscribe(track, this);
    }
    const sending = new Set(
      sections
        .filter((section) => section.sending)
        .map((section) => section.mid),
    );
    for (const track of [...this.tracks.values()]) {
      if (sending.has(track.info.mid)) continue;
      this.tracks.delete(track.info.sid);
      if (this.trackOfSection.get(track.info.mid) === track)
        this.trackOfSection.delete(track.info.mid);
      track.close();
      changed = true;
    }
    if (changed) this.bump();
  }

  private onAddTrack(request: AddTrackRequest): void {
    if (this.pendingTracks.size + this.tracks.size >= kMaxTracks)
      throw new Error("too many tracks");
    if (!this.mayPublish(request.source)) {
      this.settings.log(
        `${this.identity}: may not publish source ${TrackSource[request.source]}`,
      );
      return;
    }
    if (request.cid === "") throw new Error("track without a client id");
    const isVideo = request.type === TrackType.VIDEO;
    const layers = isVideo
      ? request.layers.map(
          (layer) =>
            new VideoLayer({
              quality: layer.quality,
              width: layer.width,
              height: layer.height,
              bitrate: layer.bitrate,
            }),
        )
      : [];
    const info = new TrackInfo({
      sid: newSid("TR"),
      type: isVideo ? TrackType.VIDEO : TrackType.AUDIO,
      name: request.name,
      source: request.source,
      muted: request.muted,
      width: request.width,
      height: request.height,
      simulcast: layers.length > 1,
      layers,
      disableDtx: request.disableDtx,
      stereo: request.stereo,
      mimeType: request.simulcastCodecs[0]?.codec
        ? `${isVideo ? "video" : "audio"}/${request.simulcastCodecs[0].codec}`
        : "",
      stream: request.stream,
    });
    const track = new PublishedTrack(info, request.cid);
    const codec = request.simulcastCodecs[0]?.codec.toLowerCase();
    if (codec) track.askedCodec = `${isVideo ? "video" : "audio"}/${codec}`;
    this.pendingTracks.set(request.cid, track);
    this.send({
      case: "trackPublished",
      value: new TrackPublishedResponse({ cid: request.cid, track: info }),
    });
  }

  private mayPublish(source: TrackSource): boolean {
    if (this.grant.canPublishSources.length > 0)
      return this.grant.canPublishSources.includes(source);
    return this.grant.canPublish;
  }

  private onMute(sid: string, muted: boolean): void {
    const track =
      this.tracks.get(sid) ??
      [...this.pendingTracks.values()].find(
        (candidate) => candidate.info.sid === sid,
      );
    if (!track || track.info.muted === muted) return;
    track.info.muted = muted;
    if (this.tracks.has(sid)) this.bump();
  }

  // --- data

  private onDataChannel(channel: RTCDataChannel): void {
    this.channels.set(channel.label, channel);
    channel.onMessage.subscribe((data) => {
      if (typeof data === "string" || !this.grant.canPublishData) return;
      let packet: DataPacket;
      try {
        packet = DataPacket.fromBinary(new Uint8Array(data));
      } catch {
        return;
      }
      packet.participantIdentity = this.identity;
      packet.participantSid = this.sid;
      if (packet.value.case === "user") {
        packet.value.value.participantIdentity = this.identity;
        packet.value.value.participantSid = this.sid;
      }
      const to = new Set(packet.destinationIdentities);
      const bytes = Buffer.from(packet.toBinary());
      for (const other of this.room.others(this)) {
        if (to.size > 0 && !to.has(other.identity)) continue;
        other.deliver(channel.label, bytes);
      }
    });
  }

  private deliver(label: string, bytes: Buffer): void {
    const channel = this.channels.get(label) ?? this.channels.get("_reliable");
    if (channel?.readyState !== "open") return;
    try {
      channel.send(bytes);
    } catch {
      // A channel closing under us: the participant is on its way out.
    }
  }

  // --- subscribing

  private ensureSubscriber(): RTCPeerConnection {
    if (this.subscriber) return this.subscriber;
    const pc = newPeerConnection(this.settings.media);
    this.subscriber = pc;
    this.watchCandidates(pc, SignalTarget.SUBSCRIBER);
    pc.connectionStateChange.subscribe((state) => {
      if (state === "connected") this.askKeyFrames();
    });
    return pc;
  }

  /** Starts forwarding a track of another participant here; `asked` when the client asked for it by name. */
  subscribe(
    track: PublishedTrack,
    publisher: Participant,
    asked = false,
  ): void {
    if (
      this.closed ||
      !this.primaryConnected ||
      !(this.autoSubscribe || asked) ||
      !this.grant.canSubscribe
    )
      return;
    if (
      this.downTracks.has(track.info.sid) ||
      !publisher.tracks.has(track.info.sid)
    )
      return;
    const pc = this.ensureSubscriber();
    // werift would hand the new track an idle section of any kind, under its old mid: the browser refuses an offer
    // that changes a section's kind, and one that revives a section it still holds. Sections are placed at offer time.
    for (const existing of pc.getTransceivers()) existing.usedForSender = true;
    const transceiver = pc.addTransceiver(track.kind, {
      direction: "sendonly",
    });
    const codecs = pc.config.codecs[track.kind] ?? [];
    const matching = codecs.filter(
      (codec) => codec.mimeType.toLowerCase() === track.mimeType.toLowerCase(),
    );
    if (matching.length > 0) transceiver.codecs = matching;
    // The client finds the participant and the track from the stream and track ids.
    transceiver.sender.setStreams([
      new MediaStream({ id: `${publisher.sid}|${track.info.sid}` }),
    ]);
    (transceiver.sender as { trackId: string }).trackId = track.info.sid;
    const down = new DownTrack(track, transceiver, (closed) =>
      this.onDownTrackClosed(closed),
    );
    this.downTracks.set(track.info.sid, down);
    this.negotiateSubscriber();
  }

  private setSubscribed(trackSid: string, subscribed: boolean): void {
    if (!subscribed) {
      this.downTracks.get(trackSid)?.close();
      return;
    }
    for (const other of this.room.others(this)) {
      const track = other.tracks.get(trackSid);
      if (track) this.subscribe(track, other, true);
    }
  }

  private onTrackSettings(settings: UpdateTrackSettings): void {
    for (const sid of settings.trackSids)
      this.downTracks.get(sid)?.setSettings(settings);
  }

  unsubscribeFrom(publisher: Participant): void {
    for (const track of publisher.tracks.values())
      this.downTracks.get(track.info.sid)?.close();
  }

  private onDownTrackClosed(down: DownTrack): void {
    this.downTracks.delete(down.track.info.sid);
    if (this.closed || !this.subscriber) return;
    try {
      this.subscriber.removeTrack(down.transceiver.sender);
    } catch {
      // Already gone with its connection.
    }
    // werift leaves a section sending when it stopped the transceiver or the client answered it idle: the track
    // would stay in it, and a re-subscription would offer it in two sections, which the browser refuses.
    down.transceiver.setDirection("inactive");
    this.negotiateSubscriber();
  }

  private askKeyFrames(): void {
    for (const down of this.downTracks.values()) down.retarget();
    for (const down of this.downTracks.values()) {
      if (down.track.kind === "video")
        for (const rid of down.track.layers.keys())
          down.track.requestKeyFrame(rid);
    }
  }

  /** Offers the subscriber connection again; changes that come while an offer is out wait for its answer. */
  private negotiateSubscriber(): void {
    if (this.subscriberNegotiating) {
      this.subscriberPending = true;
      return;
    }
    if (this.subscriberScheduled) return;
    this.subscriberScheduled = true;
    setImmediate(() => {
      this.subscriberScheduled = false;
      void this.offerSubscriber().catch((error) =>
        this.fail("subscriber offer", error),
      );
    });
  }

  /**
   * Every section offered before keeps its place; a new track goes into a section of its kind that both sides
   * rejected, under a new mid, as browsers recycle them, or else at the end. The first section stays where it is:
   * it tags the bundle.
   */
  private placeNewSections(pc: RTCPeerConnection): void {
    const list = pc.getTransceivers();
    const live = new Set(
      [...this.downTracks.values()].map((down) => down.transceiver),
    );
    // A track taken and let go before it was ever offered needs no section: offered, it would be a rejected one,
    // and a rejected section may not take the place of another.
    for (const transceiver of list.filter(
      (t) => isUnoffered(t) && !live.has(t),
    ))
      list.splice(list.indexOf(transceiver), 1);
    for (const transceiver of list.filter(isUnoffered)) {
      const slot = list.find(
        (old) =>
          old.kind === transceiver.kind &&
          old.mid !== null &&
          old.mLineIndex !== 0 &&
          this.freeSections.has(old.mid) &&
          !live.has(old),
      );
      if (!slot) continue;
      this.freeSections.delete(slot.mid!);
      list.splice(list.indexOf(transceiver), 1);
      list[list.indexOf(slot)] = transceiver;
      transceiver.mLineIndex = slot.mLineIndex;
    }
  }

  private async offerSubscriber(): Promise<void> {
    const pc = this.subscriber;
    if (this.closed || !pc || this.subscriberNegotiating) return;
    this.subscriberNegotiating = true;
    this.subscriberPending = false;
    this.placeNewSections(pc);
    await pc.setLocalDescription(await pc.createOffer());
    const midToTrackId: Record<string, string> = {};
    for (const down of this.downTracks.values()) {
      if (down.transceiver.mid)
        midToTrackId[down.transceiver.mid] = down.track.info.sid;
    }
    this.offerId += 1;
    const sdp = keepFirstSection(pc.localDescription!.sdp);
    this.lastSubscriberOffer = sdp;
    this.send({
      case: "offer",
      value: new SessionDescription({
        type: "offer",
        sdp,
        id: this.offerId,
        midToTrackId,
      }),
    });
  }

  private async onSubscriberAnswer(answer: SessionDescription): Promise<void> {
    const pc = this.subscriber;
    if (
      !pc ||
      !this.subscriberNegotiating ||
      pc.signalingState !== "have-local-offer"
    )
      return;
    // Tracks subscribed while the offer was out are not in its answer, and werift stops a transceiver the answer
    // does not name: a stopped one never lets its section go.
    const list = pc.getTransceivers();
    const unoffered = list.filter(isUnoffered);
    for (const transceiver of unoffered)
      list.splice(list.indexOf(transceiver), 1);
    try {
      await pc.setRemoteDescription({
        type: "answer",
        sdp: withoutMdnsCandidates(answer.sdp),
      });
    } finally {
      list.push(...unoffered);
    }
    this.subscriberNegotiating = false;
    this.freeSections = rejectedSections(this.lastSubscriberOffer, answer.sdp);
    if (pc.connectionState === "connected") this.askKeyFrames();
    if (this.subscriberPending) this.negotiateSubscriber();
  }

  // --- ICE

  private watchCandidates(pc: RTCPeerConnection, target: SignalTarget): void {
    pc.onIceCandidate.subscribe((candidate) => {
      if (!candidate) return;
      this.send({
        case: "trickle",
        value: new TrickleRequest({
          candidateInit: JSON.stringify(candidate.toJSON()),
          target,
        }),
      });
    });
  }

  private onTrickle(trickle: TrickleRequest): void {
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
      return;
    const pc =
      trickle.target === SignalTarget.SUBSCRIBER
        ? this.subscriber
        : this.ensurePublisher();
    pc?.addIceCandidate({
      candidate: init.candidate,
      sdpMid: typeof init.sdpMid === "string" ? init.sdpMid : undefined,
      sdpMLineIndex:
        typeof init.sdpMLineIndex === "number" ? init.sdpMLineIndex : undefined,
    }).catch(() => {});
  }

  // --- leaving

  /** Cuts the signalling connection without a word, as a lost network would: the client comes back by itself. */
  cutSignal(): void {
    this.socket.terminate();
  }

  /** Ends the participant from the server's side: it is told why, then its connection closes. */
  close(reason: DisconnectReason | undefined, why: string): void {
    if (this.closed) return;
    if (reason !== undefined) {
      this.send({
        case: "leave",
        value: new LeaveRequest({
          reason,
          action: LeaveRequest_Action.DISCONNECT,
          canReconnect: false,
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
    for (const down of [...this.downTracks.values()]) down.close();
    for (const track of this.tracks.values()) track.close();
    for (const track of this.pendingTracks.values()) track.close();
    this.room.remove(this);
    void this.publisher?.close().catch(() => {});
    void this.subscriber?.close().catch(() => {});
  }
}
