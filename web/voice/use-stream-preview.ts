// A live stream's still preview: the tile peeks at the sharer's screen video now and every 45 s, takes one
// 320 px wide frame and lets the subscription go again.
import { useCallback, useEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import { useVoiceMedia, useMediaTick } from "./media/VoiceMediaContext.tsx";
import type { VideoTrack } from "./media/voice-media.ts";

export const PEEK_EVERY_MS = 45_000;
export const PEEK_GIVE_UP_MS = 8_000;
export const ZERO_WIDTH_RETRY_MS = 200;
export const SNAPSHOT_WIDTH = 320;

export interface StreamPreview {
  snapshot: string | null;
  peeking: boolean;
  videoRef: RefObject<HTMLVideoElement | null>;
}

/**
 * How the views place the hidden element: laid out and inside the viewport but invisible. Adaptive stream pauses a
 * video whose elements are all hidden, and such a peek would never get its frame.
 */
export const PREVIEW_VIDEO_STYLE: CSSProperties = {
  position: "absolute",
  left: 0,
  top: 0,
  width: SNAPSHOT_WIDTH,
  height: 180,
  opacity: 0,
  pointerEvents: "none",
};

export interface PreviewSource {
  peekStream(userId: string, on: boolean): void;
  screenTrackOf(userId: string): VideoTrack | null;
  /** Goes up on every change of the room; the attachment follows it. */
  roomTick: number;
}

/** The frame as a JPEG data URL 320 px wide, or none when the browser cannot encode it. */
export function snapshotOf(video: HTMLVideoElement): string | null {
  try {
    const canvas = document.createElement("canvas");
    canvas.width = SNAPSHOT_WIDTH;
    canvas.height = Math.max(1, Math.round((video.videoHeight / video.videoWidth) * SNAPSHOT_WIDTH));
    const context = canvas.getContext("2d");
    if (!context) return null;
    context.drawImage(video, 0, 0, canvas.width, canvas.height);
    return canvas.toDataURL("image/jpeg", 0.7);
  } catch {
    return null;
  }
}

type FrameVideo = HTMLVideoElement & {
  requestVideoFrameCallback?(callback: () => void): number;
  cancelVideoFrameCallback?(handle: number): void;
};

/** Calls `onFrame` once at the element's first frame; returns the cancel. */
function onFirstFrame(video: FrameVideo, onFrame: () => void): () => void {
  if (typeof video.requestVideoFrameCallback === "function") {
    const handle = video.requestVideoFrameCallback(onFrame);
    return () => video.cancelVideoFrameCallback?.(handle);
  }
  video.addEventListener("loadeddata", onFrame, { once: true });
  return () => video.removeEventListener("loadeddata", onFrame);
}

export function useStreamPreviewFrom(source: PreviewSource, userId: string, enabled: boolean): StreamPreview {
  const { peekStream, screenTrackOf, roomTick } = source;
  const [flag, setFlag] = useState(enabled);
  const [shown, setShown] = useState({ enabled, userId });
  const [snapshot, setSnapshot] = useState<string | null>(null);
  const videoRef = useRef<HTMLVideoElement | null>(null);

  // Enabling (or another user) peeks at once, disabling ends the peek: adjusted while rendering, not after.
  if (shown.enabled !== enabled || shown.userId !== userId) {
    setShown({ enabled, userId });
    setFlag(enabled);
  }

  useEffect(() => {
    if (!enabled) return;
    const timer = setInterval(() => setFlag(true), PEEK_EVERY_MS);
    return () => clearInterval(timer);
  }, [enabled, userId]);

  useEffect(() => {
    if (!flag) return;
    peekStream(userId, true);
    const giveUp = setTimeout(() => setFlag(false), PEEK_GIVE_UP_MS);
    return () => {
      clearTimeout(giveUp);
      peekStream(userId, false);
    };
  }, [flag, userId, peekStream]);

  // Read at each render: the track comes and goes with the room, and every room change renders again.
  const track = flag ? screenTrackOf(userId) : null;

  useEffect(() => {
    const video = videoRef.current;
    if (!flag || !track || !video) return;
    track.attach(video);
    let retry: ReturnType<typeof setTimeout> | undefined;
    let stopWaiting = () => {};
    let done = false;
    const take = () => {
      if (done) return;
      // A frame can arrive before the element knows its size.
      if (video.videoWidth === 0) {
        retry = setTimeout(take, ZERO_WIDTH_RETRY_MS);
        return;
      }
      done = true;
      const image = snapshotOf(video);
      if (image) setSnapshot(image);
      setFlag(false);
    };
    stopWaiting = onFirstFrame(video, take);
    return () => {
      done = true;
      stopWaiting();
      clearTimeout(retry);
      track.detach(video);
    };
  }, [flag, track, roomTick]);

  return { snapshot, peeking: flag && track !== null, videoRef };
}

/** The preview of one user's stream in the current call, for a stream tile while it shows. */
export function useStreamPreview(userId: string, enabled: boolean): StreamPreview {
  const media = useVoiceMedia();
  const roomTick = useMediaTick();
  const peekStream = useCallback((id: string, on: boolean) => media.peekStream(id, on), [media]);
  const screenTrackOf = (id: string) => media.screenTrackOf(id);
  return useStreamPreviewFrom({ peekStream, screenTrackOf, roomTick }, userId, enabled);
}
