import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import type { SessionApi } from "../../core/session/ports.ts";
import { makeSession } from "../../core/session/session-fakes.ts";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { person, testProfile, testServer } from "../../shell/switcher/switcher-fixtures.ts";
import { closeFullProfile, openFullProfile } from "./full-profile-channel.ts";
import { FullProfileHost } from "./FullProfileCard.tsx";

const me = person("me", "Eu", "eu");
const bia = person("bia", "Bia", "bia");
afterEach(() => {
  act(() => closeFullProfile());
  cleanup();
  vi.restoreAllMocks();
});

async function showBia(openDm: SessionApi["openDm"]) {
  vi.spyOn(api, "getProfile").mockImplementation(async () => testProfile(bia));
  const env = makeSession({
    getAccess: async () => ({ user: me, admin: false, perms: [], nativeShare: false, game: false }),
    getBootstrap: async () => ({
      user: me,
      servers: [testServer("s1", "Gatos", { members: [me, bia] })],
      dms: [],
      friends: { friends: [], incoming: [], outgoing: [] },
    }),
    openDm,
  });
  render(
    <SessionProvider deps={() => env.deps}>
      <FullProfileHost />
    </SessionProvider>,
  );
  // The sign-in ends a tick after the page mounts.
  await act(() => new Promise((r) => setTimeout(r, 0)));
  act(() => openFullProfile("bia"));
  return screen.findByRole("button", { name: "Mensagem" }) as Promise<HTMLButtonElement>;
}

it.each([
  [
    "the service's words",
    new Error("Você não pode mandar mensagem para esta pessoa."),
    "Você não pode mandar mensagem para esta pessoa.",
  ],
  ["the fallback without words", new Error(""), "Não deu certo."],
])(
  "a failed Mensagem shows why in the card, which stays open with the button usable: %s",
  async (_name, failure, text) => {
    const message = await showBia(async () => {
      throw failure;
    });
    await act(async () => fireEvent.click(message));
    expect(screen.getByRole("alert").textContent).toBe(text);
    expect(screen.getByRole("dialog", { name: "Perfil completo" })).toBeTruthy();
    expect(message.disabled).toBe(false);
  },
);
