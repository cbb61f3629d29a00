// The user's own browser screen share and camera in the room.
import { Track } from "livekit-client";
import { ignoreFailure } from "../../core/failures.ts";
import { currentPreset, preferMonitorCapture, shareAudioOptions, shareConstraints } from "../share.ts";
import { sharePublishOptions } from "../share-publish.ts";
import type { EngineState } from "./engine-state.ts";

export interface SharingDeps {
  sounds: { shareStart(): void; shareStop(): void };
  /** The browser's display capture; the page's own unless a test hands one in. */
  displayMedia?(options: DisplayMediaStreamOptions): Promise<MediaStream>;
}

const CAMERA_CAPTURE = { resolution: { width: 640, height: 360, frameRate: 20, aspectRatio: 16 / 9 } };

export class Sharing {
  /** Set while the engine itself takes the share down: that is no "share ended" for the session. */
  stopping = false;

  constructor(
    private readonly state: EngineState,
    private readonly deps: SharingDeps,
  ) {}

  get sharing(): boolean {
    return this.state.room?.localParticipant.isScreenShareEnabled ?? false;
  }

  get cameraOn(): boolean {
    return this.state.room?.localParticipant.isCameraEnabled ?? false;
  }

  private preferMonitor(): void {
    if (!this.deps.displayMedia) preferMonitorCapture();
  }

  /** Asks for a source and shares it at the current preset; false when no share came of it. */
  async start(playSound: boolean): Promise<boolean> {
    const room = this.state.room;
    if (!room) return false;
    this.preferMonitor();
    const preset = currentPreset();
    try {
      const audio = shareAudioOptions();
      await room.localParticipant.setScreenShareEnabled(
        true,
        {
          audio: audio ?? false,
          contentHint: preset.hint,
          resolution: { width: preset.width, height: preset.height, frameRate: preset.fps },
        },
        sharePublishOptions(preset),
      );
    } catch {
      // the chooser was cancelled, or the capture or its publication failed: no share
      return false;
    }
    const track = room.localParticipant.getTrackPublication(Track.Source.ScreenShare)?.track;
    await track?.mediaStreamTrack
      .applyConstraints(shareConstraints(preset))
      .catch(ignoreFailure("the encoder keeps its present size; the preset is only a wish"));
    if (playSound) this.deps.sounds.shareStart();
    return true;
  }

  /** Another source, or the same at a new preset; true while a share still runs afterwards. */
  async switchSource(): Promise<boolean> {
    const room = this.state.room;
    if (!room || !this.sharing) return false;
    this.preferMonitor();
    const preset = currentPreset();
    const audio = shareAudioOptions();
    let capture: MediaStream;
    try {
      const request: DisplayMediaStreamOptions = { video: true, audio: audio ?? false };
      capture = await (this.deps.displayMedia
        ? this.deps.displayMedia(request)
        : navigator.mediaDevices.getDisplayMedia(request));
    } catch {
      return true; // cancelled or refused: the running share goes on
    }
    const video = capture.getVideoTracks()[0];
    if (!video) {
      for (const track of capture.getTracks()) track.stop();
      return true;
    }
    this.stopping = true;
    try {
      const participant = room.localParticipant;
      await participant.setScreenShareEnabled(false);
      try {
        video.contentHint = preset.hint;
      } catch {
        // a hint is only advice to the encoder
      }
      await video
        .applyConstraints(shareConstraints(preset))
        .catch(ignoreFailure("the encoder keeps its present size; the preset is only a wish"));
      await participant.publishTrack(video, {
        ...sharePublishOptions(preset),
        source: Track.Source.ScreenShare,
      });
      const sound = capture.getAudioTracks()[0];
      if (sound) {
        await participant
          .publishTrack(sound, { source: Track.Source.ScreenShareAudio, dtx: false })
          .catch(() => sound.stop());
      }
      video.addEventListener(
        "ended",
        () =>
          void participant
            .setScreenShareEnabled(false)
            .catch(ignoreFailure("the shared track has ended; nothing of it is sent any more")),
      );
      return true;
    } catch {
      for (const track of capture.getTracks()) track.stop();
      return false;
    } finally {
      this.stopping = false;
    }
  }

  async stop(): Promise<void> {
    const room = this.state.room;
    if (!room || !this.sharing) return;
    this.stopping = true;
    try {
      await room.localParticipant.setScreenShareEnabled(false);
    } finally {
      this.stopping = false;
    }
    this.deps.sounds.shareStop();
  }

  /** Whether the camera is on afterwards. */
  async setCamera(on: boolean): Promise<boolean> {
    const room = this.state.room;
    if (!room) return false;
    try {
      await room.localParticipant.setCameraEnabled(on, on ? CAMERA_CAPTURE : undefined);
    } catch {
      // no camera, or it was refused: the state below says what is on
    }
    this.state.emit("roomChanged");
    return room.localParticipant.isCameraEnabled;
  }
}
