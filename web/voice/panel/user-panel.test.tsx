import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SessionApi } from "../../core/session/ports.ts";
import {
  ana,
  fakeCalls,
  FakeCallEngine,
  FakeCallSettings,
  makeSignedInSession,
  readyPayload,
  server,
} from "../../core/session/session-fakes.ts";
import type { MonitorInfo, WindowInfo } from "../../shell/platform/records.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import type { ShareKind } from "../../shell/platform/types.ts";
import { PAGE_EVENTS } from "../../shell/prefs/keys.ts";
import { SessionProvider, useSession } from "../../shell/session/SessionProvider.tsx";
import type { Session } from "../../core/session/session.ts";
import { ShareSourcePicker, type PickerBridge } from "../share/ShareSourcePicker.tsx";
import { micTestLevelListeners } from "../mic-levels.ts";
import { platform } from "../../shell/platform/platform.ts";
import { CallStageControls } from "../views/CallControls.tsx";
import { UserPanel } from "./UserPanel.tsx";

const gatos = server("s1");
const sala = gatos.voiceRooms[0]!;

class TestSettings extends FakeCallSettings {
  testing = 0;
  override startMicTest = async () => {
    this.testing++;
    return true;
  };
  override stopMicTest = () => void this.testing--;
}

async function panel(shareKind: ShareKind, api: Partial<SessionApi> = {}, ui?: React.ReactNode) {
  const engine = new FakeCallEngine();
  const settings = new TestSettings();
  const calls = fakeCalls(engine, settings);
  const env = makeSignedInSession(
    ana,
    [gatos],
    [],
    { getScreenToken: async () => ({ livekitUrl: "ws://x", token: "t" }), ...api },
    { calls: calls.calls },
  );
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        {ui ?? <UserPanel shareKind={shareKind} accounts={() => []} openSettings={() => {}} />}
      </LayoutProvider>
    </SessionProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  act(() => {
    env.gateway.deliver("status", "connected");
    env.gateway.deliver("ready", readyPayload({ servers: [gatos] }));
  });
  await act(() => env.store.joinRoom(sala.id));
  return { env, engine, settings, calls };
}

