import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeHost, FakeNetwork, type FakeHost } from "../../host/fake.ts";
import { loadStore } from "../../host/store.ts";
import { createPrefsMirror, PREFS_FILE } from "./prefs-mirror.ts";
import { removePref, setPrefsSink, writePref } from "./storage.ts";

// A storage facility of our own, one per page, standing in for the page's local storage.
class MemoryStorage implements Storage {
  private data = new Map<string, string>();
  get length() {
    return this.data.size;
  }
  key(index: number) {
    return [...this.data.keys()][index] ?? null;
  }
  getItem(key: string) {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.data.set(key, String(value));
  }
  removeItem(key: string) {
    this.data.delete(key);
  }
  clear() {
    this.data.clear();
  }
  [name: string]: unknown;
}

let localStorage: MemoryStorage;
let host: FakeHost;
let uninstall: () => void;
let unload: EventTarget;

beforeEach(() => {
  localStorage = new MemoryStorage();
  vi.stubGlobal("localStorage", localStorage);
  host = createFakeHost();
  uninstall = host.install();
  unload = new EventTarget();
});
afterEach(() => {
  setPrefsSink(null);
  uninstall();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const file = () => host.network.files.get(PREFS_FILE) ?? {};
const saves = () => host.calls.filter((c) => c.command === "plugin:store|save").length;
const settle = () => vi.waitFor(() => Promise.resolve());

function start(options: { fileIsSource?: boolean; isDesktop?: boolean } = {}) {
  const mirror = createPrefsMirror({
    isDesktop: options.isDesktop ?? true,
    openStore: () => loadStore(PREFS_FILE, { autoSave: false }),
    fileIsSource: options.fileIsSource,
    target: unload as unknown as Window,
    storage: localStorage,
  });
  return mirror;
}

/** Starts the mirror on fake timers and lets its start-up save pass. */
async function startSettled() {
  vi.useFakeTimers();
  const pending = start().startPrefsMirror();
  await vi.advanceTimersByTimeAsync(400);
  await pending;
}

function local(): Record<string, string> {
  const keys = Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i)!);
  return Object.fromEntries(keys.map((k) => [k, localStorage.getItem(k)!]));
}

describe("at start, in the main window", () => {
  it("copies what the page lacks both ways, keeps local values, never copies tokens or other values", async () => {
    host.network.files.set(PREFS_FILE, {
      "dravo.accent": "#112233",
      "dravo.uiVersion": "nevoa",
      "dravo.volumes": 3,
      "dravo.keybinds": ["x"],
      "dravo.token": "segredo-do-arquivo",
      "dravo.accounts.api.exemplo": "[]",
      "outra.chave": "x",
    });
    localStorage.setItem("dravo.accent", "#abcdef");
    localStorage.setItem("dravo.sfx", "off");
    localStorage.setItem("dravo.token", "segredo");
    localStorage.setItem("dravo.accounts.api.exemplo", "[{}]");
    localStorage.setItem("sem-prefixo", "1");

    vi.useFakeTimers();
    const pending = start().startPrefsMirror();
    await vi.advanceTimersByTimeAsync(0);
    await pending;

    expect(local()).toEqual({
      "dravo.accent": "#abcdef",
      "dravo.uiVersion": "nevoa",
      "dravo.sfx": "off",
      "dravo.token": "segredo",
      "dravo.accounts.api.exemplo": "[{}]",
      "sem-prefixo": "1",
    });
    expect(saves()).toBe(0);
    await vi.advanceTimersByTimeAsync(300);
    expect(saves()).toBe(1);
    expect(file()).toEqual({
      "dravo.accent": "#112233",
      "dravo.uiVersion": "nevoa",
      "dravo.volumes": 3,
      "dravo.keybinds": ["x"],
      "dravo.token": "segredo-do-arquivo",
      "dravo.accounts.api.exemplo": "[]",
      "outra.chave": "x",
      "dravo.sfx": "off",
    });
    // The boot waits for the mirror: one read of the file, not one per direction.
    expect(host.calls.filter((c) => c.command === "plugin:store|entries")).toHaveLength(1);
  });

  it("does nothing outside the desktop shell", async () => {
    localStorage.setItem("dravo.sfx", "off");
    await start({ isDesktop: false }).startPrefsMirror();
    expect(host.calls).toEqual([]);
    writePref("dravo.sfx", "on");
    expect(host.calls).toEqual([]);
  });
});

