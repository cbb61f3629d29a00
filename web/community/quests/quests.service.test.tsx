// @vitest-environment happy-dom
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
// The server's shared list against the local service: what one member changes on the page, the other is sent,
// and what the other changes shows on the page.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, expect, it } from "vitest";
import { GatewayClient } from "../../core/gateway-client.ts";
import type { Quest, Server } from "../../core/records.ts";
import { type LocalService, waitUntil } from "../../core/testing/local-service.ts";
import { ana, bia, serveThePageLocally } from "../../core/testing/page-service.ts";
import { tokenStore } from "../../core/token-store.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { createSessionDeps } from "../../shell/session/session-deps.ts";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { ServerQuestsPanel } from "./ServerQuestsPanel.tsx";

let service: LocalService;
serveThePageLocally((started) => (service = started));

afterAll(() => cleanup());

it("a quest Ana adds on the page reaches Bia, and Bia's tick shows on Ana's page", async () => {
  const seeded = await service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Turma", owner: "ana", members: ["bia"], textChannels: ["geral"] }],
  });
  expect(seeded.status).toBe(200);
  const [turma] = (seeded.json as { servers: Server[] }).servers;
  const anaToken = (await service.call("POST", "/api/auth/sign-in/email", ana)).token!;
  const biaToken = (await service.call("POST", "/api/auth/sign-in/email", bia)).token!;
  tokenStore.set(anaToken);

  const biaSide = new GatewayClient({ url: service.gatewayUrl, getToken: () => biaToken });
  let biaList: Quest[] = [];
  biaSide.on("questsUpdate", ({ serverId, quests }) => serverId === turma.id && (biaList = quests));
  biaSide.start();
  render(
    <SessionProvider
      deps={() =>
        createSessionDeps({
          gateway: new GatewayClient({ url: service.gatewayUrl, getToken: () => tokenStore.get() }),
        })
      }
    >
      <LayoutProvider>
        <ServerQuestsPanel server={turma} />
      </LayoutProvider>
    </SessionProvider>,
  );
  try {
    await screen.findByText("Nenhuma missão ainda", undefined, { timeout: 15_000 });
    await waitUntil("bia connected", () => biaSide.isReady());

    const field = screen.getByPlaceholderText(/^Nova missão/);
    fireEvent.change(field, { target: { value: "  Achar o relógio " } });
    fireEvent.click(screen.getByRole("button", { name: "Adicionar" }));
    await waitUntil("bia sent the new quest", () => biaList.some((q) => q.title === "Achar o relógio"));
    expect(biaList.map((q) => [q.title, q.done])).toEqual([["Achar o relógio", false]]);

    const id = biaList[0]!.id;
    const ticked = await fetch(`${service.base}/quests/${id}`, {
      method: "PATCH",
      headers: { "content-type": "application/json", authorization: `Bearer ${biaToken}` },
      body: JSON.stringify({ done: true }),
    });
    expect(ticked.status).toBe(200);
    const finished = await screen.findByRole("list", { name: "Concluídas" }, { timeout: 15_000 });
    expect(within(finished).getByText("Achar o relógio")).toBeTruthy();
    expect(within(finished).getByText("por Bia")).toBeTruthy();
    expect(screen.getByText("0 abertas · 1 concluída")).toBeTruthy();
  } finally {
    biaSide.stop();
    await act(async () => cleanup());
  }
}, 60_000);
