import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Bootstrap, DmChannel, FriendLink, FriendLists } from "../../core/records.ts";
import type { SessionApi } from "../../core/session/ports.ts";
import { makeSession, message, server } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { person } from "../../shell/switcher/switcher-fixtures.ts";
import { DmSidebar } from "./DmSidebar.tsx";
import { FriendsView } from "./FriendsView.tsx";
import { dmPreview, friendQuery, friendSections, isListed, unreadLabel } from "./home-model.ts";

afterEach(cleanup);

const me = person("me", "Eu", "eu");
const link = (id: string, name: string, username?: string): FriendLink => ({
  id: `l-${id}`,
  user: person(id, name, username),
});
const lists = (over: Partial<FriendLists> = {}): FriendLists => ({
  friends: [],
  incoming: [],
  outgoing: [],
  ...over,
});

describe("friend lists", () => {
  const friends = [
    link("a", "Ana Clara", "aninha"),
    link("b", "Bruno", "bru.no"),
    link("c", "Carla", "carlinha"),
  ];
  const status = (id: string) => (({ a: "online", b: "dnd" }) as const)[id as "a" | "b"] ?? "offline";

  it("reads a search trimmed, lower-cased and without one leading @, over name and user name", () => {
    expect(friendQuery("  @Carl ")).toBe("carl");
    expect(friendQuery("@@x")).toBe("@x");
    const found = (typed: string) =>
      friendSections("all", lists({ friends }), typed, status)[0].links.map((l) => l.user.id);
    expect(found("@ANINHA")).toEqual(["a"]);
    expect(found("@bru.")).toEqual(["b"]);
    expect(found("a")).toEqual(["a", "c"]);
    expect(found("")).toEqual(["a", "b", "c"]);
  });

  it("lists busy friends as online and says when nothing matches", () => {
    const [online] = friendSections("online", lists({ friends }), "", status);
    expect(online.links.map((l) => l.user.id)).toEqual(["a", "b"]);
    expect(online.empty).toBe("Nenhum amigo online agora.");
    const pending = friendSections("pending", lists(), "zz", status);
    expect(pending.map((s) => [s.title, s.empty])).toEqual([
      ["Recebidos", "Ninguém bate com a busca."],
      ["Enviados", "Ninguém bate com a busca."],
    ]);
  });
});

describe("conversation rows", () => {
  const dm = (over: Partial<DmChannel> = {}): DmChannel => ({
    id: "d1",
    other: person("bia", "Bia"),
    lastMessage: null,
    unread: 0,
    updatedAt: 0,
    ...over,
  });

  it("lists a closed conversation only once a message is newer than its closing", () => {
    const closed = new Map([["d1", 500]]);
    expect(isListed(dm(), new Map())).toBe(true);
    expect(isListed(dm(), closed)).toBe(false);
    expect(isListed(dm({ lastMessage: message("m", "d1", { createdAt: 500 }) }), closed)).toBe(false);
    expect(isListed(dm({ lastMessage: message("m", "d1", { createdAt: 501 }) }), closed)).toBe(true);
  });

  it("caps unread counts at 99+ and previews mentions by name", () => {
    expect([99, 100, 120].map(unreadLabel)).toEqual(["99", "99+", "99+"]);
    const names = (id: string) => (id === "bia" ? "Bia" : null);
    const last = (authorId: string) =>
      dm({ lastMessage: message("m", "d1", { authorId, content: "oi <@bia> e <@zzz>" }) });
    expect(dmPreview(last("me"), "me", names)).toBe("Você: oi @Bia e @alguém");
    expect(dmPreview(last("bia"), "me", names)).toBe("oi @Bia e @alguém");
    expect(dmPreview(dm(), "me", names)).toBe("Sem mensagens ainda");
  });
});

function home(boot: Partial<Bootstrap>, calls: Partial<SessionApi> = {}) {
  const full: Bootstrap = { user: me, servers: [], dms: [], friends: lists(), ...boot };
  const env = makeSession({
    getAccess: async () => ({ user: me, admin: false, perms: [], nativeShare: false, game: false }),
    getBootstrap: async () => full,
    ...calls,
  });
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <DmSidebar />
        <FriendsView />
      </LayoutProvider>
    </SessionProvider>,
  );
  return env;
}

