import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createUpdatePolicy,
  updateButtonText,
  UPDATE_CHECK_INTERVAL_MS,
  type UpdatePolicy,
  type UpdateState,
} from "./update-policy.ts";

interface Setup {
  available?: string | null;
  auto?: boolean;
  inRoom?: boolean;
  downloadFails?: string;
  installFails?: string;
  checkThrows?: boolean;
}

function setup(options: Setup = {}) {
  const calls: string[] = [];
  const warnings: Record<string, unknown>[] = [];
  let inRoom = options.inRoom ?? false;
  let available = options.available === undefined ? "0.2.0" : options.available;
  const platform = {
    checkForUpdate: vi.fn(async () => {
      calls.push("check");
      if (options.checkThrows) throw new Error("sem rede");
      return available ? { version: available } : null;
    }),
    downloadUpdate: vi.fn(async (onProgress?: (p: number | null) => void) => {
      calls.push("download");
      onProgress?.(40);
      if (options.downloadFails) throw options.downloadFails;
    }),
    installUpdate: vi.fn(async (onProgress?: (p: number | null) => void) => {
      calls.push("install");
      onProgress?.(70);
      if (options.installFails) throw new Error(options.installFails);
    }),
  };
  const policy = createUpdatePolicy({
    platform,
    autoUpdateEnabled: () => options.auto ?? true,
    inRoom: () => inRoom,
    warn: (message, context) => warnings.push({ message, ...context }),
  });
  return {
    policy,
    calls,
    warnings,
    platform,
    setInRoom: (v: boolean) => (inRoom = v),
    setAvailable: (v: string | null) => (available = v),
    text: () => updateButtonText(policy.getState()),
  };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

let current: UpdatePolicy | null = null;
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  current?.stop();
  current = null;
  vi.useRealTimers();
});

function started(options: Setup = {}) {
  const s = setup(options);
  current = s.policy;
  s.policy.start();
  return s;
}

