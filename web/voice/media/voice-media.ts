// The call's media as the voice views see them: each person's camera and screen track, a screen's statistics, the
// peeks of the stream previews, and the press that lets the page play sound. The engine answers; until it is there
// (or out of a room) nothing has media.
import type { ScreenStats } from "../stream-stats.ts";

/** A video track as the views put it on an element; the room library's tracks are these. */
export interface VideoTrack {
  attach(element: HTMLMediaElement): HTMLMediaElement;
  detach(element: HTMLMediaElement): HTMLMediaElement;
}

export type VideoSource = "camera" | "screen";

export interface VoiceMedia {
  /** Goes up whenever the room's tracks may have changed: the views read theirs again. */
  mediaTick(): number;
  onMediaChange(listener: () => void): () => void;
  cameraTrackOf(userId: string): VideoTrack | null;
  screenTrackOf(userId: string): VideoTrack | null;
  screenStatsOf(userId: string): Promise<ScreenStats | null>;
  /** Fetches a stream's video for a moment (a preview's frame) without watching it. */
  peekStream(userId: string, on: boolean): void;
  unblockAudio(): Promise<void>;
}

/** Media where there is no room: no tracks, no statistics, nothing that changes. */
export const noMedia: VoiceMedia = {
  mediaTick: () => 0,
  onMediaChange: () => () => {},
  cameraTrackOf: () => null,
  screenTrackOf: () => null,
  screenStatsOf: async () => null,
  peekStream: () => {},
  unblockAudio: async () => {},
};

export function videoTrackOf(media: VoiceMedia, source: VideoSource, userId: string): VideoTrack | null {
  return source === "camera" ? media.cameraTrackOf(userId) : media.screenTrackOf(userId);
}
