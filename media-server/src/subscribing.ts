// What a participant receives: its subscriber connection, the others' tracks forwarded to it, and the offers that
// keep the browser's sections in place as tracks come and go.
import {
  SessionDescription,
  SignalTarget,
  type UpdateTrackSettings,
} from "@livekit/protocol";
import {
  MediaStream,
  type RTCPeerConnection,
  type RTCRtpTransceiver,
} from "./werift.ts";
import { DownTrack, type PublishedTrack } from "./forward.ts";
import { signalledPeer } from "./ice.ts";
import {
  keepFirstSection,
  rejectedSections,
  withoutMdnsCandidates,
} from "./media.ts";
import type { ParticipantLink, Peer } from "./participant-link.ts";

/** A transceiver that no offer has carried yet. */
const isUnoffered = (transceiver: RTCRtpTransceiver) =>
  transceiver.mid === null && transceiver.mLineIndex === undefined;

export class Subscribing {
  private readonly downTracks = new Map<string, DownTrack>();
  private negotiating = false;
  private pending = false;
  private scheduled = false;
  private offerId = 0;
  private lastOffer = "";
  /** Sections of the subscriber connection that the last negotiation rejected on both sides, free for new tracks. */
  private freeSections = new Set<string>();
  peer: RTCPeerConnection | undefined;

  constructor(
    private readonly link: ParticipantLink,
    private readonly autoSubscribe: boolean,
  ) {}

  /** Neither an offer is out nor one is about to be made. */
  get settled(): boolean {
    return !this.negotiating && !this.scheduled;
  }

  ensure(): RTCPeerConnection {
    if (this.peer) return this.peer;
    const pc = signalledPeer(this.link, SignalTarget.SUBSCRIBER);
    this.peer = pc;
    pc.connectionStateChange.subscribe((state) => {
      if (state === "connected") this.askKeyFrames();
    });
    return pc;
  }

  /** Starts forwarding a track of another participant here; `asked` when the client asked for it by name. */
  subscribe(
    track: PublishedTrack,
    publisher: Peer,
    asked = false,
  ): void {
    const { self, grant } = this.link;
    if (
      this.link.closed() ||
      !self.primaryConnected ||
      !(this.autoSubscribe || asked) ||
      !grant.canSubscribe
    )
      return;
    if (
      this.downTracks.has(track.info.sid) ||
      !publisher.tracks.has(track.info.sid)
    )
      return;
    const pc = this.ensure();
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
      this.downTrackClosed(closed),
    );
    this.downTracks.set(track.info.sid, down);
    this.negotiate();
  }

  setSubscribed(trackSid: string, subscribed: boolean): void {
    if (!subscribed) {
      this.downTracks.get(trackSid)?.close();
      return;
    }
    for (const other of this.link.room.others(this.link.self)) {
      const track = other.tracks.get(trackSid);
      if (track) this.subscribe(track, other, true);
    }
  }

  trackSettings(settings: UpdateTrackSettings): void {
    for (const sid of settings.trackSids)
      this.downTracks.get(sid)?.setSettings(settings);
  }

  unsubscribeFrom(publisher: Peer): void {
    for (const track of publisher.tracks.values())
      this.downTracks.get(track.info.sid)?.close();
  }

  private downTrackClosed(down: DownTrack): void {
    this.downTracks.delete(down.track.info.sid);
    if (this.link.closed() || !this.peer) return;
    try {
      this.peer.removeTrack(down.transceiver.sender);
    } catch {
      // Already gone with its connection.
    }
    // werift leaves a section sending when it stopped the transceiver or the client answered it idle: the track
    // would stay in it, and a re-subscription would offer it in two sections, which the browser refuses.
    down.transceiver.setDirection("inactive");
    this.negotiate();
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
  private negotiate(): void {
    if (this.negotiating) {
      this.pending = true;
      return;
    }
    if (this.scheduled) return;
    this.scheduled = true;
    setImmediate(() => {
      this.scheduled = false;
      void this.offer().catch((error) =>
        this.link.fail("subscriber offer", error),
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

  private async offer(): Promise<void> {
    const pc = this.peer;
    if (this.link.closed() || !pc || this.negotiating) return;
    this.negotiating = true;
    this.pending = false;
    this.placeNewSections(pc);
    await pc.setLocalDescription(await pc.createOffer());
    const midToTrackId: Record<string, string> = {};
    for (const down of this.downTracks.values()) {
      if (down.transceiver.mid)
        midToTrackId[down.transceiver.mid] = down.track.info.sid;
    }
    this.offerId += 1;
    const sdp = keepFirstSection(pc.localDescription!.sdp);
    this.lastOffer = sdp;
    this.link.send({
      case: "offer",
      value: new SessionDescription({
        type: "offer",
        sdp,
        id: this.offerId,
        midToTrackId,
      }),
    });
  }

  async onAnswer(answer: SessionDescription): Promise<void> {
    const pc = this.peer;
    if (!pc || !this.negotiating || pc.signalingState !== "have-local-offer")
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
    this.negotiating = false;
    this.freeSections = rejectedSections(this.lastOffer, answer.sdp);
    if (pc.connectionState === "connected") this.askKeyFrames();
    if (this.pending) this.negotiate();
  }

  /** Stops forwarding everything. */
  close(): void {
    for (const down of [...this.downTracks.values()]) down.close();
  }
}
