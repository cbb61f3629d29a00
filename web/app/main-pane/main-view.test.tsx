// The app hands each feature the other features' pieces it shows: a conversation's call, and the menu on a person
// in a call.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import { emptyFriendLists, type Server } from "../../core/records.ts";
import {
  ana,
  bia,
  fakeCalls,
  FakeCallEngine,
  makeSignedInSession,
  readyPayload,
  server,
} from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider, useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { MainView } from "./MainView.tsx";

const member = (u: typeof ana) => ({ ...u, image: null, roleIds: [], voiceMuted: false });
const gatos: Server = server("s1", { members: [member(ana), member(bia)] });
const sala = gatos.voiceRooms[0]!;
const dm = {
  id: "d1",
  other: { ...bia, image: null },
  lastMessage: null,
  unread: 0,
  updatedAt: 0,
};

type Actions = ReturnType<typeof useSessionActions>;
let actions: Actions;
function HandActions({ onActions }: { onActions(actions: Actions): void }) {
  const held = useSessionActions();
  useEffect(() => {
    onActions(held);
  });
  return null;
}

async function mount() {
  const env = makeSignedInSession(
    ana,
    [gatos],
    [],
    { getBootstrap: async () => ({ user: ana, servers: [gatos], dms: [dm], friends: emptyFriendLists() }) },
    { calls: fakeCalls(new FakeCallEngine()).calls },
  );
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <HandActions onActions={(held) => (actions = held)} />
        <MainView />
      </LayoutProvider>
    </SessionProvider>,
  );
  await waitFor(() => expect(screen.getByText(/Este é o começo de #geral/)).toBeTruthy());
  act(() =>
    env.gateway.deliver(
      "ready",
      readyPayload({
        user: ana,
        servers: [gatos],
        dms: [dm],
        voiceStates: [{ userId: bia.id, roomId: sala.id, muted: false, deafened: false, sharing: false }],
      }),
    ),
  );
  return env;
}

beforeEach(() => {
  localStorage.clear();
  // Nothing here is about what the service answers: every call it would make fails at once.
  const calls = api as unknown as Record<string, (...args: unknown[]) => Promise<unknown>>;
  for (const call of Object.keys(calls)) {
    if (typeof calls[call] === "function") vi.spyOn(calls, call).mockRejectedValue(new Error("offline"));
  }
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

it("a direct conversation offers its call", async () => {
  await mount();
  act(() => actions.openHome());
  expect(await screen.findByTitle("Ligar para Bia")).toBeTruthy();
});

it("a person in a voice room has the people menu on a right click", async () => {
  await mount();
  act(() => {
    actions.selectServer(gatos.id);
    actions.viewChannel(sala.id);
  });
  await act(() => actions.joinRoom(sala.id));
  const tile = await waitFor(() => {
    const found = document.querySelector('[data-tile="participant"]');
    if (!found) throw new Error(document.body.textContent ?? "");
    return found;
  });
  fireEvent.contextMenu(tile, { clientX: 100, clientY: 100 });
  expect(await screen.findByRole("menu")).toBeTruthy();
});
