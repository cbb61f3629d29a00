// Call media for the views' tests: the people in `cameras` and `screens` have a track of that kind, one each and
// the same at every read; `changed` is the room's change.
import type { VideoTrack, VoiceMedia } from "../media/voice-media.ts";
import type { ScreenStats } from "../stream-stats.ts";

export class FakeVoiceMedia implements VoiceMedia {
  readonly cameras = new Set<string>();
  readonly screens = new Set<string>();
  readonly stats = new Map<string, ScreenStats>();
  readonly peeks: [string, boolean][] = [];
  unblocked = 0;
  readonly #tracks = new Map<string, VideoTrack>();
  readonly #listeners = new Set<() => void>();
  #tick = 0;

  changed(): void {
    this.#tick++;
    for (const listener of [...this.#listeners]) listener();
  }

  mediaTick(): number {
    return this.#tick;
  }

  onMediaChange(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  }

  private track(key: string): VideoTrack {
    let track = this.#tracks.get(key);
    if (!track) {
      track = { attach: (element) => element, detach: (element) => element };
      this.#tracks.set(key, track);
    }
    return track;
  }

  cameraTrackOf(userId: string): VideoTrack | null {
    return this.cameras.has(userId) ? this.track(`camera ${userId}`) : null;
  }

  screenTrackOf(userId: string): VideoTrack | null {
    return this.screens.has(userId) ? this.track(`screen ${userId}`) : null;
  }

  async screenStatsOf(userId: string): Promise<ScreenStats | null> {
    return this.stats.get(userId) ?? null;
  }

  peekStream(userId: string, on: boolean): void {
    this.peeks.push([userId, on]);
  }

  async unblockAudio(): Promise<void> {
    this.unblocked++;
  }
}
