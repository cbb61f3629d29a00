// The other people's audio on the page: one element per remote audio track, at each person's (or stream's) volume,
// silent while the user is deafened.
import { Track, type RemoteAudioTrack, type RemoteTrack } from "livekit-client";
import { ignoreFailure } from "../../core/failures.ts";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { baseIdentity } from "../identity.ts";
import { clampGain, loadVolumeMap, saveVolumeMap } from "../volumes.ts";
import type { EngineState } from "./engine-state.ts";

export class RemoteAudio {
  readonly userVolumes: Map<string, number> = loadVolumeMap(PREF_KEYS.volumes);
  readonly streamVolumes: Map<string, number> = loadVolumeMap(PREF_KEYS.streamVolumes);
  /** Whether the current room mixes remote audio through web audio; without it an element plays at most at 1. */
  webAudioMix = true;
  readonly #elements = new Map<RemoteTrack, HTMLMediaElement>();
  /** Tracks played silently until the room hands them over, by track id. */
  readonly #drains = new Map<string, HTMLAudioElement>();

  constructor(private readonly state: EngineState) {}

  get elements(): HTMLMediaElement[] {
    return [...this.#elements.values()];
  }

  play(track: RemoteTrack, source: Track.Source, userId: string): void {
    const element = track.attach();
    element.setAttribute("data-dravo-audio", "1");
    document.body.appendChild(element);
    this.#elements.set(track, element);
    this.applyVolume(track, source, userId);
    this.undrain(track.mediaStreamTrack.id);
  }

  /**
   * Plays a remote audio track silently until the room hands it over. The browser buffers a track's sound until
   * something plays it: a track held back through a reconnection would start seconds late and sped up. Played out
   * meanwhile, it is live when it is heard.
   */
  drain(track: MediaStreamTrack): void {
    if (track.kind !== "audio" || this.#drains.has(track.id) || track.readyState === "ended") return;
    const element = document.createElement("audio");
    element.muted = true;
    element.srcObject = new MediaStream([track]);
    this.#drains.set(track.id, element);
    track.addEventListener("ended", () => this.undrain(track.id), { once: true });
    void (async () => element.play())().catch(
      ignoreFailure("a track not played meanwhile is only heard late"),
    );
  }

  /** The track is handed over, refused or gone: its silent playing ends. */
  undrain(trackId: string): void {
    const element = this.#drains.get(trackId);
    if (!element) return;
    this.#drains.delete(trackId);
    element.pause();
    element.srcObject = null;
  }

  stop(track: RemoteTrack): void {
    this.undrain(track.mediaStreamTrack.id);
    this.#elements.get(track)?.remove();
    this.#elements.delete(track);
  }

  /** Every element off the page, with the room they played. */
  stopAll(): void {
    for (const [track, element] of this.#elements) {
      track.detach(element);
      element.remove();
    }
    this.#elements.clear();
    for (const trackId of [...this.#drains.keys()]) this.undrain(trackId);
  }

  getUserVolume(userId: string): number {
    return this.userVolumes.get(userId) ?? 1;
  }

  setUserVolume(userId: string, gain: number): void {
    this.storeGain(this.userVolumes, PREF_KEYS.volumes, userId, gain);
  }

  getStreamVolume(userId: string): number {
    return this.streamVolumes.get(userId) ?? 1;
  }

  setStreamVolume(userId: string, gain: number): void {
    this.storeGain(this.streamVolumes, PREF_KEYS.streamVolumes, userId, gain);
  }

  private storeGain(volumes: Map<string, number>, key: string, userId: string, gain: number): void {
    volumes.set(userId, clampGain(gain));
    saveVolumeMap(key, volumes);
    this.applyAll();
  }

  private applyVolume(track: RemoteTrack, source: Track.Source, userId: string): void {
    if (track.kind !== Track.Kind.Audio) return;
    const gain = this.state.deafened
      ? 0
      : source === Track.Source.ScreenShareAudio
        ? this.getStreamVolume(userId)
        : this.getUserVolume(userId);
    // A plain media element cannot go above full volume (it throws); only the web-audio mix can amplify.
    (track as RemoteAudioTrack).setVolume(this.webAudioMix ? gain : Math.min(gain, 1));
  }

  applyAll(): void {
    const room = this.state.room;
    if (!room) return;
    for (const participant of room.remoteParticipants.values()) {
      const base = baseIdentity(participant.identity);
      for (const publication of participant.audioTrackPublications.values()) {
        if (publication.track) this.applyVolume(publication.track, publication.source, base);
      }
    }
  }
}
