import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Permission } from "../../core/permissions.ts";
import type { Role, Server } from "../../core/records.ts";
import { ana, makeSignedInSession, server } from "../../core/session/session-fakes.ts";
import { drainDialogs } from "../../chat/content/testing.ts";
import { DialogHost } from "../../shell/dialogs/DialogHost.tsx";
import { SessionProvider, useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { ServerSettings } from "./ServerSettings.tsx";

afterEach(() => {
  cleanup();
  drainDialogs();
});

function Opener({ section }: { section?: string }) {
  const actions = useSessionActions();
  return (
    <button type="button" onClick={() => actions.openServerSettings("s1", section ?? null)}>
      abrir
    </button>
  );
}

async function mount(start: Server, api: Parameters<typeof makeSignedInSession>[3], section?: string) {
  const env = makeSignedInSession(ana, [start], [], api);
  render(
    <SessionProvider deps={() => env.deps}>
      <Opener section={section} />
      <ServerSettings />
      <DialogHost />
    </SessionProvider>,
  );
  fireEvent.click(await screen.findByText("abrir"));
  await screen.findByRole("dialog");
}

const newRole: Role = {
  id: "r-new",
  serverId: "s1",
  name: "novo cargo",
  color: null,
  position: 0,
  hoist: false,
  permissions: 0,
};

describe("server settings", () => {
  it("selects a created role, saves ADMIN alone with its implied boxes ticked, and keeps the name when emptied", async () => {
    const start = server("s1");
    const withRole = (change: Partial<Role>) => server("s1", { roles: [{ ...newRole, ...change }] });
    const updateRole = vi.fn(async (_id: string, change: Partial<Role>) => withRole(change));
    await mount(start, { createRole: async () => withRole({}), updateRole }, "roles");
    expect(screen.getByText("Nenhum cargo ainda.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Novo cargo" }));
    const nameField = (await screen.findByLabelText("Nome do cargo")) as HTMLInputElement;
    expect(nameField.value).toBe("novo cargo");

    fireEvent.change(nameField, { target: { value: "   " } });
    fireEvent.click(screen.getByLabelText(/Administrador/));
    const kick = screen.getByLabelText(/Expulsar e banir/) as HTMLInputElement;
    expect([kick.checked, kick.disabled]).toEqual([true, true]);
    fireEvent.click(screen.getByRole("button", { name: "Salvar alterações" }));
    await waitFor(() => expect(updateRole).toHaveBeenCalled());
    expect(updateRole.mock.calls[0]![1]).toEqual({
      name: "novo cargo",
      color: null,
      hoist: false,
      permissions: Permission.ADMIN,
    });
    await waitFor(() =>
      expect((screen.getByLabelText(/Administrador/) as HTMLInputElement).checked).toBe(true),
    );
  });

  it("asks before a role's unsaved edits go with Escape, another section or another role", async () => {
    const roles = [
      { ...newRole, id: "r-a", name: "a", position: 0 },
      { ...newRole, id: "r-b", name: "b", position: 1 },
    ];
    await mount(server("s1", { roles }), {}, "roles");
    const nameField = () => screen.getByLabelText("Nome do cargo") as HTMLInputElement;
    fireEvent.change(nameField(), { target: { value: "moderação" } });
    fireEvent.click(screen.getByRole("button", { name: "#e0766f" }));
    const stayFor = async (leave: () => void) => {
      leave();
      await screen.findByText("As alterações do cargo “a” ainda não foram salvas.");
      fireEvent.click(screen.getByRole("button", { name: "Continuar editando" }));
      await waitFor(() => expect(screen.queryByText("Descartar alterações?")).toBeNull());
      expect(nameField().value).toBe("moderação");
      expect(screen.getByRole("button", { name: "#e0766f" }).getAttribute("aria-pressed")).toBe("true");
    };
    await stayFor(() => fireEvent.keyDown(window, { key: "Escape" }));
    await stayFor(() => fireEvent.click(screen.getByRole("button", { name: "Membros" })));
    await stayFor(() => fireEvent.click(screen.getByRole("button", { name: /^b/ })));

    fireEvent.click(screen.getByRole("button", { name: /^b/ }));
    fireEvent.click(await screen.findByRole("button", { name: "Descartar" }));
    await waitFor(() => expect(nameField().value).toBe("b"));
    // nothing left unsaved: Escape closes at once
    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.queryByText("Descartar alterações?")).toBeNull();
  });

  it("offers a role manager only the permissions and roles they hold themselves", async () => {
    const roleOf = (id: string, position: number, permissions: number): Role => ({
      ...newRole,
      id,
      name: id,
      position,
      permissions,
    });
    const managed = server("s1", {
      ownerId: "u-bia",
      roles: [
        roleOf("gerente", 0, Permission.MANAGE_ROLES | Permission.MODERATE),
        roleOf("voz", 1, Permission.MODERATE),
        roleOf("expulsa", 2, Permission.KICK_BAN),
      ],
      members: [
        { ...ana, image: null, roleIds: ["gerente"], voiceMuted: false },
        { id: "u-bia", name: "Bia", username: "bia", image: null, roleIds: [], voiceMuted: false },
        { id: "u-caio", name: "Caio", username: "caio", image: null, roleIds: [], voiceMuted: false },
      ],
    });
    await mount(managed, {}, "roles");
    fireEvent.click(screen.getByRole("button", { name: /voz/ }));
    const box = (label: RegExp) => screen.getByLabelText(label) as HTMLInputElement;
    expect(box(/Moderar voz/).disabled).toBe(false);
    expect(box(/Gerenciar cargos/).disabled).toBe(false);
    for (const label of [/Expulsar e banir/, /Gerenciar servidor/, /Gerenciar canais/, /Administrador/])
      expect(box(label).disabled, String(label)).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: /expulsa/ }));
    expect(screen.getByText("Esse cargo tem permissões que você não tem — só leitura.")).toBeTruthy();
    expect((screen.getByLabelText("Nome do cargo") as HTMLInputElement).disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Membros" }));
    fireEvent.click(await screen.findByRole("button", { name: /Caio/ }));
    const offered = screen.getAllByRole("checkbox").map((b) => b.parentElement?.textContent);
    expect(offered).toEqual(["voz"]);
  });

  it("opens a member's settings at leave, and closes once the server is gone", async () => {
    let leave: () => void = () => {};
    const leaveServer = vi.fn(() => new Promise<void>((resolve) => (leave = resolve)));
    await mount(server("s1", { ownerId: "u-bia" }), { leaveServer }, "leave");
    expect(screen.queryByText("Excluir servidor")).toBeNull();
    expect(screen.queryByText("Banidos")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Sair de Servidor s1" }));
    expect((screen.getByRole("button", { name: "Saindo…" }) as HTMLButtonElement).disabled).toBe(true);
    leave();
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("deletes only once the typed name matches, and shows the refusal for a retry", async () => {
    const deleteServer = vi.fn().mockRejectedValueOnce(new Error("Servidor ocupado."));
    await mount(server("s1"), { deleteServer }, "delete");
    const button = screen.getByRole("button", { name: "Excluir Servidor s1" }) as HTMLButtonElement;
    const field = screen.getByPlaceholderText("Servidor s1");
    fireEvent.change(field, { target: { value: "Servidor" } });
    expect(button.disabled).toBe(true);
    fireEvent.change(field, { target: { value: " Servidor s1  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await screen.findByText("Servidor ocupado.");
    expect(deleteServer).toHaveBeenCalledWith("s1");
    expect(button.disabled).toBe(false);
  });

  it("loads the bans, says when loading fails, and removes an unbanned row", async () => {
    const bia = { id: "u-bia", name: "Bia", username: "bia" };
    const getBans = vi
      .fn()
      .mockResolvedValueOnce({ bans: [{ user: bia, createdAt: Date.UTC(2026, 2, 5, 12) }] })
      .mockRejectedValueOnce(new Error(""));
    const unban = vi.fn(async () => {});
    await mount(server("s1"), { getBans, unban }, "bans");
    await screen.findByText("banido em 05/03/2026");
    fireEvent.click(screen.getByRole("button", { name: "Desbanir" }));
    await screen.findByText("Ninguém banido.");
    expect(unban).toHaveBeenCalledWith("s1", "u-bia");
    fireEvent.click(screen.getByRole("button", { name: /Membros/ }));
    fireEvent.click(screen.getByRole("button", { name: /Banidos/ }));
    await screen.findByText("Não deu para carregar.");
  });

  it("drops a ban list that answers after the settings closed", async () => {
    const bia = { id: "u-bia", name: "Bia", username: "bia" };
    type Answer = { bans: { user: typeof bia; createdAt: number }[] };
    const answers: ((answer: Answer) => void)[] = [];
    const getBans = vi.fn(() => new Promise<Answer>((resolve) => answers.push(resolve)));
    await mount(server("s1"), { getBans }, "bans");
    fireEvent.click(screen.getByRole("button", { name: "Fechar (Esc)" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    fireEvent.click(screen.getByText("abrir"));
    await waitFor(() => expect(answers).toHaveLength(2));
    answers[1]!({ bans: [] });
    await screen.findByText("Ninguém banido.");
    answers[0]!({ bans: [{ user: bia, createdAt: Date.UTC(2026, 2, 5, 12) }] });
    await act(async () => {});
    expect(screen.queryByText("Bia")).toBeNull();
    expect(screen.getByText("Ninguém banido.")).toBeTruthy();
  });
});
