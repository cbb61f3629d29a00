import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { makeSignedInSession } from "../../core/session/session-fakes.ts";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { person } from "../../shell/switcher/switcher-fixtures.ts";
import { mixOffEnabled } from "../../voice/audio-probe.ts";
import { Room } from "livekit-client";
import { deviceOptions, PhoneAudioOutput, VoiceSection } from "./VoiceSection.tsx";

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

describe("the device pickers", () => {
  it("say nothing about the devices until they are listed, then name them or say there are none", async () => {
    const listed = new Map<string, (devices: MediaDeviceInfo[]) => void>();
    const list = vi
      .spyOn(Room, "getLocalDevices")
      .mockImplementation((kind) => new Promise((resolve) => listed.set(kind!, resolve)));
    const env = makeSignedInSession(person("ana", "Ana"), [], []);
    render(
      <SessionProvider deps={() => env.deps}>
        <VoiceSection />
      </SessionProvider>,
    );
    const picker = (name: string) => screen.getByRole("button", { name });
    expect([picker("Microfone").textContent, picker("Saída de áudio").textContent]).toEqual(["—", "—"]);
    // the engine that lists them is fetched first
    await waitFor(() => expect(listed.size).toBe(2));
    listed.get("audioinput")!([{ deviceId: "usb", label: "USB" } as MediaDeviceInfo]);
    listed.get("audiooutput")!([]);
    await waitFor(() => expect(picker("Microfone").textContent).toBe("USB"));
    expect(picker("Saída de áudio").textContent).toBe("Nenhuma saída encontrada");
    list.mockRestore();
    cleanup();
  });
});

describe("the phone browsers' audio output block", () => {
  it("marks the requested echo mode with its hint, and holds the mixing switch", async () => {
    render(<PhoneAudioOutput />);
    expect(screen.getByText("Saída de áudio no celular (em teste)")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Do aparelho" }));
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Do aparelho" }).getAttribute("aria-pressed")).toBe("true"),
    );
    expect(screen.getByRole("button", { name: "Padrão" }).getAttribute("aria-pressed")).toBe("false");
    expect(
      screen.getByText(
        "Cancelamento de eco do próprio celular. A aposta é que o som saia no fone de encostar no ouvido. Entre numa chamada com o microfone ligado para ver o que o navegador aceitou.",
      ),
    ).toBeTruthy();
    const hold = screen.getByRole("checkbox", { name: /Segurar o áudio com o navegador minimizado/ });
    fireEvent.click(hold);
    expect((hold as HTMLInputElement).checked).toBe(true);
    expect(mixOffEnabled()).toBe(true);
    cleanup();
  });
});
