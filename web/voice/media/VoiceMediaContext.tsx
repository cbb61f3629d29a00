// The voice views' door to the call's media: the main window hands in its engine's, a test a fake.
import { createContext, useCallback, useContext, useSyncExternalStore, type ReactNode } from "react";
import { noMedia, videoTrackOf, type VideoSource, type VideoTrack, type VoiceMedia } from "./voice-media.ts";

const VoiceMediaContext = createContext<VoiceMedia>(noMedia);

export function VoiceMediaProvider({ media, children }: { media: VoiceMedia; children: ReactNode }) {
  return <VoiceMediaContext.Provider value={media}>{children}</VoiceMediaContext.Provider>;
}

export function useVoiceMedia(): VoiceMedia {
  return useContext(VoiceMediaContext);
}

/** The media's change count: a view that reads tracks renders again when it moves. */
export function useMediaTick(): number {
  const media = useVoiceMedia();
  const subscribe = useCallback((listener: () => void) => media.onMediaChange(listener), [media]);
  return useSyncExternalStore(subscribe, () => media.mediaTick());
}

/** A person's camera or screen track while `enabled`, read again at every change of the room. */
export function useVideoTrack(
  source: VideoSource,
  userId: string,
  enabled = true,
): { track: VideoTrack | null; tick: number } {
  const media = useVoiceMedia();
  const tick = useMediaTick();
  return { track: enabled ? videoTrackOf(media, source, userId) : null, tick };
}
