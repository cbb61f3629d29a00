import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import { makeSignedInSession } from "../../core/session/session-fakes.ts";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { person } from "../../shell/switcher/switcher-fixtures.ts";
import { AccountSection } from "./AccountSection.tsx";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const sized = (type: string, bytes: number) => new File([new Uint8Array(bytes)], "foto", { type });

it("frames a large PNG photo and a banner in the cropper, and refuses a GIF photo over 5 MB", async () => {
  vi.spyOn(api, "getProfile").mockRejectedValue(new Error("fora"));
  vi.spyOn(api, "getSessionEmail").mockResolvedValue(null);
  const uploadAvatar = vi.fn(async () => "/a.webp");
  const env = makeSignedInSession(person("ana", "Ana", "ana"), [], [], { uploadAvatar });
  const { container } = render(
    <SessionProvider deps={() => env.deps}>
      <AccountSection />
    </SessionProvider>,
  );
  await screen.findAllByTitle("Trocar foto");
  const [photo, banner] = [...container.querySelectorAll<HTMLInputElement>('input[type="file"]')];
  fireEvent.change(photo, { target: { files: [sized("image/gif", 6 * 1024 * 1024)] } });
  expect(await screen.findByText("GIF grande demais (máx. 5 MB).")).toBeTruthy();
  fireEvent.change(photo, { target: { files: [sized("image/png", 6 * 1024 * 1024)] } });
  await screen.findByRole("dialog", { name: "Ajustar foto" });
  expect(uploadAvatar).not.toHaveBeenCalled();
  fireEvent.click(screen.getByRole("button", { name: "Cancelar" }));
  expect(screen.queryByRole("dialog", { name: "Ajustar foto" })).toBeNull();
  fireEvent.change(banner, { target: { files: [sized("image/jpeg", 1000)] } });
  expect(await screen.findByRole("dialog", { name: "Ajustar banner" })).toBeTruthy();
});
