import { describe, expect, it } from "vitest";
import { meterStatus, meterView, segmentTones, type MeterInput } from "./mic-meter.ts";
import { smoothLevel, windowLevel } from "./use-mic-test-level.ts";

const base: MeterInput = { mode: "off", thresholdDb: -50, report: null, testLevel: -100, testing: true };
const count = (tones: string[], tone: string) => tones.filter((t) => t === tone).length;

describe("input meter", () => {
  it.each([
    // input, lit accent, lit red, lit grey, status
    [{ testLevel: -5 }, 21, 2, 0, "Fale alguma coisa — a barra deve acender."],
    [{ testLevel: -100 }, 0, 0, 0, "Fale alguma coisa — a barra deve acender."],
    [
      { mode: "manual", testLevel: -60 },
      0,
      0,
      8,
      "Silêncio — abaixo do limiar (-60 dB · limiar -50 dB). Arraste até a barra ficar cinza no silêncio e verde quando falar.",
    ],
    [
      { mode: "manual", testLevel: -30 },
      16,
      0,
      0,
      "Microfone aberto (-30 dB · limiar -50 dB). Arraste até a barra ficar cinza no silêncio e verde quando falar.",
    ],
    [{ mode: "auto", testLevel: -30 }, 16, 0, 0, "Microfone aberto (-30 dB)."],
    [
      { mode: "auto", report: { db: -70, threshold: -45, open: false } },
      0,
      0,
      6,
      "Silêncio — abaixo do limiar (-70 dB · limiar -45 dB).",
    ],
    [{ testing: false, testLevel: -20 }, 0, 0, 0, "Teste pausado."],
    [
      { testing: false, report: { db: -20, threshold: -50, open: true } },
      19,
      0,
      0,
      "Fale alguma coisa — a barra deve acender.",
    ],
  ] as const)("%j", (change, accent, red, grey, status) => {
    const input = { ...base, ...change } as MeterInput;
    const view = meterView(input);
    const tones = segmentTones(input, view);
    expect([count(tones, "accent"), count(tones, "red"), count(tones, "grey")]).toEqual([accent, red, grey]);
    expect(meterStatus(input, view)).toBe(status);
  });

  it("reads a window's level and smooths only the fall", () => {
    expect(windowLevel(new Uint8Array(512).fill(128))).toBe(-100);
    const square = Uint8Array.from({ length: 512 }, (_, i) => (i % 2 ? 192 : 64));
    expect(windowLevel(square)).toBeCloseTo(-6.02, 1);
    expect(smoothLevel(-60, -20)).toBe(-20);
    expect(smoothLevel(-20, -60)).toBeCloseTo(-32);
  });
});
