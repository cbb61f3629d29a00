import { describe, expect, it } from "vitest";
import { deviceOptions } from "./VoiceSection.tsx";

const mic = {
  kind: "audioinput",
  title: "Microfone",
  unnamed: "Microfone sem nome",
  none: "Nenhum microfone encontrado",
} as const;

describe("device options", () => {
  it.each([
    [[], [{ value: "", label: "Nenhum microfone encontrado" }]],
    [
      [
        { deviceId: "a", label: "USB" },
        { deviceId: "b", label: "" },
      ],
      [
        { value: "a", label: "USB" },
        { value: "b", label: "Microfone sem nome" },
      ],
    ],
  ])("%j", (devices, options) => {
    expect(deviceOptions(devices, mic)).toEqual(options);
  });
});
