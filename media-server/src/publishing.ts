// What a participant publishes: its publisher connection, the tracks it announces, the offer's sections they are
// matched to, and their mutes.
import {
  SessionDescription,
  SignalTarget,
  TrackInfo,
  TrackPublishedResponse,
  TrackSource,
  TrackType,
  VideoLayer,
  type AddTrackRequest,
} from "@livekit/protocol";
import type {
  RTCDataChannel,
  RTCPeerConnection,
  RTCRtpTransceiver,
} from "./werift.ts";
import { withoutTransportFeedback } from "./feedback.ts";
import { PublishedTrack } from "./forward.ts";
import { signalledPeer } from "./ice.ts";
import {
  kAudioLevelUri,
  keepOfferedSections,
  offeredSections,
  withoutMdnsCandidates,
} from "./media.ts";
import type { ParticipantLink } from "./participant-link.ts";
import { newSid } from "./room.ts";

const kMaxTracks = 16;

export interface PublishingEvents {
  /** The publisher connection is up for the first time. */
  connected(): void;
  dataChannel(channel: RTCDataChannel): void;
}

export class Publishing {
  private readonly pendingTracks = new Map<string, PublishedTrack>();
  /** Which published track each section of the publisher connection carries now. */
  private readonly trackOfSection = new Map<string, PublishedTrack>();
  private readonly watched = new WeakSet<RTCRtpTransceiver>();
  private queue: Promise<void> = Promise.resolve();
  peer: RTCPeerConnection | undefined;

  constructor(
    private readonly link: ParticipantLink,
    private readonly events: PublishingEvents,
  ) {}

  ensure(): RTCPeerConnection {
    if (this.peer) return this.peer;
    const pc = signalledPeer(this.link, SignalTarget.PUBLISHER);
    this.peer = pc;
    pc.onRemoteTransceiverAdded.subscribe((transceiver) =>
      this.watchTransceiver(transceiver),
    );
    pc.onTransceiverAdded.subscribe((transceiver) =>
      this.watchTransceiver(transceiver),
    );
    pc.onDataChannel.subscribe((channel) => this.events.dataChannel(channel));
    pc.connectionStateChange.subscribe((state) => {
      if (state === "connected") this.events.connected();
      if (state === "failed") this.link.drop("publisher connection failed");
    });
    return pc;
  }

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

  onOffer(offer: SessionDescription): void {
    this.queue = this.queue
      .then(async () => {
        if (this.link.closed()) return;
        const pc = this.ensure();
        const sdp = withoutTransportFeedback(withoutMdnsCandidates(offer.sdp));
        // werift hands an idle transceiver's slot to a new section of any kind, although the offer still lists
        // the idle one (the native room client keeps idle receivers up front): the answer then lacks that section.
        for (const transceiver of pc.getTransceivers())
          transceiver.usedForSender = true;
        await pc.setRemoteDescription({ type: "offer", sdp });
        this.pinCodecs(sdp, pc);
        await pc.setLocalDescription(await pc.createAnswer());
        this.link.send({
          case: "answer",
          value: new SessionDescription({
            type: "answer",
            sdp: keepOfferedSections(sdp, pc.localDescription!.sdp),
            id: offer.id,
          }),
        });
        this.matchSections(sdp, pc);
      })
      .catch((error) => this.link.fail("publisher offer", error));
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
      this.link.tracks.set(track.info.sid, track);
      // A section that carried another track before (a source switch on the same transceiver) now carries this one.
      const before = this.trackOfSection.get(section.mid);
      if (before && before !== track) {
        this.link.tracks.delete(before.info.sid);
        before.close();
      }
      this.trackOfSection.set(section.mid, track);
      for (const encoding of transceiver?.receiver.tracks ?? [])
        track.attach(encoding, transceiver!.receiver);
      changed = true;
      for (const other of this.link.room.others(this.link.self))
        other.subscribe(track, this.link.self);
    }
    const sending = new Set(
      sections
        .filter((section) => section.sending)
        .map((section) => section.mid),
    );
    for (const track of [...this.link.tracks.values()]) {
      if (sending.has(track.info.mid)) continue;
      this.link.tracks.delete(track.info.sid);
      if (this.trackOfSection.get(track.info.mid) === track)
        this.trackOfSection.delete(track.info.mid);
      track.close();
      changed = true;
    }
    if (changed) this.link.bump();
  }

  addTrack(request: AddTrackRequest): void {
    if (this.pendingTracks.size + this.link.tracks.size >= kMaxTracks)
      throw new Error("too many tracks");
    if (!this.mayPublish(request.source)) {
      this.link.settings.log(
        `${this.link.self.identity}: may not publish source ${TrackSource[request.source]}`,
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
    this.link.send({
      case: "trackPublished",
      value: new TrackPublishedResponse({ cid: request.cid, track: info }),
    });
  }

  private mayPublish(source: TrackSource): boolean {
    if (this.link.grant.canPublishSources.length > 0)
      return this.link.grant.canPublishSources.includes(source);
    return this.link.grant.canPublish;
  }

  mute(sid: string, muted: boolean): void {
    const track =
      this.link.tracks.get(sid) ??
      [...this.pendingTracks.values()].find(
        (candidate) => candidate.info.sid === sid,
      );
    if (!track || track.info.muted === muted) return;
    track.info.muted = muted;
    if (this.link.tracks.has(sid)) this.link.bump();
  }

  /** Ends every track it announced. */
  close(): void {
    for (const track of this.pendingTracks.values()) track.close();
  }
}
