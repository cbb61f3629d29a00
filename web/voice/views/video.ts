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
    el.srcObject = new MediaStream([track]);
    return () => {
      if (el.srcObject instanceof MediaStream && el.srcObject.getTracks()[0] === track) el.srcObject = null;
    };
  }
  return () => {};
}

/** Keeps the track on the element; attached again whenever `tick` moves (the room changed). */
export function useAttachedVideo(
  track: unknown,
  ref: RefObject<HTMLVideoElement | null>,
  tick: number,
): void {
  useEffect(() => {
    const el = ref.current;
    if (!el || !track) return;
    return attachVideo(track, el);
  }, [track, ref, tick]);
}
