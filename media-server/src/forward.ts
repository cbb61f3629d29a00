import { TrackInfo, TrackType, VideoQuality } from "@livekit/protocol";
import type { MediaStreamTrack, RTCRtpReceiver, RTCRtpTransceiver, RtpPacket } from "./werift.ts";
import { audioLevelOf, forwardedPacket, isKeyFrame } from "./rtp.ts";
import { ignoreFailure } from "./failures.ts";

const kRidQuality: Record<string, VideoQuality> = {
  q: VideoQuality.LOW,
  h: VideoQuality.MEDIUM,
  f: VideoQuality.HIGH,
};
const kLayerSilenceMs = 1500;
const kKeyFrameRequestGapMs = 300;
// How often a subscriber's layer is chosen again while packets flow: a sender starts and stops its higher layers
// as its bandwidth estimate moves.
const kRetargetIntervalMs = 500;
// A key frame asked for again when the awaited one has not come: at a low rate one key frame takes seconds to
// arrive, and every request makes the sender start another.
const kKeyFrameRetryMs = 3000;
// A frame at 30 frames a second on the 90 kHz video clock: the gap left in timestamps when a layer switch happens.
const kFrameTicks = 3000;

interface Layer {
  rid: string;
  ssrc: number | undefined;
  lastPacketAt: number;
}

/** One track a participant sends, as the server receives it, with the subscribers it is forwarded to. */
export class PublishedTrack {
  readonly layers = new Map<string, Layer>();
  readonly downTracks = new Set<DownTrack>();
  receiver: RTCRtpReceiver | undefined;
  mimeType = "";
  /** The codec the client asked to publish with, as a lower-case MIME type. */
  askedCodec = "";
  audioLevelId: number | undefined;
  /** Smoothed loudness 0..1 of the last packets (audio only). */
  level = 0;
  lastLevelAt = 0;
  private lastKeyFrameRequest = new Map<string, number>();
  private readonly attached = new Map<MediaStreamTrack, () => void>();
  private closed = false;

  constructor(
    readonly info: TrackInfo,
    readonly cid: string,
  ) {}

  get kind(): "audio" | "video" {
    return this.info.type === TrackType.AUDIO ? "audio" : "video";
  }

  /**
   * Starts taking packets of one encoding (a simulcast layer has its rid, a plain track the empty one). The
   * receiver's tracks belong to its section, which outlives this track: a later track sent on the same section
   * takes them over, so they are only let go here, never stopped.
   */
  attach(track: MediaStreamTrack, receiver: RTCRtpReceiver): void {
    if (this.closed || this.attached.has(track)) return;
    this.receiver = receiver;
    const rid = track.rid ?? "";
    let layer = this.layers.get(rid);
    if (!layer) {
      layer = { rid, ssrc: track.ssrc, lastPacketAt: 0 };
      this.layers.set(rid, layer);
    }
    const into = layer;
    const { unSubscribe } = track.onReceiveRtp.subscribe((rtp: RtpPacket) => {
      into.ssrc = rtp.header.ssrc;
      // Padding says nothing of pictures: a sender keeps padding a layer it has stopped encoding.
      if (rtp.payload.length > 0) into.lastPacketAt = Date.now();
      if (this.mimeType === "" && track.codec) this.mimeType = track.codec.mimeType;
      if (this.kind === "audio") this.noteLevel(rtp);
      if (rtp.payload.length === 0) return;
      for (const down of this.downTracks) down.onPacket(rid, rtp);
    });
    this.attached.set(track, unSubscribe);
  }

  private noteLevel(rtp: RtpPacket): void {
    const level = audioLevelOf(rtp.header, this.audioLevelId);
    if (level === undefined) return;
    // -dBov to a linear-ish 0..1 scale, as LiveKit reports it.
    const linear = Math.pow(10, -level / 20);
    this.level = this.level * 0.8 + linear * 0.2;
    this.lastLevelAt = Date.now();
  }

  /** Layers that sent something lately, lowest quality first. */
  liveLayers(now = Date.now()): string[] {
    return [...this.layers.values()]
      .filter((layer) => now - layer.lastPacketAt < kLayerSilenceMs)
      .map((layer) => layer.rid)
      .sort((a, b) => (kRidQuality[a] ?? 0) - (kRidQuality[b] ?? 0));
  }

  requestKeyFrame(rid: string): void {
    const layer = this.layers.get(rid);
    if (!layer?.ssrc || !this.receiver) return;
    const now = Date.now();
    if (now - (this.lastKeyFrameRequest.get(rid) ?? 0) < kKeyFrameRequestGapMs) return;
    this.lastKeyFrameRequest.set(rid, now);
    this.receiver.sendRtcpPLI(layer.ssrc).catch(ignoreFailure("the next picture loss asks again"));
  }

