// An engine over fake rooms and a silent audio context, recording every event it emits.
import { vi } from "vitest";
import { createAudioProbe } from "../audio-probe.ts";
import { VoiceEngine, type VoiceEngineDeps, type VoiceEvents } from "../voice-engine.ts";
import { FakeAudioContext, asAudioContext } from "./fake-audio.ts";
import { FakeRooms } from "./fake-room.ts";

export type Seen = [keyof VoiceEvents, unknown];

export function setup(
  options: Partial<
    Pick<VoiceEngineDeps, "displayMedia" | "loadMicChain" | "userMedia" | "createAudioContext">
  > = {},
) {
  const rooms = new FakeRooms();
  const ctx = new FakeAudioContext();
  const sounds = { join: vi.fn(), leave: vi.fn(), shareStart: vi.fn(), shareStop: vi.fn() };
  const probe = createAudioProbe({ now: () => 0, window, probeMode: false });
  const log = { info: vi.fn(), warn: vi.fn() };
  const getRoomToken = vi.fn(async (roomId: string) => ({
    livekitUrl: "ws://127.0.0.1:7880",
    token: `secret-token-${roomId}`,
  }));
  const engine = new VoiceEngine({
    createRoom: rooms.create,
    getRoomToken,
    sounds,
    probe,
    log,
    createAudioContext: () => asAudioContext(ctx),
    now: () => Date.now(),
    ...options,
  });
  const seen: Seen[] = [];
  const names: (keyof VoiceEvents)[] = [
    "connected",
    "reconnecting",
    "reconnected",
    "disconnected",
    "shareEnded",
    "speakingChanged",
    "audioBlocked",
    "latency",
  ];
  for (const name of names) engine.on(name, ((arg: unknown) => seen.push([name, arg])) as never);
  return { engine, rooms, ctx, sounds, probe, log, getRoomToken, seen };
}

export type Setup = ReturnType<typeof setup>;
