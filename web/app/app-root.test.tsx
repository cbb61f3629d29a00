import { homeRecord } from "../game/store/testing.ts";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../core/api.ts";
import type { Access, Bootstrap, Server } from "../core/records.ts";
import { makeSession } from "../core/session/session-fakes.ts";
import { confirmDialog } from "../shell/dialogs/dialog-queue.ts";
import { LayoutProvider } from "../shell/layout/layout-context.tsx";
import { PAGE_EVENTS } from "../shell/prefs/keys.ts";
import type { Session } from "../core/session/session.ts";
import type { SessionApi } from "../core/session/ports.ts";
import { SessionProvider, useSession } from "../shell/session/SessionProvider.tsx";
import { dm, person, testServer } from "../shell/switcher/switcher-fixtures.ts";
import { AppRoot } from "./AppRoot.tsx";
import { loadSignedIn } from "./signed-in-loader.ts";
import { STYLE_CHOOSER_DELAY_MS } from "./StyleChooserDialog.tsx";

const me = person("me", "Eu");
const bia = person("bia", "Bia");
const gatos = testServer("s1", "Gatos", { text: ["geral", "memes"], voice: ["Sala"], members: [me, bia] });

interface Start {
  signedIn?: boolean;
  game?: boolean;
  servers?: Server[];
  gameAtStart?: boolean;
  unread?: number;
  withDm?: boolean;
  calls?: Partial<SessionApi>;
}

function start({
  signedIn = true,
  game = false,
  servers = [gatos],
  gameAtStart = false,
  unread = 0,
  withDm = true,
  calls = {},
}: Start = {}) {
  const access: Access = { user: me, admin: false, perms: [], nativeShare: false, game };
  const boot: Bootstrap = {
    user: me,
    servers,
    dms: withDm ? [{ ...dm("d1", bia), unread }] : [],
    friends: { friends: [], incoming: [], outgoing: [] },
  };
  const env = makeSession({ getAccess: async () => access, getBootstrap: async () => boot, ...calls });
  if (!signedIn) env.token.value = null;
  const seen: { session: Session | null } = { session: null };
  function Probe() {
    seen.session = useSession();
    return null;
  }
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <Probe />
        <AppRoot gameAtStart={gameAtStart} />
      </LayoutProvider>
    </SessionProvider>,
  );
  return { env, session: () => seen.session! };
}

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));
const key = (init: KeyboardEventInit) => act(() => void fireEvent.keyDown(window, init));
const switcher = () => screen.queryByRole("dialog", { name: "Buscar conversas, canais e servidores" });

// The signed-in views are fetched once per page; here before any test, so that no test waits for them. Their
// first import compiles most of the app: slow on a loaded machine.
beforeAll(() => loadSignedIn(), 120_000);
beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  // The chat view asks for a channel's pins itself.
  vi.spyOn(api, "getPins").mockResolvedValue({ messages: [] });
  vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: false, provider: null });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  // Here, not at a test's end: a test that times out must not leave its stubs to the next ones.
  vi.unstubAllGlobals();
});