  /** The rid a subscriber should get for the quality it asked for, among the layers that are live. */
  pickLayer(wanted: VideoQuality): string | undefined {
    const live = this.liveLayers();
    if (live.length === 0) return undefined;
    const atOrBelow = live.filter((rid) => (kRidQuality[rid] ?? VideoQuality.HIGH) <= wanted);
    return atOrBelow.length > 0 ? atOrBelow[atOrBelow.length - 1] : live[0];
  }

  /** The quality that fits a subscriber's element of this size, from the layers the publisher announced. */
  qualityForSize(width: number, height: number): VideoQuality {
    const layers = [...this.info.layers].sort((a, b) => a.quality - b.quality);
    for (const layer of layers) {
      if (layer.width >= width && layer.height >= height) return layer.quality;
    }
    return VideoQuality.HIGH;
  }

  close(): void {
    this.closed = true;
    for (const down of [...this.downTracks]) down.close();
    for (const unSubscribe of this.attached.values()) unSubscribe();
    this.attached.clear();
  }
}

/** One published track forwarded to one subscriber: for video, one layer at a time, switched on key frames. */
export class DownTrack {
  quality = VideoQuality.HIGH;
  disabled = false;
  private current: string | undefined;
  private target: string | undefined;
  private seqDelta = 0;
  private tsDelta = 0;
  private lastSeq = 0;
  private lastTs = 0;
  private started = false;
  private closed = false;
  private retargetedAt = 0;
  private targetAskedAt = 0;
  private readonly unsubscribePli: () => void;

  constructor(
    readonly track: PublishedTrack,
    readonly transceiver: RTCRtpTransceiver,
    readonly onClose: (down: DownTrack) => void,
  ) {
    track.downTracks.add(this);
    const { unSubscribe } = transceiver.sender.onPictureLossIndication.subscribe(() => {
      if (this.current !== undefined) track.requestKeyFrame(this.current);
    });
    this.unsubscribePli = unSubscribe;
    this.retarget();
  }

  /** Chooses the layer to send again: after a quality request, and when layers start or stop arriving. */
  retarget(): void {
    if (this.track.kind !== "video") return;
    this.retargetedAt = Date.now();
    const wanted = this.track.pickLayer(this.quality);
    if (wanted === undefined) return;
    if (wanted === this.current) {
      this.target = undefined;
      return;
    }
    if (wanted === this.target && this.retargetedAt - this.targetAskedAt < kKeyFrameRetryMs) return;
    this.target = wanted;
    this.targetAskedAt = this.retargetedAt;
    this.track.requestKeyFrame(wanted);
  }

  onPacket(rid: string, rtp: RtpPacket): void {
    if (this.closed) return;
    if (this.track.kind === "audio") {
      this.send(forwardedPacket(rtp));
      return;
    }
    if (this.disabled) return;
    const keyFrame = rid !== this.current && isKeyFrame(this.track.mimeType, rtp.payload);
    // A layer that starts again starts with a key frame, and only its first packet tells: the choice cannot wait
    // for the next look, or the layer goes by until a key frame asked for arrives.
    if (
      (this.current === undefined && this.target === undefined) ||
      (keyFrame && rid !== this.target) ||
      Date.now() - this.retargetedAt >= kRetargetIntervalMs
    )
      this.retarget();
    if (rid === this.target && keyFrame) {
      this.current = rid;
      this.target = undefined;
      if (this.started) {
        this.seqDelta = (this.lastSeq + 1 - rtp.header.sequenceNumber) & 0xffff;
        this.tsDelta = (this.lastTs + kFrameTicks - rtp.header.timestamp) >>> 0;
      }
    }
    if (rid !== this.current) return;
    this.started = true;
    this.lastSeq = (rtp.header.sequenceNumber + this.seqDelta) & 0xffff;
    this.lastTs = (rtp.header.timestamp + this.tsDelta) >>> 0;
    this.send(forwardedPacket(rtp, this.seqDelta, this.tsDelta));
  }

  private send(packet: Buffer): void {
    // Lost as on the network: the receiver's reports tell the sender.
    this.transceiver.sender.sendRtp(packet).catch(ignoreFailure("a packet that cannot go out is lost"));
  }

  setSettings(settings: { disabled: boolean; quality: VideoQuality; width: number; height: number }): void {
    const wasDisabled = this.disabled;
    this.disabled = settings.disabled;
    this.quality =
      settings.width > 0 || settings.height > 0
        ? this.track.qualityForSize(settings.width, settings.height)
        : settings.quality;
    if (wasDisabled && !this.disabled) {
      this.current = undefined;
      this.target = undefined;
    }
    this.retarget();
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.track.downTracks.delete(this);
    this.unsubscribePli();
    this.onClose(this);
  }
}