const setup = () => act(() => void window.dispatchEvent(new Event(PAGE_EVENTS.shareSetup)));
const dialog = (name: string) => screen.queryByRole("dialog", { name });

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("user panel", () => {
  it("shows the call's state with its latency, and mutes and deafens from the strip", async () => {
    const { env } = await panel("none");
    expect(screen.getByText("Em voz")).toBeTruthy();
    act(() => (env.deps.calls.engine as FakeCallEngine).fire("latency", 42));
    expect(screen.getByText("Em voz · 42 ms")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Mutar" }));
    expect(screen.getByText("Mudo")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Ensurdecer" }));
    expect(screen.getByText("Ensurdecido")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Desmutar" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("shows the call reconnecting, without the stale latency, while its media connection is lost", async () => {
    const { engine } = await panel("none");
    const line = () => document.querySelector(".m2-voice-state")?.textContent;
    act(() => engine.fire("latency", 42));
    expect(line()).toBe("Em voz · 42 ms");
    act(() => engine.fire("reconnecting", sala.id));
    expect(line()).toBe("Reconectando…");
    // The probe's figures wait for the room; the one before the loss is not shown again.
    act(() => engine.fire("reconnected", sala.id));
    expect(line()).toBe("Em voz");
    act(() => engine.fire("reconnecting", sala.id));
    act(() => engine.fire("disconnected", null));
    expect(document.querySelector(".m2-voice-state")).toBeNull();
  });

  it("answers the toolbar's share request: the quality dialog, then the running share's options", async () => {
    localStorage.setItem("dravo.sharePreset", "1080p30");
    const { engine } = await panel("browser");
    setup();
    const quality = dialog("Compartilhar tela")!;
    expect(quality.querySelector('[aria-pressed="true"]')?.textContent).toBe("1080p");
    expect(screen.getByRole("button", { name: "30 fps" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "480p" }));
    fireEvent.click(screen.getByRole("button", { name: "60 fps" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Transmitir" })));
    expect(localStorage.getItem("dravo.sharePreset")).toBe("480p60");
    expect(engine.sharing).toBe(true);
    expect(dialog("Compartilhar tela")).toBeNull();

    setup();
    expect(dialog("Transmissão")).toBeTruthy();
    // The current choice needs no applying.
    expect(screen.getByText("Mude a qualidade e toque em Aplicar.")).toBeTruthy();
    setup();
    expect(dialog("Transmissão")).toBeNull();
  });

  it("closes a popover on Escape and on a press outside, but not on the press that opened it", async () => {
    await panel("none");
    const button = screen.getByRole("button", { name: "Supressão de ruído e teste do microfone" });
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    fireEvent.mouseDown(document.body);
    // The outside listener arrives after the opening event, so this press was not counted.
    expect(dialog("Supressão de ruído")).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.mouseDown(document.body);
    expect(dialog("Supressão de ruído")).toBeNull();
    fireEvent.click(button);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(dialog("Supressão de ruído")).toBeNull();
  });

  it.each<[string, ShareKind, string, string]>([
    ["the noise button", "browser", "Supressão de ruído e teste do microfone", "Supressão de ruído"],
    ["the name", "browser", "Meu perfil e status", "Meu perfil"],
    ["the panel's share button", "browser", "Opções da transmissão", "Transmissão"],
    ["the call toolbar's share button", "browser", "Opções da transmissão", "Transmissão"],
    ["the call toolbar's share button", "native", "Opções da transmissão", "Zevura Ridaz"],
  ])("%s (%s share) closes the popover it opened, on a real press", async (where, kind, button, popover) => {
    const held = platform.shareKind;
    (platform as { shareKind: ShareKind }).shareKind = kind;
    try {
      const seen: { session: Session | null } = { session: null };
      function Grab() {
        const session = useSession();
        useEffect(() => void (seen.session = session));
        return null;
      }
      const { engine } = await panel(
        kind,
        {},
        <>
          <Grab />
          <UserPanel shareKind={kind} accounts={() => []} openSettings={() => {}} />
          <CallStageControls roomId={sala.id} />
        </>,
      );
      await act(async () => {
        if (kind === "native") await seen.session!.startNativeShare(0, 1280, 720, 60, true);
        engine.sharing = kind === "browser";
        engine.fire("roomChanged");
      });
      const buttons = () => screen.getAllByTitle(button);
      const target = () => (where.includes("toolbar") ? buttons().at(-1)! : buttons()[0]!);
      const press = async () => {
        fireEvent.mouseDown(target());
        fireEvent.click(target());
        await act(() => vi.advanceTimersByTimeAsync(0));
      };
      await press();
      expect(dialog(popover)).toBeTruthy();
      await press();
      expect(dialog(popover)).toBeNull();
    } finally {
      (platform as { shareKind: ShareKind }).shareKind = held;
    }
  });

  it("moves the test meter with the test's levels, and ending the call closes the popover and stops the test", async () => {
    const { env, settings } = await panel("none");
    fireEvent.click(screen.getByRole("button", { name: "Supressão de ruído e teste do microfone" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Testar" })));
    expect(settings.testing).toBe(1);
    const meter = screen.getByRole("meter");
    expect(meter.dataset.lit).toBe("0");
    act(() => micTestLevelListeners.forEach((hear) => hear({ db: -45, threshold: -50, open: true })));
    expect(meter.dataset.lit).toBe("10");
    await act(() => env.store.leaveRoom());
    expect(dialog("Supressão de ruído")).toBeNull();
    expect(settings.testing).toBe(0);
  });
});

const monitor = (index: number, over: Partial<MonitorInfo> = {}): MonitorInfo => ({
  index,
  name: "",
  width: 2560,
  height: 1440,
  refreshRate: 0,
  ...over,
});
const win = (hwnd: string): WindowInfo => ({
  hwnd,
  title: `Janela ${hwnd}`,
  app: "app",
  pid: 1,
  width: 1366,
  height: 768,
});

function fakeBridge(over: Partial<PickerBridge> = {}): PickerBridge {
  return {
    os: "linux",
    listMonitors: async () => [monitor(0), monitor(1, { name: "DP-2", refreshRate: 144 })],
    monitorPreviews: async () => ["data:image/bmp;base64,AA"],
    listWindows: async () => [win("11"), win("22")],
    windowPreviews: async () => [],
    ...over,
  };
}

function Picker({ bridge, open = true }: { bridge: PickerBridge; open?: boolean }) {
  return <ShareSourcePicker open={open} onClose={() => {}} bridge={bridge} />;
}

describe("share source picker", () => {
  it("starts the chosen monitor at an even size of the same aspect, and shows a native failure under the options", async () => {
    const startNativeShare = vi.fn(async () => {
      throw "Já tem uma transmissão rodando — pare antes de começar outra.";
    });
    const { calls } = await panel("native", {}, <Picker bridge={fakeBridge()} />);
    calls.calls.native.startNativeShare = startNativeShare;
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("🖥 Tela 2 — DP-2")).toBeTruthy();
    expect(screen.getByText("2560×1440 @ 60Hz")).toBeTruthy();
    expect(screen.getAllByText("carregando…")).toHaveLength(1);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Transmitir" })));
    expect(startNativeShare).toHaveBeenCalledWith(
      expect.objectContaining({
        monitorIndex: 0,
        windowHwnd: null,
        width: 1280,
        height: 720,
        fps: 60,
        audio: true,
      }),
    );
    expect(screen.getByRole("alert").textContent).toBe(
      "Já tem uma transmissão rodando — pare antes de começar outra.",
    );
  });

  it("names the system it captures from, as the program's other texts do", async () => {
    await panel("native", {}, <Picker bridge={fakeBridge()} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const dialog = () => screen.getByRole("dialog", { name: "Compartilhar tela" }).textContent ?? "";
    expect(dialog()).toContain("Captura direto do Linux: sem barra nem seletor do navegador.");
    await act(async () => fireEvent.click(screen.getByRole("tab", { name: "Uma janela" })));
    expect(dialog()).toContain("em tela cheia exclusiva o Linux não deixa capturar a janela sozinha.");
    expect(dialog()).toContain("música, navegador e notificações do Linux ficam de fora");
    expect(dialog()).not.toContain("Windows");
  });

  it("keeps the button disabled without monitors, in both tabs", async () => {
    await panel("native", {}, <Picker bridge={fakeBridge({ listMonitors: async () => [] })} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("Nenhum monitor encontrado…")).toBeTruthy();
    const start = () => screen.getByRole("button", { name: "Transmitir" }) as HTMLButtonElement;
    expect(start().disabled).toBe(true);
    await act(async () => fireEvent.click(screen.getByRole("tab", { name: "Uma janela" })));
    expect(start().disabled).toBe(true);
  });

  it("shows a failed monitor or window list under the options, the grid keeping its empty text", async () => {
    const bridge = fakeBridge({
      listMonitors: () => Promise.reject("sem acesso ao servidor gráfico"),
      listWindows: () => Promise.reject(new Error("")),
    });
    await panel("native", {}, <Picker bridge={bridge} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("Nenhum monitor encontrado…")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe("sem acesso ao servidor gráfico");
    await act(async () => fireEvent.click(screen.getByRole("tab", { name: "Uma janela" })));
    expect(screen.getByText("Procurando janelas abertas…")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe("Não deu certo.");
  });

  it("drops a window list that comes after the tab was left, and moves a vanished window's selection to the first", async () => {
    let answer: (list: WindowInfo[]) => void = () => {};
    const lists = [
      () => new Promise<WindowInfo[]>((resolve) => (answer = resolve)),
      async () => [win("11"), win("22")],
      async () => [win("33"), win("11")],
    ];
    const bridge = fakeBridge({ listWindows: () => lists.shift()!() });
    await panel("native", {}, <Picker bridge={bridge} />);
    const tab = (name: string) => act(async () => fireEvent.click(screen.getByRole("tab", { name })));
    await tab("Uma janela");
    await tab("Tela inteira");
    await act(async () => answer([win("99")]));
    await tab("Uma janela");
    expect(screen.queryByText("Janela 99")).toBeNull();
    fireEvent.click(screen.getByText("Janela 22"));
    await tab("Tela inteira");
    await tab("Uma janela");
    const selected = document.querySelector('[aria-pressed="true"] .truncate');
    expect(screen.getByText("Janela 33").closest("button")?.getAttribute("aria-pressed")).toBe("true");
    expect(selected?.textContent).toBe("Janela 33");
    expect(screen.getAllByText("sem prévia")).toHaveLength(2);
  });
});
