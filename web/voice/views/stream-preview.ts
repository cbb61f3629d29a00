// The blurred picture of a stream the user does not watch. Until the engine takes preview frames itself this
// answers with no picture, which the tile shows as its dimmed backdrop.
import { useRef, type CSSProperties } from "react";

export interface StreamPreview {
  snapshot: string | null;
  peeking: boolean;
  videoRef: React.RefObject<HTMLVideoElement | null>;
}

export function useStreamPreview(_userId: string, _enabled: boolean): StreamPreview {
  const videoRef = useRef<HTMLVideoElement>(null);
  return { snapshot: null, peeking: false, videoRef };
}

/** Laid out but invisible: a video hidden outright would never give its frame. */
export const PREVIEW_VIDEO_STYLE: CSSProperties = {
  position: "absolute",
  left: 0,
  top: 0,
  width: 320,
  height: 180,
  opacity: 0,
  pointerEvents: "none",
};
