import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import type { Bootstrap, FriendLists, Profile, Server, User } from "../../core/records.ts";
import type { SessionApi } from "../../core/session/ports.ts";
import { makeSession } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider, useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { person, testProfile, testServer } from "../../shell/switcher/switcher-fixtures.ts";
import { popoutPerson, popoutPlacement, waitForDm, type PopoutInputs } from "./popout-model.ts";
import { UserPopout } from "./UserPopout.tsx";

const me = person("me", "Eu", "eu");
const bia = person("bia", "Bia", "bia");
const caio = person("caio", "Caio");
const noFriends: FriendLists = { friends: [], incoming: [], outgoing: [] };

describe("popout placement", () => {
  const viewport = { width: 1000, height: 700 };

  it("keeps 12 px from the right and bottom edges and 8 px from the top and left", () => {
    expect(popoutPlacement({ x: 990, y: 690 }, 340, viewport)).toEqual({
      left: 688,
      top: 348,
      maxHeight: 684,
    });
    expect(popoutPlacement({ x: 2, y: -40 }, 340, viewport)).toMatchObject({ left: 8, top: 8 });
    expect(popoutPlacement({ x: 400, y: 100 }, 340, viewport)).toMatchObject({ left: 400, top: 100 });
    // Taller than the window: the top edge wins, and the content scrolls inside.
    expect(popoutPlacement({ x: 400, y: 300 }, 900, viewport)).toMatchObject({ top: 8, maxHeight: 684 });
  });
});

describe("who the popout shows", () => {
  const named = (u: User, name: string) => ({ ...u, name });
  const base = (over: Partial<PopoutInputs>): PopoutInputs => ({
    activeServerId: "s2",
    serverList: [],
    dms: [],
    friends: noFriends,
    user: me,
    participantsOf: () => [],
    ...over,
  });

  it("takes the open server's member first, then the first server in order, then conversations, then friend lists", () => {
    const s1 = testServer("s1", "Um", { members: [named(bia, "Bia em Um")] });
    const s2 = testServer("s2", "Dois", { members: [named(bia, "Bia em Dois")] });
    const dms = [{ other: named(bia, "Bia da conversa") }];
    const incoming = [{ id: "l1", user: named(bia, "Bia do pedido") }];
    const friends = { ...noFriends, incoming };
    const name = (over: Partial<PopoutInputs>) => popoutPerson(base(over), "bia")?.user.name ?? null;
    expect(name({ serverList: [s1, s2], dms, friends })).toBe("Bia em Dois");
    expect(name({ serverList: [s1, s2], activeServerId: null })).toBe("Bia em Um");
    expect(name({ dms, friends })).toBe("Bia da conversa");
    expect(name({ friends })).toBe("Bia do pedido");
    expect(name({})).toBeNull();
    expect(popoutPerson(base({}), "me")?.user.name).toBe("Eu");
  });

  it("gives roles, colour and owner only within the open server, and the first room listing the person", () => {
    const s1: Server = {
      ...testServer("s1", "Um", { members: [bia], voice: ["sala"] }),
      ownerId: "bia",
      roles: [
        { id: "r", serverId: "s1", name: "Mod", color: "#00ff00", position: 0, hoist: false, permissions: 0 },
      ],
    };
    s1.members[0].roleIds = ["r"];
    const inRoom = {
      id: "bia",
      name: "Bia",
      image: null,
      muted: false,
      deafened: false,
      sharing: true,
      isSelf: false,
    };
    const here = base({
      serverList: [s1],
      activeServerId: "s1",
      participantsOf: (id) => (id === s1.voiceRooms[0].id ? [inRoom] : []),
    });
    expect(popoutPerson(here, "bia")).toMatchObject({
      color: "#00ff00",
      owner: true,
      room: { sharing: true },
    });
    expect(popoutPerson(here, "bia")?.roles.map((r) => r.name)).toEqual(["Mod"]);
    const away = popoutPerson({ ...here, activeServerId: null }, "bia");
    expect(away).toMatchObject({ color: null, owner: false, roles: [] });
    expect(away?.room?.room.name).toBe("sala");
  });

  it("looks for the new conversation about a second, reading afresh each time", async () => {
    let reads = 0;
    const waits: number[] = [];
    const wait = async (ms: number) => void waits.push(ms);
    expect(await waitForDm(() => (++reads === 3 ? "d1" : null), wait)).toBe("d1");
    reads = 0;
    waits.length = 0;
    expect(await waitForDm(() => (reads++, null), wait)).toBeNull();
    expect(reads).toBe(41);
    expect(waits.reduce((a, b) => a + b, 0)).toBe(1000);
  });
});

const profile = testProfile;

const getProfile = vi.spyOn(api, "getProfile");

beforeEach(() => {
  getProfile.mockReset();
  getProfile.mockImplementation(async (id) => profile(id === "me" ? me : bia, { bio: `bio de ${id}` }));
});
afterEach(cleanup);

function Opener() {
  const { openProfile } = useSessionActions();
  return (
    <>
      {[
        ["me", "eu"],
        ["bia", "bia"],
        ["caio", "caio"],
        ["zeca", "zeca"],
      ].map(([id, label]) => (
        <button key={id} type="button" onClick={() => openProfile(id, 10, 10)}>
          abrir {label}
        </button>
      ))}
    </>
  );
}

