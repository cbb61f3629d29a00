import { afterEach, expect, it, vi } from "vitest";
import { createFakeHost } from "../../host/fake.ts";
import { createDesktopPlatform } from "../platform/desktop-platform.ts";

const host = createFakeHost();
const uninstall = host.install();
afterEach(() => {
  uninstall();
  vi.restoreAllMocks();
});

it("a check that fails says so to its caller, and leaves one line saying why", async () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  host.network.fail("plugin:updater|check", "Nenhum servidor de atualização respondeu.");
  await expect(createDesktopPlatform().checkForUpdate()).rejects.toThrow(
    "Nenhum servidor de atualização respondeu.",
  );
  expect(warn.mock.calls).toEqual([["update check failed: Nenhum servidor de atualização respondeu."]]);
});
