import { afterEach, expect, it, vi } from "vitest";
import { createFakeHost } from "../../host/fake.ts";
import { createDesktopPlatform } from "../platform/desktop-platform.ts";

const host = createFakeHost();
const uninstall = host.install();
afterEach(() => {
  uninstall();
  vi.restoreAllMocks();
});

it("a check that fails still means no update, and leaves one line saying why", async () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  host.network.fail("plugin:updater|check", "Nenhum servidor de atualização respondeu.");
  expect(await createDesktopPlatform().checkForUpdate()).toBeNull();
  expect(warn.mock.calls).toEqual([["update check failed: Nenhum servidor de atualização respondeu."]]);
});
