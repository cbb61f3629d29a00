import { beforeEach, describe, expect, it, vi } from "vitest";
import { applyAutostartAtBoot, autostartEnabled, setAutostart, type AutostartDeps } from "./autostart.ts";

const KEY = "dravo.autostart";

function deps(isDesktop = true, fails = false) {
  const d: AutostartDeps & { enable: ReturnType<typeof vi.fn>; disable: ReturnType<typeof vi.fn> } = {
    isDesktop,
    enable: vi.fn(async () => {
      if (fails) throw new Error("negado");
    }),
    disable: vi.fn(async () => {
      if (fails) throw new Error("negado");
    }),
  };
  return d;
}

beforeEach(() => localStorage.clear());

describe("start at login", () => {
  it("turns itself on at the first start and stores it", async () => {
    const d = deps();
    await applyAutostartAtBoot(d);
    expect(d.enable).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(KEY)).toBe("true");
  });

  it.each([
    ["the user turned it off", true, "false"],
    ["outside the desktop shell", false, null],
  ])("does nothing at start when %s", async (_, isDesktop, stored) => {
    if (stored) localStorage.setItem(KEY, stored);
    const d = deps(isDesktop);
    await applyAutostartAtBoot(d);
    expect(d.enable).not.toHaveBeenCalled();
    expect(localStorage.getItem(KEY)).toBe(stored);
  });

  it("stores nothing when the desktop refuses", async () => {
    await applyAutostartAtBoot(deps(true, true));
    expect(localStorage.getItem(KEY)).toBeNull();
    expect(await setAutostart(false, deps(true, true))).toBe(false);
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it("switches on request inside the desktop shell only", async () => {
    const d = deps();
    expect(await setAutostart(false, d)).toBe(true);
    expect(d.disable).toHaveBeenCalled();
    expect(autostartEnabled()).toBe(false);
    expect(await setAutostart(true, d)).toBe(true);
    expect(localStorage.getItem(KEY)).toBe("true");
    expect(await setAutostart(false, deps(false))).toBe(false);
    expect(autostartEnabled()).toBe(true);
  });
});