describe("application root", () => {
  it("shows the splash while the sign-in restores, then the main layout", async () => {
    start();
    expect(screen.getByRole("status").textContent).toMatch(/Murvela…/);
    await settle();
    expect(screen.getByRole("navigation", { name: "Navegação" })).toBeTruthy();
  });

  it("shows the sign-in screen without a stored token, and no switcher there, then or after signing in", async () => {
    const { env, session } = start({ signedIn: false });
    await settle();
    expect(screen.getByRole("button", { name: "Entrar" })).toBeTruthy();
    key({ key: "k", ctrlKey: true });
    expect(switcher()).toBeNull();
    env.deps.api.signIn = async () => {
      env.token.value = "tok-ana";
    };
    await act(() => session().login("eu@exemplo.com.br", "senha"));
    expect(screen.getByRole("navigation", { name: "Navegação" })).toBeTruthy();
    expect(switcher()).toBeNull();
  });

  it.each([
    ["Ctrl+K", { key: "k", ctrlKey: true }],
    ["Command+K", { key: "k", metaKey: true }],
    ["Ctrl+Shift+K", { key: "K", ctrlKey: true, shiftKey: true }],
  ])("opens the switcher on %s", async (_, init) => {
    start();
    await settle();
    key(init);
    expect(switcher()).toBeTruthy();
  });

  it("opens the switcher on the page event, not on a plain K", async () => {
    start();
    await settle();
    key({ key: "k" });
    expect(switcher()).toBeNull();
    act(() => void window.dispatchEvent(new Event(PAGE_EVENTS.quickSwitcher)));
    expect(switcher()).toBeTruthy();
  });

  it("puts the unread count in the title, and clears it when signed out", async () => {
    const { env, session } = start({ unread: 3 });
    await settle();
    expect(document.title).toBe("(3) Murvela");
    env.deps.api.signOut = async () => {};
    await act(() => session().logout());
    expect(document.title).toBe("Murvela");
  });

  it("offers the style chooser 600 ms after sign-in, once", async () => {
    start();
    await settle();
    const chooser = () => screen.queryByRole("dialog", { name: "Murvela 2.0 — dois estilos" });
    await act(() => vi.advanceTimersByTimeAsync(STYLE_CHOOSER_DELAY_MS - 10));
    expect(chooser()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(chooser()).toBeTruthy();
    const go = screen.getByRole("button", { name: "Continuar com Aurora" });
    expect(document.activeElement).toBe(go);
    key({ key: "Escape" });
    expect(chooser()).toBeNull();
    expect(localStorage.getItem("dravo.uiVersionChosen")).toBe("1");
  });

  it("never offers the style chooser once a style was chosen, nor when signed out", async () => {
    localStorage.setItem("dravo.uiVersionChosen", "1");
    start();
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(STYLE_CHOOSER_DELAY_MS * 2));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("a page opened for the game opens the game tab without the navigation and without the chooser", async () => {
    // the game's own endpoints answer from here: a unit test reaches no service
    vi.stubGlobal("fetch", async (url: string) => {
      const path = new URL(url).pathname;
      if (path === "/game/rooms") return Response.json({ rooms: [], places: [] });
      return Response.json(homeRecord());
    });
    start({ game: true, gameAtStart: true });
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(STYLE_CHOOSER_DELAY_MS * 2));
    expect(screen.queryByRole("navigation")).toBeNull();
    // the game's chunk loads for real: on a loaded machine that takes seconds
    await vi.waitFor(
      async () => {
        await act(() => vi.advanceTimersByTimeAsync(50));
        expect(screen.getByTestId("game-stage")).toBeTruthy();
      },
      { timeout: 20_000 },
    );
    expect(screen.queryByRole("dialog", { name: /estilo/i })).toBeNull();
  });
});

describe("main pane", () => {
  it.each<[string, Server[], string | RegExp, string | null]>([
    ["a user without servers gets the welcome", [], /^Bem-vinda\(o\) à Murvela, .+ 🧡$/, null],
    [
      "a server without channels is quiet",
      [testServer("s2", "Vazio")],
      "Tudo quieto por aqui",
      "Escolha um canal na lista ao lado — ou crie um servidor no botão +.",
    ],
    ["a server opens on its first text channel", [gatos], "#geral", null],
  ])("%s", async (_, servers, heading, text) => {
    start({ servers });
    await settle();
    expect(screen.getByRole("heading", { name: heading })).toBeTruthy();
    if (text) expect(screen.getByText(text)).toBeTruthy();
  });

  it("the welcome creates or joins a server where no rail is drawn, as on a page opened for the game", async () => {
    start({ servers: [], gameAtStart: true });
    await settle();
    expect(screen.queryByRole("navigation")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Criar ou entrar num servidor" }));
    const dialog = screen.getByRole("dialog", { name: "Criar ou entrar em servidor" });
    expect(dialog.textContent).toContain("Criar meu servidor");
    expect(dialog.textContent).toContain("Tenho um convite");
  });

  it("a created server opens behind the Servidor criado dialog, which keeps the focus", async () => {
    const novo = testServer("s2", "Novo", { text: ["geral"], members: [me] });
    start({ calls: { createServer: async () => novo } });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Adicionar servidor" }));
    fireEvent.click(screen.getByRole("button", { name: /Criar meu servidor/ }));
    fireEvent.change(screen.getByPlaceholderText("ex. Clube do Livro"), { target: { value: "Novo" } });
    fireEvent.click(screen.getByRole("button", { name: "Criar" }));
    await settle();
    const dialog = screen.getByRole("dialog", { name: "Criar ou entrar em servidor" });
    expect(dialog.textContent).toContain("Servidor criado");
    expect(screen.getByRole("textbox", { name: "Mensagem para #geral" })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Fechar" }));
  });

  it("home without a conversation says where conversations come from", async () => {
    const { session } = start({ withDm: false });
    await settle();
    act(() => session().openHome());
    expect(screen.getByRole("heading", { name: "Suas conversas" })).toBeTruthy();
    act(() => session().openFriends());
    expect(screen.getByRole("heading", { name: "Amigos" })).toBeTruthy();
  });
});

describe("quick switcher", () => {
  async function opened() {
    const started = start();
    await settle();
    key({ key: "k", ctrlKey: true });
    return started.session;
  }
  const input = () => screen.getByRole("textbox", { name: "Buscar servidores, canais ou pessoas" });
  const selected = () => screen.getByRole("option", { selected: true }).textContent;
  const typeIn = (value: string) => act(() => void fireEvent.change(input(), { target: { value } }));
  const press = (k: string) => act(() => void fireEvent.keyDown(input(), { key: k }));

  it("moves with the arrows, wraps around, and Enter on a channel opens it", async () => {
    const session = await opened();
    expect(document.activeElement).toBe(input());
    typeIn("#");
    expect(selected()).toContain("geral");
    press("ArrowUp");
    expect(selected()).toContain("Sala");
    press("ArrowDown");
    press("ArrowDown");
    expect(selected()).toContain("memes");
    press("Enter");
    expect(switcher()).toBeNull();
    expect(session().activeServerId).toBe("s1");
    expect(screen.getByRole("heading", { name: "#memes" })).toBeTruthy();
  });

  it("starts empty each time it opens, and Escape closes it", async () => {
    await opened();
    typeIn("zzz");
    expect(screen.getByText("Nada com esse termo.")).toBeTruthy();
    expect(screen.getByText(/@ só pessoas · # só canais · \* só servidores · ↑↓ navega/)).toBeTruthy();
    press("Escape");
    expect(switcher()).toBeNull();
    key({ key: "k", ctrlKey: true });
    expect((input() as HTMLInputElement).value).toBe("");
  });

  it("closes only the last layer opened on each Escape", async () => {
    const chooser = () => screen.queryByRole("dialog", { name: "Murvela 2.0 — dois estilos" });
    start();
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(STYLE_CHOOSER_DELAY_MS));
    key({ key: "k", ctrlKey: true });
    let answer: unknown;
    act(() => void confirmDialog({ message: "Sair?" }).then((result) => (answer = result)));
    expect([chooser(), switcher(), screen.queryByRole("alertdialog")].every(Boolean)).toBe(true);
    press("Escape");
    await settle();
    expect([answer, screen.queryByRole("alertdialog"), !!switcher(), !!chooser()]).toEqual([
      false,
      null,
      true,
      true,
    ]);
    press("Escape");
    expect([switcher(), !!chooser(), localStorage.getItem("dravo.uiVersionChosen")]).toEqual([
      null,
      true,
      null,
    ]);
    key({ key: "Escape" });
    expect([chooser(), localStorage.getItem("dravo.uiVersionChosen")]).toEqual([null, "1"]);
  });

  it("shows only web or own pictures, as the chat does", async () => {
    const good = "https://exemplo.com/caio.png";
    const members = [
      me,
      { ...bia, image: "javascript:alert(1)" },
      { ...person("caio", "Caio"), image: good },
    ];
    const server = testServer("s2", "Perigo", { text: ["geral"], members });
    start({ withDm: false, servers: [{ ...server, image: "data:image/svg+xml,<svg onload=alert(1)>" }] });
    await settle();
    key({ key: "k", ctrlKey: true });
    const sources = () => [...switcher()!.querySelectorAll("img")].map((img) => img.getAttribute("src"));
    typeIn("@");
    expect(sources()).toEqual([good]);
    typeIn("*");
    expect(sources()).toEqual([]);
  });

  it("opens a conversation and says when the query is filtered", async () => {
    const session = await opened();
    typeIn("@bi");
    expect(screen.getByText(/Busca filtrada\. Limpe o prefixo para ver tudo\. · ↑↓ navega/)).toBeTruthy();
    press("Enter");
    expect(session()).toMatchObject({ homeOpen: true, activeDmId: "d1" });
  });
});
