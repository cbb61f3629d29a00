import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { AboutSection } from "./AboutSection.tsx";

const checkForUpdate = vi.fn<() => Promise<{ version: string } | null>>();
vi.mock("../../shell/platform/platform.ts", () => ({
  platform: {
    isDesktop: true,
    getAppVersion: async () => "0.1.172",
    checkForUpdate: () => checkForUpdate(),
    installUpdate: async () => {},
  },
}));

afterEach(cleanup);

it("tells a check that failed apart from one that found nothing", async () => {
  render(<AboutSection />);
  const check = async () => {
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Procurar atualização" })));
  };
  checkForUpdate.mockRejectedValueOnce(new Error("Nenhum servidor de atualização respondeu."));
  await check();
  expect(
    screen.getByText("Não deu para procurar atualização agora. Tente de novo daqui a pouco."),
  ).toBeTruthy();
  expect(screen.queryByText("Você já está na versão mais recente.")).toBeNull();

  checkForUpdate.mockResolvedValueOnce(null);
  await check();
  expect(screen.getByText("Você já está na versão mais recente.")).toBeTruthy();
  expect(screen.queryByText(/Não deu para procurar/)).toBeNull();
});
