// Putting a video track on a video element.
import { useEffect, type RefObject } from "react";
import type { VideoTrack } from "../media/voice-media.ts";

export function attachVideo(track: VideoTrack, el: HTMLVideoElement): () => void {
  track.attach(el);
  return () => void track.detach(el);
}

/**
 * Keeps the track on the element, and attaches it again whenever `tick` moves (the room changed) in case the
 * engine took it off. Never off and on again in between: that would show black until the next frame, and a media
 * room would pause the stream it no longer sees on any element.
 */
export function useAttachedVideo(
  track: VideoTrack | null,
  ref: RefObject<HTMLVideoElement | null>,
  tick: number,
): void {
  useEffect(() => {
    const el = ref.current;
    if (!el || !track) return;
    return attachVideo(track, el);
  }, [track, ref]);
  useEffect(() => {
    const el = ref.current;
    if (el && track) attachVideo(track, el);
    // Only the room's changes call for it; the effect above follows the track.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tick]);
}
