// The page's side of the vocabulary in config/page_commands.json: every binding of this folder, the relay's event
// functions and the desktop platform's commands send only names and keys the table holds, between them use all of
// it, and the test fake answers all of it. The native side is held against the same file by its own tests.
import { afterEach, describe, expect, it } from "vitest";
import { createFakeHost, fakeErrors, fakeHostPerTest, type FakeHost } from "./fake.ts";
import { commandEntry, inOpenerScope, pluginFunctions, programCommands } from "./page-commands.ts";
import { getHostTransport, resetHostTransportForTests } from "./transport.ts";
import { getVersion } from "./app.ts";
import * as autostart from "./autostart.ts";
import { emit, emitTo, listen } from "./event.ts";
import * as shortcuts from "./global-shortcut.ts";
import { closeResource, createImage } from "./image.ts";
import { log } from "./log.ts";
import { isPermissionGranted, requestPermission, sendNotification } from "./notification.ts";
import { openUrl, revealItemInDir } from "./opener.ts";
import { exit, relaunch, runningGames } from "./process.ts";
import { deleteSecret, readSecret, writeSecret } from "./secrets.ts";
import { getStore, loadStore } from "./store.ts";
import { check } from "./updater.ts";
import { availableMonitors, getCurrentWindow } from "./window.ts";
import { createDesktopPlatform } from "../shell/platform/desktop-platform.ts";
import { subscribeDialogs, settleDialog, type DialogRequest } from "../shell/dialogs/dialog-queue.ts";

const { use } = fakeHostPerTest(afterEach);

function tableRefusal(command: string, error: unknown): boolean {
  return (
    error === fakeErrors.notFound(command) || (typeof error === "string" && error.startsWith("invalid args"))
  );
}

/** Runs each step, keeping a failure that is not the table's own refusal out of the way. */
async function runAll(host: FakeHost, steps: (() => unknown)[]): Promise<string[]> {
  const refused: string[] = [];
  for (const step of steps) {
    try {
      await step();
    } catch (error) {
      const last = host.network.calls.at(-1);
      if (last && tableRefusal(last.command, error)) refused.push(`${last.command}: ${String(error)}`);
    }
  }
  return refused;
}

/** Every call was a name of the table with its required keys and no key it lacks. */
function expectCallsFitTheTable(calls: { command: string; args: Record<string, unknown> }[]) {
  for (const call of calls) {
    const entry = commandEntry(call.command);
    expect(entry, call.command).toBeDefined();
    const known = [
      ...Object.keys(entry?.args ?? {}),
      ...Object.keys(entry?.optional ?? {}),
      ...Object.keys(entry?.untyped ?? {}),
    ];
    for (const key of Object.keys(entry?.args ?? {}))
      expect(Object.keys(call.args), call.command).toContain(key);
    for (const key of Object.keys(call.args)) expect(known, `${call.command} sends ${key}`).toContain(key);
  }
}

const allPluginFunctions = Object.entries(pluginFunctions).flatMap(([plugin, functions]) =>
  Object.keys(functions).map((fn) => `plugin:${plugin}|${fn}`),
);

/** Plays the shell's relay on the test document, answering every call at once, and records the calls. */
function recordRelayCalls() {
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  const onHello = () =>
    document.dispatchEvent(
      new CustomEvent("murvela:ready", { detail: JSON.stringify({ windowLabel: "main" }) }),
    );
  const onInvoke = (event: Event) => {
    const call = JSON.parse((event as CustomEvent<string>).detail) as {
      id: number;
      command: string;
      args: Record<string, unknown>;
    };
    calls.push({ command: call.command, args: call.args });
    queueMicrotask(() =>
      document.dispatchEvent(
        new CustomEvent("murvela:answer", { detail: JSON.stringify({ id: call.id, ok: true, value: null }) }),
      ),
    );
  };
  document.addEventListener("murvela:hello", onHello);
  document.addEventListener("murvela:invoke", onInvoke);
  return {
    calls,
    remove() {
      document.removeEventListener("murvela:hello", onHello);
      document.removeEventListener("murvela:invoke", onInvoke);
    },
  };
}

