// How a browser screen share is published: the preset's encoding and the extra low layer. Apart from the share
// preferences because it needs the media library, which the settings must not pull in.
import { VideoPreset, type TrackPublishOptions } from "livekit-client";
import { SCREEN_LOW_LAYER, shareCodec, type SharePreset } from "./share.ts";

export function sharePublishOptions(preset: SharePreset): TrackPublishOptions {
  const low = SCREEN_LOW_LAYER;
  return {
    screenShareEncoding: { maxBitrate: preset.bitrate, maxFramerate: preset.fps },
    degradationPreference: preset.hint === "motion" ? "maintain-framerate" : "maintain-resolution",
    simulcast: true,
    screenShareSimulcastLayers: [new VideoPreset(low.width, low.height, low.bitrate, low.fps, low.priority)],
    videoCodec: shareCodec(),
  };
}