describe("at start, on the plain origin", () => {
  it("takes the file as it is and writes nothing back", async () => {
    host.network.files.set(PREFS_FILE, { "dravo.uiVersion": "nevoa", "dravo.sfx": "on", "dravo.volumes": 2 });
    localStorage.setItem("dravo.accent", "#abcdef");
    localStorage.setItem("dravo.sfx", "off");
    localStorage.setItem("dravo.callWidget", "off");
    localStorage.setItem("dravo.token", "segredo");
    localStorage.setItem("sem-prefixo", "1");
    await start({ fileIsSource: true }).startPrefsMirror();
    expect(local()).toEqual({
      "dravo.uiVersion": "nevoa",
      "dravo.sfx": "on",
      "dravo.token": "segredo",
      "sem-prefixo": "1",
    });
    expect(host.calls.map((c) => c.command)).toEqual(["plugin:store|load", "plugin:store|entries"]);
  });

  it.each([
    { widgetFollowsFile: true, accentAfterRestarts: null },
    { widgetFollowsFile: false, accentAfterRestarts: "#abcdef" },
  ])(
    "an accent reset in the main window stays reset over two restarts: widget follows the file $widgetFollowsFile",
    async ({ widgetFollowsFile, accentAfterRestarts }) => {
      vi.useFakeTimers();
      const mainStorage = new MemoryStorage();
      const widgetStorage = new MemoryStorage();
      let files = new Map<string, Record<string, unknown>>([[PREFS_FILE, { "dravo.accent": "#abcdef" }]]);
      mainStorage.setItem("dravo.accent", "#abcdef");
      widgetStorage.setItem("dravo.accent", "#abcdef");

      // One run of the program: the party widget's page and the main page boot over the same file.
      async function run(during?: () => void) {
        setPrefsSink(null);
        const network = new FakeNetwork();
        for (const [name, values] of files) network.files.set(name, values);
        for (const [label, storage, fileIsSource] of [
          ["party-widget", widgetStorage, widgetFollowsFile],
          ["main", mainStorage, false],
        ] as const) {
          const uninstallPage = network.window(label).install();
          const pending = createPrefsMirror({
            isDesktop: true,
            openStore: () => loadStore(PREFS_FILE, { autoSave: false }),
            fileIsSource,
            storage,
            target: unload as unknown as Window,
          }).startPrefsMirror();
          await vi.advanceTimersByTimeAsync(0);
          await pending;
          uninstallPage();
        }
        const uninstallMain = network.window("main").install();
        during?.();
        await vi.advanceTimersByTimeAsync(400);
        uninstallMain();
        files = new Map(network.files);
      }

      await run(() => {
        vi.stubGlobal("localStorage", mainStorage);
        removePref("dravo.accent");
      });
      await run();
      await run();
      expect(mainStorage.getItem("dravo.accent")).toBe(accentAfterRestarts);
    },
  );
});

describe("after start", () => {
  it("mirrors the page's writes and removals of preference keys, never tokens, other keys or writes past the preference storage", async () => {
    await startSettled();
    const before = saves();

    writePref("dravo.accent", "#123456");
    writePref("dravo.token", "segredo");
    writePref("dravo.accounts.api.exemplo", "[]");
    writePref("outra", "x");
    localStorage.setItem("dravo.sfx", "off");
    await vi.advanceTimersByTimeAsync(299);
    expect(saves()).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves()).toBe(before + 1);
    expect(file()).toEqual({ "dravo.accent": "#123456" });

    removePref("dravo.accent");
    removePref("dravo.token");
    await vi.advanceTimersByTimeAsync(300);
    expect(file()).toEqual({});
  });

  it("ten writes 100 ms apart end in one save, 300 ms after the last", async () => {
    await startSettled();
    const before = saves();
    for (let i = 0; i < 10; i++) {
      writePref("dravo.uiScale", String(i));
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(saves()).toBe(before);
    await vi.advanceTimersByTimeAsync(199);
    expect(saves()).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves()).toBe(before + 1);
    expect(file()).toEqual({ "dravo.uiScale": "9" });
  });

  it("saves at once when the page unloads", async () => {
    await start().startPrefsMirror();
    writePref("dravo.sfx", "off");
    await settle();
    unload.dispatchEvent(new Event("beforeunload"));
    await vi.waitFor(() => expect(file()).toEqual({ "dravo.sfx": "off" }));
  });
});

describe("store failures", () => {
  it.each([
    ["the file cannot be opened", "plugin:store|load"],
    ["the file cannot be read", "plugin:store|entries"],
    ["a write fails at start", "plugin:store|set"],
  ])("%s: the mirror is off and local storage keeps working", async (_name, command) => {
    host.network.fail(command, "disco cheio");
    localStorage.setItem("dravo.sfx", "off");
    await expect(start().startPrefsMirror()).resolves.toBeUndefined();
    const calls = host.calls.length;
    writePref("dravo.accent", "#123456");
    removePref("dravo.sfx");
    expect(localStorage.getItem("dravo.accent")).toBe("#123456");
    expect(host.calls.length).toBe(calls);
  });

  it("failed writes and saves after start are ignored", async () => {
    await startSettled();
    host.network.fail("plugin:store|set", "disco cheio");
    host.network.fail("plugin:store|save", "disco cheio");
    writePref("dravo.sfx", "off");
    await vi.advanceTimersByTimeAsync(400);
    expect(localStorage.getItem("dravo.sfx")).toBe("off");
  });
});