describe("the page's vocabulary", () => {
  it("is what the bindings, the relay's events and the desktop platform send, all of it", async () => {
    const host = use(createFakeHost());
    host.network.update = { version: "9.9.9" };
    // The program's own commands answer nothing here: only their names and keys are under test.
    for (const command of Object.keys(programCommands)) host.network.handle(command, () => null);

    const store = () => loadStore("prefs.json", { autoSave: true, defaults: { a: 1 } });
    const updateSteps = async () => {
      const update = await check();
      if (!update) throw new Error("no update");
      await update.download();
      await update.install();
      await update.downloadAndInstall();
      await update.close();
    };
    const win = getCurrentWindow();
    const refused = await runAll(host, [
      getVersion,
      autostart.enable,
      autostart.disable,
      autostart.isEnabled,
      () => shortcuts.isRegistered("CommandOrControl+Shift+KeyM"),
      () => shortcuts.register("CommandOrControl+Shift+KeyM", () => {}),
      () => shortcuts.unregister("CommandOrControl+Shift+KeyM"),
      async () => (await createImage(new Uint8Array(4), 1, 1)).close(),
      () => closeResource(999),
      () => log("info", "m", { file: "links" }),
      isPermissionGranted,
      requestPermission,
      () => sendNotification({ title: "t", body: "b", extra: { a: 1 } }),
      () => openUrl("https://example.org/"),
      () => revealItemInDir("/tmp"),
      () => exit(0),
      () => runningGames(),
      relaunch,
      () => writeSecret("k", "v"),
      () => readSecret("k"),
      () => deleteSecret("k"),
      async () => {
        const s = await store();
        await s.set("k", 1);
        await s.get("k");
        await s.has("k");
        await s.delete("k");
        await s.clear();
        await s.reset();
        await s.keys();
        await s.values();
        await s.entries();
        await s.length();
        await s.reload();
        await s.save();
        await s.close();
      },
      () => getStore("prefs.json"),
      updateSteps,
      () => win.close(),
      () => win.hide(),
      () => win.show(),
      () => win.minimize(),
      () => win.unminimize(),
      () => win.toggleMaximize(),
      () => win.setFocus(),
      () => win.startDragging(),
      () => win.setPosition({ x: 1, y: 2 }),
      () => win.setSize({ width: 3, height: 4 }),
      () => win.outerPosition(),
      () => win.setBadgeCount(2),
      () => win.setOverlayIcon(null),
      availableMonitors,
    ]);

    const platform = createDesktopPlatform();
    refused.push(
      ...(await runAll(host, [
        () => platform.setTrayStatus("connected"),
        () => platform.onGlobalMouseButton(() => {}),
        () => platform.toggleOverlay(),
        () => platform.showCallWidget(),
        () => platform.hideCallWidget(),
        () => platform.setCaptureProtection(true),
        () => platform.setStreamBoost(true),
        () => platform.listMonitors(),
        () => platform.monitorPreviews(),
        () => platform.listWindows(),
        () => platform.windowPreviews(["1"]),
        () =>
          platform.startNativeShare({
            roomUrl: "ws://127.0.0.1:7880",
            token: "t",
            monitorIndex: 0,
            windowHwnd: null,
            width: 1920,
            height: 1080,
            fps: 30,
            audio: true,
            hwAccel: false,
          }),
        () => platform.stopNativeShare(),
        () => platform.readRecentLogs(),
        () => platform.revealLogDir(),
      ])),
    );
    expect(refused).toEqual([]);

    resetHostTransportForTests();
    const relay = recordRelayCalls();
    try {
      globalThis.__MURVELA_HOST__ = undefined;
      const transport = getHostTransport();
      expect(transport).not.toBeNull();
      (await listen("window:moved", () => {}))();
      await emit("prefs:changed", { a: 1 });
      await emitTo("main", "prefs:changed");
      await Promise.resolve();
    } finally {
      relay.remove();
      resetHostTransportForTests();
    }

    const calls = [...host.network.calls, ...relay.calls];
    expectCallsFitTheTable(calls);
    const used = new Set(calls.map((call) => call.command));
    expect(allPluginFunctions.filter((name) => !used.has(name))).toEqual([]);
    expect(Object.keys(programCommands).filter((name) => !used.has(name))).toEqual([]);
  });

  it("is all answered by the test fake, and nothing else", async () => {
    const host = use(createFakeHost());
    host.network.update = { version: "9.9.9" };
    const loaded = await host.invoke<number>("plugin:store|load", { path: "prefs.json" });
    expect(loaded).toBe(1);
    for (const name of allPluginFunctions) {
      // The fake stands in for the relay itself, so events never reach it as calls.
      if (name.startsWith("plugin:event|")) continue;
      const entry = commandEntry(name)!;
      const args = { ...entry.args, ...entry.optional, ...entry.untyped };
      const error = await host.invoke(name, args).then(
        () => null,
        (reason: unknown) => reason,
      );
      expect(error === fakeErrors.notFound(name) ? `${name} is not answered` : null).toBeNull();
    }
    await expect(host.invoke("plugin:window|set_title", { title: "x" })).rejects.toBe(
      fakeErrors.notFound("plugin:window|set_title"),
    );
    await expect(host.invoke("plugin:opener|open_url", { address: "https://example.org" })).rejects.toMatch(
      /^invalid args `url` for command `open_url`/,
    );
  });

  it("opens an address in the opener's scope whatever the case of its scheme, on the fake as in the shell", async () => {
    const host = use(createFakeHost());
    for (const url of ["HTTPS://example.org/a", "Http://example.org", "MAILTO:a@b.c", "tel:+55"]) {
      expect(inOpenerScope(url), url).toBe(true);
      await openUrl(url);
    }
    expect(host.network.openedUrls).toHaveLength(4);
    for (const url of ["file:///etc/passwd", "javascript:alert(1)", "ftp://example.org"]) {
      expect(inOpenerScope(url), url).toBe(false);
      await expect(openUrl(url)).rejects.toBe(fakeErrors.openerScope);
    }
  });
});

describe("a link the shell refuses", () => {
  it("shows the shell's reason instead of doing nothing", async () => {
    const host = use(createFakeHost());
    host.network.fail(
      "plugin:opener|open_url",
      "Endereço recusado: só links mailto:, tel:, http: e https: podem ser abertos.",
    );
    let shown: DialogRequest | null = null;
    const stop = subscribeDialogs((head) => {
      shown = head;
    });
    try {
      await createDesktopPlatform().openExternal("https://example.org/");
      await Promise.resolve();
      expect(shown).not.toBeNull();
      const dialog = shown as unknown as DialogRequest;
      expect(dialog.message).toBe(
        "Endereço recusado: só links mailto:, tel:, http: e https: podem ser abertos.",
      );
      settleDialog(dialog.id, true);
    } finally {
      stop();
    }
  });
});
