import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Bootstrap, Quest } from "../../core/records.ts";
import { emptyFriendLists } from "../../core/records.ts";
import { ana, server } from "../../core/session/session-fakes.ts";

// The overlay's own gateway connection, played by the test.
const gateway = vi.hoisted(() => ({
  handlers: new Map<string, (payload: never) => void>(),
  started: 0,
  stopped: 0,
}));
vi.mock("../../core/gateway-client.ts", () => ({
  GatewayClient: class {
    on(name: string, callback: (payload: never) => void) {
      gateway.handlers.set(name, callback);
      return () => gateway.handlers.delete(name);
    }
    start() {
      gateway.started++;
    }
    stop() {
      gateway.stopped++;
    }
  },
}));

const { api } = await import("../../core/api.ts");
const { tokenStore } = await import("../../core/token-store.ts");
const { OverlayWindow } = await import("./OverlayWindow.tsx");

const quest = (id: string, title: string, done = false, serverId = "s1"): Quest => ({
  id,
  serverId,
  title,
  done,
  doneBy: null,
  createdBy: "u-ana",
  createdAt: Date.UTC(2026, 11, 1, 10),
});
const boot = (servers = [server("s1", { name: "Gatos" }), server("s2", { name: "Cães" })]): Bootstrap => ({
  user: ana,
  servers,
  dms: [],
  friends: emptyFriendLists(),
});
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const rowTitles = () =>
  screen
    .queryAllByRole("button")
    .filter((b) => b.getAttribute("aria-label") !== "Fechar overlay")
    .map((b) => b.textContent);
const heading = () => document.querySelector("[data-drag-region] span.truncate")?.textContent;

beforeEach(() => {
  localStorage.clear();
  gateway.handlers.clear();
  gateway.started = 0;
  gateway.stopped = 0;
  vi.spyOn(api, "getBootstrap").mockResolvedValue(boot());
  vi.spyOn(api, "getQuests").mockResolvedValue({ quests: [] });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("quests overlay", () => {
  it("asks for a server when none is open in the main window, and runs its gateway only while shown", async () => {
    const { unmount } = render(<OverlayWindow />);
    await settle();
    expect(heading()).toBe("Missões");
    expect(screen.getByText("Abra um servidor na janela principal.")).toBeTruthy();
    expect(api.getQuests).not.toHaveBeenCalled();
    expect(gateway.started).toBe(1);
    unmount();
    expect(gateway.stopped).toBe(1);
  });

  it("asks the service nothing before the window has the signed-in token from protected storage", async () => {
    localStorage.setItem("dravo.activeServerId", "s1");
    let loaded!: () => void;
    vi.spyOn(tokenStore, "load").mockReturnValue(new Promise<void>((resolve) => (loaded = resolve)));
    vi.mocked(api.getQuests).mockResolvedValue({ quests: [quest("q1", "Comprar ração")] });
    render(<OverlayWindow />);
    await settle();
    expect(api.getBootstrap).not.toHaveBeenCalled();
    expect(api.getQuests).not.toHaveBeenCalled();
    expect(gateway.started).toBe(0);

    loaded();
    await settle();
    expect(gateway.started).toBe(1);
    expect(heading()).toBe("Gatos");
    expect(rowTitles()).toEqual(["Comprar ração"]);
  });

  it("says so when the servers cannot be loaded", async () => {
    vi.mocked(api.getBootstrap).mockRejectedValue(new Error("offline"));
    render(<OverlayWindow />);
    await settle();
    expect(screen.getByText("Sem conexão.")).toBeTruthy();
    expect(screen.queryByText("Abra um servidor na janela principal.")).toBeNull();
  });

  it("lists the open server's quests, open ones first, and flips one at once whatever the service answers", async () => {
    localStorage.setItem("dravo.activeServerId", "s1");
    vi.mocked(api.getQuests).mockResolvedValue({
      quests: [
        quest("q1", "Lavar a louça", true),
        quest("q2", "Comprar ração"),
        quest("q3", "Regar as plantas"),
      ],
    });
    const update = vi.spyOn(api, "updateQuest").mockRejectedValue(new Error("offline"));
    render(<OverlayWindow />);
    await settle();
    expect(heading()).toBe("Gatos");
    expect(rowTitles()).toEqual(["Comprar ração", "Regar as plantas", "✓Lavar a louça"]);
    expect(screen.getByText("2")).toBeTruthy();

    fireEvent.click(screen.getByText("Comprar ração"));
    expect(update).toHaveBeenCalledWith("q2", { done: true });
    await settle();
    expect(rowTitles()).toEqual(["Regar as plantas", "✓Lavar a louça", "✓Comprar ração"]);
  });

  it("shows the empty line for a server without quests", async () => {
    localStorage.setItem("dravo.activeServerId", "s2");
    render(<OverlayWindow />);
    await settle();
    expect(heading()).toBe("Cães");
    expect(screen.getByText("Sem missões — adicione na aba Missões do servidor.")).toBeTruthy();
  });

  it("follows the server chosen in the main window and drops an answer for the one before", async () => {
    localStorage.setItem("dravo.activeServerId", "s1");
    let answerFirst!: (value: { quests: Quest[] }) => void;
    vi.mocked(api.getQuests).mockImplementation((id) =>
      id === "s1"
        ? new Promise((resolve) => (answerFirst = resolve))
        : Promise.resolve({ quests: [quest("q9", "Passear", false, "s2")] }),
    );
    render(<OverlayWindow />);
    await settle();

    localStorage.setItem("dravo.activeServerId", "s2");
    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: "dravo.activeServerId", newValue: "s2" }));
    });
    await settle();
    answerFirst({ quests: [quest("q1", "Velha", false, "s1")] });
    await settle();
    expect(heading()).toBe("Cães");
    expect(rowTitles()).toEqual(["Passear"]);
  });

  it("takes pushed quest lists only for the server open at that moment", async () => {
    localStorage.setItem("dravo.activeServerId", "s1");
    render(<OverlayWindow />);
    await settle();
    const push = gateway.handlers.get("questsUpdate") as unknown as (d: {
      serverId: string;
      quests: Quest[];
    }) => void;
    act(() => push({ serverId: "s2", quests: [quest("q5", "De outro", false, "s2")] }));
    expect(rowTitles()).toEqual([]);
    act(() => push({ serverId: "s1", quests: [quest("q6", "Nova")] }));
    expect(rowTitles()).toEqual(["Nova"]);
  });
});