describe("update policy", () => {
  it.each<[string, Setup, string[], string]>([
    ["installs at start outside a room", {}, ["check", "download", "install"], "Atualizar para v0.2.0"],
    ["waits for the click in a room", { inRoom: true }, ["check", "download"], "Reiniciar para atualizar"],
    [
      "only offers the update when automatic updating is off",
      { auto: false },
      ["check"],
      "Atualizar para v0.2.0",
    ],
    ["shows nothing without an update", { available: null }, ["check"], "Atualizar para v"],
    ["counts a failed check as no update", { checkThrows: true }, ["check"], "Atualizar para v"],
  ])("boot check %s", async (_, options, calls, text) => {
    const s = started(options);
    await settle();
    expect(s.calls).toEqual(calls);
    expect(s.text()).toBe(text);
    expect(s.policy.getState()).toMatchObject({ mode: null, progress: null });
  });

  it("never installs by itself on a periodic check, even outside a room", async () => {
    const s = started({ available: null });
    await settle();
    s.setAvailable("0.3.0");
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(s.calls).toEqual(["check", "check", "download"]);
    expect(s.policy.getState()).toMatchObject({ version: "0.3.0", ready: true });
    // Downloaded: later checks stop at once until the restart.
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS * 2);
    expect(s.calls).toEqual(["check", "check", "download"]);
  });

  it("reads the room at the moment of deciding", async () => {
    const s = setup({ inRoom: true });
    current = s.policy;
    s.platform.downloadUpdate.mockImplementationOnce(async () => {
      s.calls.push("download");
      s.setInRoom(false);
    });
    s.policy.start();
    await settle();
    expect(s.calls).toEqual(["check", "download", "install"]);
  });

  it("shows the progress while downloading on its own", async () => {
    const s = setup({ inRoom: true });
    current = s.policy;
    let finish = () => {};
    s.platform.downloadUpdate.mockImplementationOnce(async (onProgress) => {
      onProgress?.(25);
      await new Promise<void>((resolve) => (finish = resolve));
    });
    s.policy.start();
    await settle();
    expect(s.text()).toBe("Atualizando para v0.2.0… 25%");
    // A click during the automatic download is ignored.
    await s.policy.click();
    expect(s.platform.installUpdate).not.toHaveBeenCalled();
    finish();
    await settle();
    expect(s.text()).toBe("Reiniciar para atualizar");
  });

  it("a click restarts into the downloaded update", async () => {
    const s = started({ inRoom: true });
    await settle();
    const texts: string[] = [];
    s.policy.subscribe(() => texts.push(s.text()));
    s.platform.installUpdate.mockImplementationOnce(() => new Promise(() => {}));
    void s.policy.click();
    expect(texts).toEqual(["Reiniciando…"]);
    expect(s.calls).toEqual(["check", "download"]);
    expect(s.platform.installUpdate).toHaveBeenCalledTimes(1);
  });

  it("with automatic updating off a click downloads with its percentage, then restarts", async () => {
    const s = started({ auto: false });
    await settle();
    const texts: string[] = [];
    s.policy.subscribe(() => texts.push(s.text()));
    await s.policy.click();
    expect(texts).toEqual(["Baixando…", "Baixando… 70%"]);
    expect(s.calls).toEqual(["check", "install"]);
  });

  it("a bad signature puts the button back and writes one line saying why", async () => {
    const s = started({ downloadFails: "Assinatura da atualização recusada." });
    await settle();
    expect(s.text()).toBe("Atualizar para v0.2.0");
    expect(s.warnings).toEqual([
      { message: "update failed", step: "download", reason: "Assinatura da atualização recusada." },
    ]);
    // Not busy any more: the next periodic check tries again.
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(s.calls.filter((c) => c === "download")).toHaveLength(2);
  });

  it("a failed click clears the download and says why", async () => {
    const s = started({ inRoom: true, installFails: "Não deu para instalar." });
    await settle();
    expect(s.policy.getState().ready).toBe(true);
    await s.policy.click();
    expect(s.policy.getState()).toEqual<UpdateState>({
      version: "0.2.0",
      mode: null,
      ready: false,
      progress: null,
    });
    expect(s.text()).toBe("Atualizar para v0.2.0");
    expect(s.warnings).toEqual([
      { message: "update failed", step: "install", reason: "Não deu para instalar." },
    ]);
  });

  it("changes nothing after it stops, and its timer stops with it", async () => {
    const s = setup();
    let release: (found: { version: string } | null) => void = () => {};
    s.platform.checkForUpdate.mockImplementationOnce(() => new Promise((resolve) => (release = resolve)));
    s.policy.start();
    s.policy.stop();
    release({ version: "9.9.9" });
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS * 3);
    expect(s.policy.getState().version).toBeNull();
    expect(s.platform.downloadUpdate).not.toHaveBeenCalled();
    expect(s.platform.checkForUpdate).toHaveBeenCalledTimes(1);
  });
});

it("never installs a boot download that ends after the stop, and installs once after a remount", async () => {
  const s = setup();
  current = s.policy;
  const finishers: (() => void)[] = [];
  s.platform.downloadUpdate.mockImplementation(async () => {
    s.calls.push("download");
    await new Promise<void>((resolve) => finishers.push(resolve));
  });
  s.policy.start();
  await settle();
  s.policy.stop();
  finishers.shift()!();
  await settle();
  expect(s.calls).toEqual(["check", "download"]);
  // Started, stopped and started again at once, as a remount does: the first start's check is gone, and the
  // update installs once.
  s.policy.start();
  s.policy.stop();
  s.policy.start();
  await settle();
  for (const finish of finishers.splice(0)) finish();
  await settle();
  expect(s.platform.installUpdate).toHaveBeenCalledTimes(1);
});

it("works again when started anew after a stop, as a remount does", async () => {
  const s = setup({ inRoom: true });
  current = s.policy;
  s.policy.start();
  s.policy.stop();
  s.policy.start();
  await settle();
  expect(s.text()).toBe("Reiniciar para atualizar");
});

describe("update button text", () => {
  it.each<[Partial<UpdateState>, string]>([
    [{ mode: "auto" }, "Atualizando para v1.2.3…"],
    [{ mode: "auto", progress: 42 }, "Atualizando para v1.2.3… 42%"],
    [{ mode: "manual", ready: true, progress: 10 }, "Reiniciando…"],
    [{ mode: "manual" }, "Baixando…"],
    [{ mode: "manual", progress: 0 }, "Baixando… 0%"],
    [{ ready: true }, "Reiniciar para atualizar"],
    [{}, "Atualizar para v1.2.3"],
  ])("%o reads %s", (state, text) => {
    expect(updateButtonText({ version: "1.2.3", mode: null, ready: false, progress: null, ...state })).toBe(
      text,
    );
  });
});
