import { afterEach, describe, expect, it, vi } from "vitest";
import { createFakeHost, fakeErrors, fakeHostPerTest } from "./fake.ts";
import { emit, emitTo, listen } from "./event.ts";
import { getVersion } from "./app.ts";
import { availableMonitors, getCurrentWindow } from "./window.ts";
import { createImage } from "./image.ts";
import { onAction, sendNotification, isPermissionGranted } from "./notification.ts";
import { openUrl, revealItemInDir } from "./opener.ts";
import { log } from "./log.ts";
import * as shortcuts from "./global-shortcut.ts";
import * as autostart from "./autostart.ts";
import { relaunch } from "./process.ts";
import { deleteSecret, readSecret, writeSecret } from "./secrets.ts";

const { use } = fakeHostPerTest(afterEach);

describe("host bindings outside the shell", () => {
  it("reject instead of throwing when no host is installed", async () => {
    await expect(getVersion()).rejects.toThrow();
  });
});

describe("events", () => {
  it("reach listeners in every window, or only the target window", async () => {
    const main = createFakeHost({ label: "main" });
    const widget = main.network.window("call-widget");
    const seen: string[] = [];
    await main.listen("call-widget:ready", (event) => seen.push(`main:${String(event.payload)}`));
    await widget.listen("call-widget:ready", (event) => seen.push(`widget:${String(event.payload)}`));

    use(widget);
    await emit("call-widget:ready", "all");
    await emitTo("main", "call-widget:ready", "one");
    expect(seen).toEqual(["main:all", "widget:all", "main:one"]);
  });

  it("stop after unlisten", async () => {
    const main = use(createFakeHost());
    const handler = vi.fn();
    const unlisten = await listen("party-widget:visibility", handler);
    main.network.emit("party-widget:visibility", { visible: true });
    unlisten();
    main.network.emit("party-widget:visibility", { visible: false });
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler.mock.calls[0][0]).toEqual({
      event: "party-widget:visibility",
      payload: { visible: true },
    });
  });
});

describe("window", () => {
  it("acts on the page's own window with the named units", async () => {
    const widget = use(createFakeHost({ label: "call-widget" }));
    const win = getCurrentWindow();
    expect(win.label).toBe("call-widget");
    await win.setSize({ width: 60, height: 200 });
    await win.setPosition({ x: 40, y: 50 });
    expect(await win.outerPosition()).toEqual({ x: 40, y: 50 });
    expect(widget.calls.map((call) => [call.command, call.args])).toEqual([
      ["plugin:window|set_size", { width: 60, height: 200, unit: "logical" }],
      ["plugin:window|set_position", { x: 40, y: 50, unit: "physical" }],
      ["plugin:window|outer_position", {}],
    ]);
  });

  it("reports moves of this window only", async () => {
    const widget = use(createFakeHost({ label: "party-widget" }));
    const moves: unknown[] = [];
    await getCurrentWindow().onMoved((position) => moves.push(position));
    widget.network.window("main").moveTo(1, 1);
    widget.moveTo(300, 20);
    expect(moves).toEqual([{ x: 300, y: 20 }]);
  });

  it("sets the overlay icon from an image resource and clears it", async () => {
    const main = use(createFakeHost());
    const image = await createImage(new Uint8Array(32 * 32 * 4), 32, 32);
    await getCurrentWindow().setOverlayIcon(image);
    expect(main.state.overlayIcon).toBe(image.rid);
    await getCurrentWindow().setOverlayIcon(null);
    await image.close();
    expect(main.state.overlayIcon).toBeNull();
    await expect(image.close()).rejects.toBe(fakeErrors.resource(image.rid));
  });

  it("parses the monitor list", async () => {
    use(createFakeHost());
    expect(await availableMonitors()).toEqual([
      { name: "FAKE-1", position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 },
    ]);
  });
});

describe("notifications", () => {
  it("hand the extra data of a clicked notification back to the window that showed it", async () => {
    const main = use(createFakeHost());
    const clicks: unknown[] = [];
    await onAction((action) => clicks.push(action.extra));
    expect(await isPermissionGranted()).toBe(true);
    await sendNotification({ title: "Ana", body: "<b>oi</b>", extra: { channelId: "c1", kind: "dm" } });
    expect(main.network.notifications[0]).toMatchObject({ title: "Ana", body: "<b>oi</b>" });
    main.network.clickNotification();
    expect(clicks).toEqual([{ channelId: "c1", kind: "dm" }]);
  });
});

describe("opener, log, autostart, process", () => {
  it("opens web, mail and phone addresses and refuses the rest with the shell's text", async () => {
    const main = use(createFakeHost());
    await openUrl("https://example.org/a?b");
    await openUrl("mailto:ana@example.org");
    await expect(openUrl("file:///etc/passwd")).rejects.toBe(fakeErrors.openerScope);
    await expect(openUrl("javascript:alert(1)")).rejects.toBe(fakeErrors.openerScope);
    await revealItemInDir("/tmp/logs");
    expect(main.network.openedUrls).toEqual(["https://example.org/a?b", "mailto:ana@example.org"]);
    expect(main.network.revealedPaths).toEqual(["/tmp/logs"]);
  });

  it("forwards log records with their level and scope", async () => {
    const main = use(createFakeHost());
    await log("warn", "falhou", { file: "voice" });
    await log("info", "sem escopo");
    expect(main.network.logs).toEqual([
      { window: "main", level: "warn", message: "falhou", file: "voice" },
      { window: "main", level: "info", message: "sem escopo" },
    ]);
  });

  it("switches start at login and restarts", async () => {
    const main = use(createFakeHost());
    await autostart.enable();
    expect(await autostart.isEnabled()).toBe(true);
    await autostart.disable();
    expect(await autostart.isEnabled()).toBe(false);
    await relaunch();
    expect(main.network.restarts).toBe(1);
  });

  it("passes a native failure through as its own text", async () => {
    const main = use(createFakeHost());
    main.network.fail("plugin:autostart|enable", "Permission denied");
    await expect(autostart.enable()).rejects.toBe("Permission denied");
  });
});

describe("global shortcuts", () => {
  it("deliver pressed and released to the handler of that shortcut only", async () => {
    const main = use(createFakeHost());
    const events: string[] = [];
    await shortcuts.register("CommandOrControl+Shift+KeyM", (event) => events.push(`M ${event.state}`));
    await shortcuts.register("Alt+KeyD", (event) => events.push(`D ${event.state}`));
    expect(await shortcuts.isRegistered("Alt+KeyD")).toBe(true);
    main.network.pressShortcut("CommandOrControl+Shift+KeyM");
    await shortcuts.unregister("Alt+KeyD");
    main.network.pressShortcut("Alt+KeyD");
    expect(events).toEqual(["M Pressed", "M Released"]);
    expect(main.listenerCount("global-shortcut:event")).toBe(1);
  });

  it("leave no listener behind when the combination is taken", async () => {
    const main = use(createFakeHost());
    main.network.takenShortcuts.add("Alt+F4");
    await expect(shortcuts.register("Alt+F4", () => {})).rejects.toBe(fakeErrors.shortcutTaken("Alt+F4"));
    expect(main.listenerCount("global-shortcut:event")).toBe(0);
  });
});

describe("secrets", () => {
  it("are shared by every window and deleted for all", async () => {
    const main = use(createFakeHost());
    await writeSecret("dravo.token", "tok-1");
    use(main.network.window("overlay"));
    expect(await readSecret("dravo.token")).toBe("tok-1");
    await deleteSecret("dravo.token");
    expect(await readSecret("dravo.token")).toBeNull();
    await deleteSecret("dravo.token");
  });
});
