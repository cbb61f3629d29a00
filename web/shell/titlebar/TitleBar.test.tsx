import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Access, Bootstrap } from "../../core/records.ts";
import { makeSession } from "../../core/session/session-fakes.ts";
import { createFakeHost, type FakeHost } from "../../host/fake.ts";
import { dm, person, testServer } from "../switcher/switcher-fixtures.ts";

const me = person("me", "Eu");
const gatos = testServer("s1", "Gatos", { text: ["geral"] });

let host: FakeHost;
let undo: () => void;

// The bridge is chosen when its module is evaluated: load the views after the fake shell is in place.
async function show(options: { autoUpdate?: boolean } = {}) {
  if (options.autoUpdate === false) localStorage.setItem("dravo.autoUpdate", "false");
  const [{ SessionProvider }, { TitleBar }] = await Promise.all([
    import("../session/SessionProvider.tsx"),
    import("./TitleBar.tsx"),
  ]);
  const access: Access = { user: me, admin: false, perms: [], nativeShare: false, game: false };
  const boot: Bootstrap = {
    user: me,
    servers: [gatos],
    dms: [dm("d1", person("bia", "Bia"))],
    friends: { friends: [], incoming: [], outgoing: [] },
  };
  const env = makeSession({ getAccess: async () => access, getBootstrap: async () => boot });
  render(
    <SessionProvider deps={() => env.deps}>
      <TitleBar />
    </SessionProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
}

const windowCalls = () => host.calls.map((c) => c.command).filter((c) => c.startsWith("plugin:window|"));

beforeEach(() => {
  vi.useFakeTimers();
  vi.resetModules();
  localStorage.clear();
  host = createFakeHost();
  undo = host.install();
});
afterEach(() => {
  cleanup();
  undo();
  vi.useRealTimers();
});

describe("title bar in the desktop program", () => {
  it("names the place and drives the window with its buttons and its drag region", async () => {
    await show();
    expect(screen.getByText("Murvela")).toBeTruthy();
    expect(screen.getByText("Gatos")).toBeTruthy();
    expect(screen.getByText("#geral")).toBeTruthy();
    for (const label of ["Minimizar", "Maximizar", "Fechar"]) {
      fireEvent.click(screen.getByRole("button", { name: label }));
    }
    fireEvent.mouseDown(screen.getByText("Murvela"));
    fireEvent.mouseDown(document.querySelector(".m2-titlebar svg path")!);
    // A press on a button is a press, not a drag.
    fireEvent.mouseDown(screen.getByRole("button", { name: "Fechar" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(windowCalls()).toEqual([
      "plugin:window|minimize",
      "plugin:window|toggle_maximize",
      "plugin:window|close",
      "plugin:window|start_dragging",
      "plugin:window|start_dragging",
    ]);
  });

  it("offers a found update when automatic updating is off, and restarts into it on a click", async () => {
    host.network.update = { version: "0.2.0", chunks: [50, 50] };
    await show({ autoUpdate: false });
    const button = screen.getByRole("button", { name: "Atualizar para v0.2.0" });
    fireEvent.click(button);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(host.network.installed).toEqual(["0.2.0"]);
    expect(host.network.restarts).toBe(1);
  });

  it("updates and restarts at start on its own, outside a voice room", async () => {
    host.network.update = { version: "0.2.0" };
    await show();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(host.network.installed).toEqual(["0.2.0"]);
    expect(host.network.restarts).toBe(1);
  });
});
