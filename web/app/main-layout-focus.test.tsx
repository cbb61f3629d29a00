// Where the focus goes in the main window once a panel or a dialog it opened is gone.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { api } from "../core/api.ts";
import type { SessionApi } from "../core/session/ports.ts";
import { ana, makeSignedInSession, server } from "../core/session/session-fakes.ts";
import { LayoutProvider } from "../shell/layout/layout-context.tsx";
import { SessionProvider } from "../shell/session/SessionProvider.tsx";
import { MainLayout } from "./MainLayout.tsx";

const gatos = server("s1");
const width = window.innerWidth;
beforeEach(() => {
  vi.spyOn(api, "getPins").mockResolvedValue({ messages: [] });
  vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: false, provider: null });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  window.innerWidth = width;
});

function showMainWindow(calls: Partial<SessionApi> = {}) {
  const env = makeSignedInSession(ana, [gatos], [], calls);
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <MainLayout gameAtStart={false} visitAtStart={null} />
      </LayoutProvider>
    </SessionProvider>,
  );
}

it("closes the members panel over the chat with Escape and gives the focus back to its button", async () => {
  window.innerWidth = 900;
  showMainWindow();
  const toggle = await screen.findByRole("button", { name: "Membros" }, { timeout: 10_000 });
  fireEvent.click(toggle);
  const panel = screen.getByRole("complementary", { name: "Membros" });
  panel.querySelector<HTMLElement>("button")?.focus();
  act(() => void fireEvent.keyDown(window, { key: "Escape" }));
  expect(screen.queryByRole("complementary", { name: "Membros" })).toBeNull();
  expect(document.activeElement).toBe(screen.getByRole("button", { name: "Membros" }));
}, 20_000);

it("puts the focus in a new text channel's composer once the channel is created", async () => {
  const made = { id: "s1-filmes", serverId: "s1", name: "filmes", position: 1, categoryId: null };
  showMainWindow({ createChannel: async () => ({ ...gatos, textChannels: [...gatos.textChannels, made] }) });
  fireEvent.click(await screen.findByTitle("Opções do servidor", {}, { timeout: 10_000 }));
  fireEvent.click(screen.getByRole("menuitem", { name: "Criar canal de texto" }));
  fireEvent.change(screen.getByPlaceholderText("ex. memes"), { target: { value: "filmes" } });
  await act(async () => fireEvent.click(screen.getByRole("button", { name: "Criar" })));
  expect(screen.queryByRole("dialog")).toBeNull();
  expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Mensagem para #filmes" }));
}, 20_000);
