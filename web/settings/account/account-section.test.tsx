import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../core/api-error.ts";
import type { SessionApi } from "../../core/session/ports.ts";
import { makeSignedInSession } from "../../core/session/session-fakes.ts";
import { createFakeHost, type FakeHost } from "../../host/fake.ts";
import { person } from "../../shell/switcher/switcher-fixtures.ts";

const ana = person("ana", "Ana", "ana");
let host: FakeHost;
let undo: () => void;

// The bridge is chosen when its module is evaluated: load the pane after the fake shell is in place.
async function show(sessionApi: Partial<SessionApi> = {}) {
  const [{ SessionProvider }, { AccountSection }, { api }] = await Promise.all([
    import("../../shell/session/SessionProvider.tsx"),
    import("./AccountSection.tsx"),
    import("../../core/api.ts"),
  ]);
  vi.spyOn(api, "getProfile").mockResolvedValue({ id: "ana", name: "Ana", bio: "oi", banner: null } as never);
  vi.spyOn(api, "getSessionEmail").mockResolvedValue("ana@exemplo.com.br");
  const changePassword = vi.spyOn(api, "changePassword").mockRejectedValue(new Error("Invalid password"));
  vi.spyOn(api, "usernameAvailable").mockResolvedValue({ available: true } as never);
  const env = makeSignedInSession(ana, [], [], sessionApi);
  render(
    <SessionProvider deps={() => env.deps}>
      <AccountSection />
    </SessionProvider>,
  );
  await screen.findByText("ana@exemplo.com.br");
  return { changePassword };
}

beforeEach(() => {
  vi.resetModules();
  localStorage.clear();
  host = createFakeHost();
  undo = host.install();
});
afterEach(() => {
  cleanup();
  undo();
  vi.restoreAllMocks();
});

describe("account pane in the desktop program", () => {
  it("puts the start-at-login box back when the desktop refuses the entry", async () => {
    await show();
    const box = screen.getByRole("checkbox", {
      name: "Abrir a Murvela junto com o Linux",
    }) as HTMLInputElement;
    expect(box.checked).toBe(true);
    host.network.fail("plugin:autostart|disable", "Permission denied");
    await act(async () => fireEvent.click(box));
    await waitFor(() => expect(box.checked).toBe(true));
    expect(localStorage.getItem("dravo.autostart")).not.toBe("false");
  });

  it.each([
    ["X11; Linux x86_64", "Linux"],
    ["Windows NT 10.0; Win64; x64", "Windows"],
    ["Macintosh; Intel Mac OS X 14_0", "macOS"],
  ])("names the system it runs on in the start-at-login row (%s)", async (system, name) => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(`Mozilla/5.0 (${system}) QtWebEngine/6.4.2`);
    await show();
    expect(screen.getByText(`Iniciar com o ${name}`)).toBeTruthy();
    expect(screen.getByRole("checkbox", { name: `Abrir a Murvela junto com o ${name}` })).toBeTruthy();
  });

  it("shows the service's refusal of a second user-name change within the week under the field", async () => {
    const refusal = "Você já trocou o nome de usuário nos últimos 7 dias. Dá pra trocar de novo em 5 dias.";
    const updateMe = vi.fn(() => Promise.reject(new ApiError(429, "USERNAME_CHANGE_TOO_SOON", refusal)));
    await show({ updateMe });
    const field = screen.getByPlaceholderText("seu.nome");
    fireEvent.change(field, { target: { value: "ana.lu" } });
    await screen.findByText("@ana.lu está livre.");
    const save = within(field.closest("div")!.parentElement!).getByRole("button", { name: "Salvar" });
    await act(async () => fireEvent.click(save));
    await screen.findByText(refusal);
    expect(updateMe).toHaveBeenCalledWith({ username: "ana.lu" });
    // the field is back at the name the account keeps, and nothing calls the refused one free
    expect((field as HTMLInputElement).value).toBe("ana");
    expect(screen.queryByText("@ana.lu está livre.")).toBeNull();
  });

  it("checks the new password before asking, and names a wrong current one", async () => {
    const { changePassword } = await show();
    const fill = (placeholder: string, value: string) =>
      fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
    fill("Senha atual", "antiga-123");
    fill("Nova senha (8+ caracteres)", "1234567");
    fill("Confirmar nova senha", "1234567");
    fireEvent.click(screen.getByRole("button", { name: "Trocar senha" }));
    expect(screen.getByText("A nova senha precisa de 8+ caracteres.")).toBeTruthy();
    expect(changePassword).not.toHaveBeenCalled();
    fill("Nova senha (8+ caracteres)", "12345678");
    fill("Confirmar nova senha", "12345678");
    fireEvent.click(screen.getByRole("button", { name: "Trocar senha" }));
    await screen.findByText("Senha atual incorreta.");
    expect(changePassword).toHaveBeenCalledWith("antiga-123", "12345678");
  });
});
