import { useEffect, useState } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { IDLE_DB } from "./mic-meter.ts";

const PUBLISH_MS = 80;
const WINDOW = 512;

/** The level of one waveform window (bytes centred on 128) in dB, -100 for silence. */
export function windowLevel(samples: Uint8Array): number {
  let sum = 0;
  for (const v of samples) {
    const x = (v - 128) / 128;
    sum += x * x;
  }
  const rms = Math.sqrt(sum / samples.length);
  return rms > 0.000001 ? 20 * Math.log10(rms) : IDLE_DB;
}

/** Rises at once, falls smoothly. */
export const smoothLevel = (previous: number, level: number): number =>
  level > previous ? level : 0.7 * previous + 0.3 * level;

/** The microphone's level in whole dB while `active`, from a capture of the section's own; -100 when idle. */
export function useMicTestLevel(deviceId: string, active: boolean): number {
  const [level, setLevel] = useState(IDLE_DB);
  useEffect(() => {
    if (!active) return;
    let stopped = false;
    let frame = 0;
    let stream: MediaStream | null = null;
    let context: AudioContext | null = null;
    const start = async () => {
      const got = await navigator.mediaDevices.getUserMedia({
        audio: deviceId ? { deviceId: { exact: deviceId } } : true,
      });
      if (stopped) {
        for (const track of got.getTracks()) track.stop();
        return;
      }
      stream = got;
      context = new AudioContext();
      const analyser = context.createAnalyser();
      analyser.fftSize = WINDOW;
      context.createMediaStreamSource(got).connect(analyser);
      const samples = new Uint8Array(WINDOW);
      let smoothed = IDLE_DB;
      let published = -Infinity;
      const tick = (time: number) => {
        analyser.getByteTimeDomainData(samples);
        smoothed = smoothLevel(smoothed, windowLevel(samples));
        if (time - published > PUBLISH_MS) {
          published = time;
          setLevel(Math.round(smoothed));
        }
        frame = requestAnimationFrame(tick);
      };
      frame = requestAnimationFrame(tick);
    };
    start().catch(() => {
      if (!stopped) setLevel(IDLE_DB);
    });
    return () => {
      stopped = true;
      cancelAnimationFrame(frame);
      for (const track of stream?.getTracks() ?? []) track.stop();
      void context?.close().catch(ignoreFailure("the context is dropped either way"));
      setLevel(IDLE_DB);
    };
  }, [deviceId, active]);
  return active ? level : IDLE_DB;
}
