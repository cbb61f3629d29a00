import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { VoiceState } from "../../core/records.ts";
import {
  ana,
  fakeCalls,
  makeSignedInSession,
  readyPayload,
  server,
} from "../../core/session/session-fakes.ts";
import { createFakeHost, type FakeHost } from "../../host/fake.ts";
import { callWidgetPeople, onSomeMonitor } from "./call-widget.ts";

let host: FakeHost;
let undo: () => void;

const sala = "s1-sala";
const vs = (userId: string, roomId: string | null, muted = false): VoiceState => ({
  userId,
  roomId,
  muted,
  deafened: false,
  sharing: false,
});
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
const commands = () =>
  host.network.calls
    .map((c) => c.command)
    .filter((c) => c === "show_call_widget" || c === "hide_call_widget");

beforeEach(() => {
  vi.useFakeTimers();
  vi.resetModules();
  localStorage.clear();
  host = createFakeHost();
  host.network.handle("show_call_widget", () => null);
  host.network.handle("hide_call_widget", () => null);
  undo = host.install();
});
afterEach(() => {
  cleanup();
  undo();
  vi.useRealTimers();
});

/** The main window with the controller, its session in a room of `people` besides the user. */
async function mainWindow(people: string[]) {
  const [{ SessionProvider }, { CallWidgetController }] = await Promise.all([
    import("../session/SessionProvider.tsx"),
    import("./CallWidgetController.tsx"),
  ]);
  const calls = fakeCalls();
  const env = makeSignedInSession(ana, [server("s1")], [], {}, { calls: calls.calls });
  const states: unknown[] = [];
  const widget = host.network.window("call-widget");
  await widget.listen("call-widget:state", (e) => void states.push(e.payload));
  render(
    <SessionProvider deps={() => env.deps}>
      <CallWidgetController />
    </SessionProvider>,
  );
  await settle();
  env.gateway.deliver("ready", readyPayload({ voiceStates: people.map((id) => vs(id, sala)) }));
  await settle();
  return { env, states, widget, store: () => env.store };
}

describe("the call widget's controller", () => {
  it("opens in a room, sends its people again on ready, and a close holds for that room only", async () => {
    const m = await mainWindow(["u-bia"]);
    expect(commands()).toEqual(["hide_call_widget"]);
    await act(async () => {
      await m.env.deps.calls.engine.join(sala);
    });
    await settle();
    expect(commands()).toEqual(["hide_call_widget", "show_call_widget"]);
    const people = (m.states.at(-1) as { people: { id: string }[] }).people.map((p) => p.id);
    expect(people).toEqual([ana.id, "u-bia"]);

    const sent = m.states.length;
    await act(() => m.widget.emit("call-widget:ready"));
    expect(m.states.length).toBe(sent + 1);

    await act(() => m.widget.emit("call-widget:closed"));
    await settle();
    expect(commands().at(-1)).toBe("hide_call_widget");
    m.env.gateway.deliver("voiceState", vs("u-caio", sala));
    await settle();
    expect(commands().at(-1)).toBe("hide_call_widget");

    await act(() => m.env.deps.calls.engine.leave());
    await act(() => m.env.deps.calls.engine.join(sala));
    await settle();
    expect(commands().at(-1)).toBe("show_call_widget");
  });

  it("stays shut while switched off, and opens at once when switched back on", async () => {
    localStorage.setItem("dravo.callWidget", "off");
    const m = await mainWindow(["u-bia"]);
    await act(() => m.env.deps.calls.engine.join(sala));
    await settle();
    expect(commands()).toEqual(["hide_call_widget"]);
    const { setCallWidgetEnabled } = await import("./call-widget.ts");
    act(() => setCallWidgetEnabled(true));
    await settle();
    expect(commands()).toEqual(["hide_call_widget", "show_call_widget"]);
  });
});

describe("the call widget's page", () => {
  it("shows ten avatars and the rest as +N, and sizes its window to fit", async () => {
    undo();
    const widget = createFakeHost({ label: "call-widget", network: host.network });
    undo = widget.install();
    const { CallWidgetWindow } = await import("./CallWidgetWindow.tsx");
    render(<CallWidgetWindow />);
    await settle();
    const people = Array.from({ length: 12 }, (_, i) => ({
      id: `u${i}`,
      name: `Pessoa ${i}`,
      image: null,
      muted: false,
      sharing: false,
      speaking: false,
    }));
    await act(() => widget.emit("call-widget:state", { people }));
    await settle();
    expect(document.querySelectorAll("[data-person]")).toHaveLength(10);
    expect(screen.getByText("+2")).toBeTruthy();
    expect(widget.calls.map((c) => c.command)).toContain("plugin:window|set_size");
    const closed = vi.fn();
    await host.listen("call-widget:closed", closed);
    fireEvent.click(screen.getByRole("button", { name: "Esconder até a próxima chamada" }));
    await settle();
    expect(closed).toHaveBeenCalledOnce();
  });

  it("saves the place a burst of moves reached 300 ms after its first move, once per burst", async () => {
    undo();
    const widget = createFakeHost({ label: "call-widget", network: host.network });
    undo = widget.install();
    const { CallWidgetWindow } = await import("./CallWidgetWindow.tsx");
    render(<CallWidgetWindow />);
    await settle();
    const saved = () => localStorage.getItem("dravo.callWidget.position");

    widget.moveTo(100, 50);
    await act(() => vi.advanceTimersByTimeAsync(150));
    widget.moveTo(120, 60);
    await act(() => vi.advanceTimersByTimeAsync(149));
    widget.moveTo(140, 70);
    expect(saved()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(JSON.parse(saved()!)).toEqual({ x: 140, y: 70 });
    // The burst is saved once: nothing writes it again later.
    localStorage.removeItem("dravo.callWidget.position");
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(saved()).toBeNull();

    // A move after the save starts the next burst.
    widget.moveTo(300, 200);
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(saved()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(JSON.parse(saved()!)).toEqual({ x: 300, y: 200 });
  });

  it.each([
    [{ x: -500, y: 40 }, false],
    [{ x: -5, y: 40 }, true],
    [{ x: 1900, y: 40 }, false],
  ])("a saved place %j lies on the monitor: %s", (position, on) => {
    const monitor = {
      name: "m",
      position: { x: 0, y: 0 },
      size: { width: 1920, height: 1080 },
      scaleFactor: 1,
    };
    expect(onSomeMonitor(position, [monitor])).toBe(on);
  });

  it("never shows a muted person speaking", () => {
    const person = { id: "a", name: "A", image: null, deafened: false, sharing: false, isSelf: false };
    expect(
      callWidgetPeople(
        [
          { ...person, muted: true },
          { ...person, id: "b", muted: false },
        ],
        new Set(["a", "b"]),
      ).map((p) => p.speaking),
    ).toEqual([false, true]);
  });
});