function mount(calls: Partial<SessionApi> = {}, over: Partial<Bootstrap> = {}) {
  const boot: Bootstrap = {
    user: me,
    servers: [testServer("s1", "Gatos", { members: [me, bia, caio] })],
    dms: [],
    friends: noFriends,
    ...over,
  };
  const env = makeSession({
    getAccess: async () => ({ user: me, admin: false, perms: [], nativeShare: false, game: false }),
    getBootstrap: async () => boot,
    ...calls,
  });
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <Opener />
        <UserPopout />
      </LayoutProvider>
    </SessionProvider>,
  );
  return env;
}

const open = async (who: string) => {
  await screen.findByText(`abrir ${who}`);
  // The sign-in ends a tick after the page mounts.
  await act(() => new Promise((r) => setTimeout(r, 0)));
  fireEvent.click(screen.getByText(`abrir ${who}`));
};

describe("the popout", () => {
  it("gives the user photo, banner and bio controls and nobody else's", async () => {
    mount();
    await open("eu");
    const self = await screen.findByRole("dialog", { name: "Perfil de Eu" });
    await screen.findByText("bio de me");
    for (const label of ["Trocar foto", "Adicionar banner", "Copiar ID"])
      expect(screen.getByRole("button", { name: label })).toBeTruthy();
    expect(screen.getByTitle("Editar descrição")).toBeTruthy();
    for (const label of ["Adicionar amigo", "Ver perfil completo", "Enviar mensagem"])
      expect(screen.queryByRole("button", { name: label })).toBeNull();
    expect(self.textContent).toContain("(você)");

    fireEvent.click(screen.getByText("abrir bia"));
    await screen.findByText("bio de bia");
    for (const label of ["Adicionar amigo", "Ver perfil completo", "Enviar mensagem"])
      expect(screen.getByRole("button", { name: label })).toBeTruthy();
    for (const label of ["Trocar foto", "Adicionar banner"])
      expect(screen.queryByRole("button", { name: label })).toBeNull();
    expect(screen.queryByTitle("Editar descrição")).toBeNull();
  });

  it("closes the open bio editor on Escape and keeps the popout; the next Escape closes the popout", async () => {
    mount();
    await open("eu");
    await screen.findByText("bio de me");
    fireEvent.click(screen.getByTitle("Editar descrição"));
    const editor = screen.getByRole("textbox", { name: "Sobre mim" });
    fireEvent.keyDown(editor, { key: "Escape" });
    expect(screen.queryByRole("textbox", { name: "Sobre mim" })).toBeNull();
    expect(screen.getByRole("dialog", { name: "Perfil de Eu" })).toBeTruthy();
    expect(screen.getByText("bio de me")).toBeTruthy();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Perfil de Eu" })).toBeNull();
  });

  it("drops a profile that answers after the target moved on", async () => {
    let answerBia: (p: Profile) => void = () => {};
    getProfile.mockImplementation((id) =>
      id === "bia"
        ? new Promise<Profile>((r) => (answerBia = r))
        : Promise.resolve(profile(caio, { bio: "bio do caio" })),
    );
    mount();
    await open("bia");
    await screen.findByRole("dialog", { name: "Perfil de Bia" });
    fireEvent.click(screen.getByText("abrir caio"));
    await screen.findByText("bio do caio");
    await act(async () => answerBia(profile(bia, { bio: "bio atrasada" })));
    expect(screen.queryByText("bio atrasada")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Perfil de Caio" })).toBeTruthy();
  });

  it("sends a quick message into the new conversation and closes; without a connection it says so and stays", async () => {
    const env = mount({
      openDm: async (userId) => ({
        id: "d-bia",
        other: { ...bia, id: userId },
        lastMessage: null,
        unread: 0,
        updatedAt: 1,
      }),
    });
    await open("bia");
    const field = await screen.findByRole("textbox", { name: "Mensagem para Bia" });
    expect((field as HTMLInputElement).placeholder).toBe("Mensagem para @bia");
    env.gateway.connected = false;
    fireEvent.change(field, { target: { value: "oi!" } });
    fireEvent.click(screen.getByRole("button", { name: "Enviar mensagem" }));
    expect(await screen.findByText("Sem conexão — a mensagem não foi enviada.")).toBeTruthy();
    env.gateway.connected = true;
    fireEvent.click(screen.getByRole("button", { name: "Enviar mensagem" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Perfil de Bia" })).toBeNull());
    expect(env.gateway.sentOf("message:send").map((f) => [f.d.channelId, f.d.content])).toEqual([
      ["d-bia", "oi!"],
    ]);
  });

  it("answers a stranger's friend request from their popout, though they share no server", async () => {
    const accepted: string[] = [];
    const stranger = person("zeca", "Zeca", "zeca");
    mount(
      {
        acceptFriend: async (id) => (accepted.push(id), { ...noFriends, friends: [{ id, user: stranger }] }),
      },
      { friends: { ...noFriends, incoming: [{ id: "l-zeca", user: stranger }] } },
    );
    await open("zeca");
    fireEvent.click(await screen.findByRole("button", { name: "Aceitar amizade" }));
    await screen.findByRole("button", { name: "Vocês são amigos" });
    expect(accepted).toEqual(["l-zeca"]);
  });

  it("says why a friend request from the popout was refused", async () => {
    mount({
      requestFriend: async () => {
        throw new Error("Vocês já têm um pedido pendente.");
      },
    });
    await open("bia");
    fireEvent.click(await screen.findByRole("button", { name: "Adicionar amigo" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Vocês já têm um pedido pendente.");
    expect(screen.getByRole("button", { name: "Adicionar amigo" })).toBeTruthy();
  });
});
