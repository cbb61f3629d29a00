import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../core/api-error.ts";
import type { Server } from "../core/records.ts";
import type { SessionApi } from "../core/session/ports.ts";
import { ana, bia, makeSignedInSession, server } from "../core/session/session-fakes.ts";
import { LayoutProvider } from "../shell/layout/layout-context.tsx";
import { SessionProvider } from "../shell/session/SessionProvider.tsx";
import { setUiScale } from "../shell/styles/ui-scale.ts";
import { giveListsAHeight } from "./members/list-height-testing.ts";
import { MemberList } from "./members/MemberList.tsx";
import { UserContextMenu } from "./menus/UserContextMenu.tsx";
import { AddServerDialog } from "./rail/AddServerDialog.tsx";
import { ChannelSidebar } from "./sidebar/ChannelSidebar.tsx";

// Bia owns nothing in this server: Ana owns it, and Bia holds no role.
const withCategory: Server = server("s1", {
  categories: [{ id: "k", serverId: "s1", name: "Jogos", position: 0 }],
});

async function show(ui: React.ReactNode, as = ana, api: Partial<SessionApi> = {}) {
  const env = makeSignedInSession(as, [withCategory], [], api);
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>{ui}</LayoutProvider>
    </SessionProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  return env;
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("add-server dialog", () => {
  it("covers the whole window, not only the navigation column it is opened from", async () => {
    // The column's glass blur and slide make it the box that fixed descendants are placed in.
    await show(
      <nav aria-label="Navegação" style={{ backdropFilter: "blur(8px)", translate: "0px 0px" }}>
        <AddServerDialog open onClose={() => {}} />
      </nav>,
    );
    const dialog = screen.getByRole("dialog", { name: "Criar ou entrar em servidor" });
    expect(screen.getByRole("navigation").contains(dialog)).toBe(false);
    expect(dialog.parentElement?.parentElement).toBe(document.body);
  });

  it("takes the focus from the button that opened it and gives it back on closing", async () => {
    function Opening() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Abrir
          </button>
          <AddServerDialog open={open} onClose={() => setOpen(false)} />
        </>
      );
    }
    await show(<Opening />);
    const opener = screen.getByRole("button", { name: "Abrir" });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole("dialog", { name: "Criar ou entrar em servidor" });
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(document.activeElement).toBe(opener);
  });

  it("joins with the code alone from a pasted link, and says why a join was refused", async () => {
    const joinServer = vi
      .fn<SessionApi["joinServer"]>()
      .mockRejectedValueOnce(new ApiError(403, "banned", "banido"))
      .mockResolvedValueOnce(server("s2"));
    const onClose = vi.fn();
    await show(<AddServerDialog open onClose={onClose} />, ana, { joinServer });
    fireEvent.click(screen.getByRole("button", { name: /Tenho um convite/ }));
    const field = screen.getByPlaceholderText("ex. x83texrpkc");
    const enter = screen.getByRole("button", { name: "Entrar" });
    fireEvent.change(field, { target: { value: "   " } });
    expect((enter as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(field, { target: { value: " https://murvela.app/i/abc_123 " } });
    await act(async () => fireEvent.click(enter));
    expect(joinServer).toHaveBeenLastCalledWith("abc_123");
    expect(screen.getByRole("alert").textContent).toBe("Você foi banido deste servidor.");
    await act(async () => fireEvent.click(enter));
    expect(onClose).toHaveBeenCalled();
  });
});

describe("channel sidebar", () => {
  it("gives a member without rights no menu on a category, and the owner its entries", async () => {
    await show(<ChannelSidebar />, bia);
    fireEvent.contextMenu(screen.getByRole("button", { name: "Jogos" }));
    expect(screen.queryByRole("menu")).toBeNull();
    cleanup();
    await show(<ChannelSidebar />, ana);
    fireEvent.contextMenu(screen.getByRole("button", { name: "Jogos" }));
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Criar canal de texto",
      "Criar sala de voz",
      "Mover para cima",
      "Mover para baixo",
      "Renomear categoria",
      "Excluir categoria",
    ]);
  });

  it.each([0.9, 1.1, 1.25])("opens a menu under the pointer at the UI scale %d", async (scale) => {
    await show(<ChannelSidebar />, ana);
    setUiScale(scale);
    try {
      fireEvent.contextMenu(screen.getByRole("button", { name: "Jogos" }), { clientX: 330, clientY: 220 });
      const menu = screen.getByRole("menu");
      expect(parseFloat(menu.style.left)).toBeCloseTo(330 / scale);
      expect(parseFloat(menu.style.top)).toBeCloseTo(220 / scale);
    } finally {
      setUiScale(1);
    }
  });

  it("moves nothing on a drop of text dragged in from elsewhere, naming a channel", async () => {
    const placeChannel = vi.fn<SessionApi["placeChannel"]>();
    await show(<ChannelSidebar />, ana, { placeChannel });
    const header = screen.getByRole("button", { name: "Jogos" }).parentElement!;
    const data = { getData: () => "s1-geral", types: ["text/plain"], dropEffect: "move" };
    fireEvent.dragOver(header, { dataTransfer: data });
    fireEvent.drop(header, { dataTransfer: data });
    expect(placeChannel).not.toHaveBeenCalled();
  });

  it("opens a text channel once it is created", async () => {
    const made = { id: "s1-filmes", serverId: "s1", name: "filmes", position: 9, categoryId: null };
    await show(<ChannelSidebar />, ana, {
      createChannel: async () => ({ ...withCategory, textChannels: [...withCategory.textChannels, made] }),
    });
    fireEvent.click(screen.getByTitle("Opções do servidor"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Criar canal de texto" }));
    fireEvent.change(screen.getByPlaceholderText("ex. memes"), { target: { value: "filmes" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Criar" })));
    const row = screen.getByRole("button", { name: /filmes/ });
    expect(row.getAttribute("aria-current")).toBe("true");
  });

  it("keeps a create dialog open with its line when the service refuses", async () => {
    const createCategory = vi.fn<SessionApi["createCategory"]>().mockRejectedValue(new Error("nome longo"));
    await show(<ChannelSidebar />, ana, { createCategory });
    fireEvent.click(screen.getByTitle("Opções do servidor"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Criar categoria" }));
    fireEvent.change(screen.getByPlaceholderText("ex. Jogos"), { target: { value: "  Filmes " } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Criar" })));
    expect(createCategory).toHaveBeenCalledWith("s1", "Filmes");
    expect(screen.getByRole("dialog", { name: "Criar categoria" })).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe("Não deu certo. Tenta de novo.");
  });
});

describe("role colours from the service", () => {
  giveListsAHeight(600);
  // Another member with the right to manage roles chooses these; only "#rrggbb" may reach a style.
  const hostile = "url(https://rastreio.exemplo.com/px.gif)";
  const painted: Server = server("s1", {
    roles: [
      { id: "r1", serverId: "s1", name: "Mods", color: hostile, position: 1, hoist: true, permissions: 0 },
    ],
    members: [
      { ...ana, image: null, roleIds: ["r1"], voiceMuted: false },
      { ...bia, image: null, roleIds: ["r1"], voiceMuted: false },
    ],
  });
  const styled = () =>
    [...document.body.querySelectorAll<HTMLElement>("[style]")].map((el) => el.getAttribute("style"));

  it("never reach the role dots of the menu on a person nor the group headings of the member list", async () => {
    const env = makeSignedInSession(ana, [painted]);
    render(
      <SessionProvider deps={() => env.deps}>
        <LayoutProvider>
          <MemberList />
          <UserContextMenu position={{ x: 10, y: 10 }} userId={bia.id} name={bia.name} onClose={() => {}} />
        </LayoutProvider>
      </SessionProvider>,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole("region", { name: "Mods" })).toBeTruthy();
    expect(screen.getByRole("menuitem", { name: /Mods/ })).toBeTruthy();
    expect(styled().filter((style) => style?.includes("rastreio"))).toEqual([]);
  });
});