describe("home screen", () => {
  it("shows 120 pending requests uncapped on the tab and on the Amigos row, and 99+ unread", async () => {
    const incoming = Array.from({ length: 120 }, (_, i) => link(`p${i}`, `Pessoa ${i}`));
    home({
      friends: lists({ incoming }),
      dms: [{ id: "d1", other: person("bia", "Bia"), lastMessage: null, unread: 120, updatedAt: 1 }],
    });
    const tab = await screen.findByRole("tab", { name: /Pendentes/ });
    expect(within(tab).getByText("120")).toBeTruthy();
    expect(within(screen.getByRole("button", { name: /Amigos/ })).getByText("120")).toBeTruthy();
    expect(screen.getByText("99+")).toBeTruthy();
    expect(screen.getByText("Sem mensagens ainda")).toBeTruthy();
  });

  it("shows a partner's photo from the member list the service sends again after a change", async () => {
    const bia = { ...person("bia", "Bia"), image: "/media/velha.webp" };
    const shared = { ...server("s1"), members: [{ ...bia, roleIds: [], voiceMuted: false }] };
    const env = home({
      servers: [shared],
      dms: [{ id: "d1", other: bia, lastMessage: null, unread: 0, updatedAt: 1 }],
    });
    const photo = async () =>
      (await screen.findByText("Bia")).closest("[data-dm]")!.querySelector("img")?.getAttribute("src");
    expect(await photo()).toBe("/media/velha.webp");
    const changed = { ...shared, members: [{ ...shared.members[0]!, image: "/media/nova.webp" }] };
    act(() => env.gateway.deliver("serverUpdated", { server: changed }));
    expect(await photo()).toBe("/media/nova.webp");
  });

  it("sends the add form's text with its @ as typed, and shows the service's refusal", async () => {
    const asked: unknown[] = [];
    let refuse = false;
    home(
      {},
      {
        requestFriend: async (target) => {
          asked.push(target);
          if (refuse) throw new Error("Ninguém com esse nome de usuário.");
          return lists();
        },
      },
    );
    fireEvent.click(await screen.findByRole("tab", { name: /Adicionar amigo/ }));
    const field = screen.getByPlaceholderText("@nome de usuário");
    const send = screen.getByRole("button", { name: "Enviar pedido" });
    expect((send as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(field, { target: { value: "  @Bia " } });
    fireEvent.click(send);
    expect(await screen.findByText("Pedido enviado para @Bia.")).toBeTruthy();
    expect(asked).toEqual([{ name: "@Bia" }]);
    expect((field as HTMLInputElement).value).toBe("");
    refuse = true;
    fireEvent.change(field, { target: { value: "@zz" } });
    fireEvent.click(send);
    expect(await screen.findByText("Ninguém com esse nome de usuário.")).toBeTruthy();
    expect((field as HTMLInputElement).value).toBe("@zz");
  });

  it("says on a request's row why accepting or cancelling it was refused", async () => {
    home(
      { friends: lists({ incoming: [link("bia", "Bia")], outgoing: [link("cid", "Cid")] }) },
      {
        acceptFriend: async () => {
          throw new Error("Esse pedido já não existe.");
        },
        removeFriend: async () => {
          throw new Error("offline");
        },
      },
    );
    fireEvent.click(await screen.findByRole("tab", { name: /Pendentes/ }));
    fireEvent.click(screen.getByRole("button", { name: "Aceitar" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Esse pedido já não existe.");
    fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(await screen.findByText("offline")).toBeTruthy();
    // Each row keeps its own line, and a new try clears it.
    expect(screen.getAllByRole("alert")).toHaveLength(2);
    fireEvent.click(screen.getByRole("button", { name: "Aceitar" }));
    expect(screen.queryByText("Esse pedido já não existe.")).toBeNull();
  });

  it("closing the active conversation moves on, the last one leaves the closed text, a new message brings it back", async () => {
    const conversation = (id: string, at: number): DmChannel => ({
      id,
      other: person(`o-${id}`, `Pessoa ${id}`),
      lastMessage: message(`m-${id}`, id, { authorId: `o-${id}`, content: "oi", createdAt: at }),
      unread: 0,
      updatedAt: at,
    });
    const env = home({ dms: [conversation("d1", 20), conversation("d2", 10)] });
    const active = () =>
      document.querySelector("[data-dm] [aria-current=page]")?.closest("[data-dm]")?.getAttribute("data-dm");
    fireEvent.click(await screen.findByText("Pessoa d1"));
    expect(active()).toBe("d1");
    fireEvent.click(screen.getByRole("button", { name: "Fechar conversa com Pessoa d1" }));
    expect(active()).toBe("d2");
    fireEvent.click(screen.getByRole("button", { name: "Fechar conversa com Pessoa d2" }));
    expect(active()).toBeUndefined();
    expect(
      screen.getByText("Nenhuma conversa aberta. Abra pelo perfil de alguém ou pela lista de amigos."),
    ).toBeTruthy();
    const later = env.prefs.closed.get("d2")! + 1;
    act(() => env.gateway.deliver("dmChannel", { channel: { ...conversation("d2", later), unread: 3 } }));
    const row = screen.getByText("Pessoa d2").closest("[data-dm]") as HTMLElement;
    expect(within(row).getByText("3")).toBeTruthy();
    expect(screen.queryByText("Pessoa d1")).toBeNull();
  });
});
