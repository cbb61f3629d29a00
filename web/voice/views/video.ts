// Putting an engine's video track on a video element. The engine hands tracks over as opaque values: a media
// room's track attaches itself; a bare MediaStreamTrack goes in as the element's stream.
import { useEffect, type RefObject } from "react";

interface Attachable {
  attach(element: HTMLMediaElement): unknown;
  detach(element: HTMLMediaElement): unknown;
}

const isAttachable = (track: unknown): track is Attachable =>
  !!track &&
  typeof (track as Attachable).attach === "function" &&
  typeof (track as Attachable).detach === "function";

export function attachVideo(track: unknown, el: HTMLVideoElement): () => void {
  if (isAttachable(track)) {
    track.attach(el);
    return () => void track.detach(el);
  }
  if (typeof MediaStreamTrack !== "undefined" && track instanceof MediaStreamTrack) {
    const holds = () => el.srcObject instanceof MediaStream && el.srcObject.getTracks()[0] === track;
    // A new stream on the element would start it over from a black frame.
    if (!holds()) el.srcObject = new MediaStream([track]);
    return () => {
      if (holds()) el.srcObject = null;
    };
  }
  return () => {};
}

/**
 * Keeps the track on the element, and attaches it again whenever `tick` moves (the room changed) in case the
 * engine took it off. Never off and on again in between: that would show black until the next frame, and a media
 * room would pause the stream it no longer sees on any element.
 */
export function useAttachedVideo(
  track: unknown,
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
