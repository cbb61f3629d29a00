import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import { createFakeHost, type FakeHost } from "../../host/fake.ts";
import { createDesktopPlatform, nativeLogLevel } from "./desktop-platform.ts";
import { desktopShareKind, osFromUserAgent } from "./os.ts";
import { toDownloadProgress } from "./progress.ts";
import type { PlatformBridge } from "./types.ts";
import { createWebPlatform } from "./web-platform.ts";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let host: FakeHost;
let uninstall: () => void;
let desktop: PlatformBridge;
// happy-dom would really load what window.open is given; nothing here may leave the machine.
let open: MockInstance<typeof window.open>;

beforeEach(() => {
  open = vi.spyOn(window, "open").mockImplementation(() => null);
  host = createFakeHost();
  uninstall = host.install();
  desktop = createDesktopPlatform();
});
afterEach(() => {
  uninstall();
  open.mockRestore();
});

const shareArgs = {
  roomUrl: "ws://127.0.0.1:7880",
  token: "t",
  monitorIndex: 1,
  windowHwnd: null,
  width: 1280,
  height: 720,
  fps: 30,
  audio: true,
  hwAccel: false,
};

// Each operation whose native call fails: "propagates" rejects with the native text, the rest resolve to this.
const failureContract: {
  name: string;
  command: string;
  call: (p: PlatformBridge) => Promise<unknown>;
  desktop: { rejects: string } | { resolves: unknown };
  web: { rejects: string } | { resolves: unknown };
}[] = [
  {
    name: "setTrayStatus",
    command: "set_tray_status",
    call: (p) => p.setTrayStatus("muted"),
    desktop: { rejects: "falhou" },
    web: { resolves: undefined },
  },
  {
    name: "getAppVersion",
    command: "plugin:app|version",
    call: (p) => p.getAppVersion(),
    desktop: { resolves: "?" },
    web: { resolves: "navegador" },
  },
  {
    name: "checkForUpdate",
    command: "plugin:updater|check",
    call: (p) => p.checkForUpdate(),
    desktop: { rejects: "falhou" },
    web: { resolves: null },
  },
  {
    name: "downloadUpdate",
    command: "plugin:updater|check",
    call: (p) => p.downloadUpdate(),
    desktop: { rejects: "falhou" },
    web: { resolves: undefined },
  },
  {
    name: "installUpdate",
    command: "plugin:updater|check",
    call: (p) => p.installUpdate(),
    desktop: { rejects: "falhou" },
    web: { resolves: undefined },
  },
  {
    name: "toggleOverlay",
    command: "toggle_overlay",
    call: (p) => p.toggleOverlay(),
    desktop: { rejects: "falhou" },
    web: { resolves: undefined },
  },
  {
    name: "showCallWidget",
    command: "show_call_widget",
    call: (p) => p.showCallWidget(),
    desktop: { rejects: "falhou" },
    web: { resolves: undefined },
  },
  {
    name: "hideCallWidget",
    command: "hide_call_widget",
    call: (p) => p.hideCallWidget(),
    desktop: { rejects: "falhou" },
    web: { resolves: undefined },
  },
  {
    name: "focusWindow",
    command: "plugin:window|set_focus",
    call: (p) => p.focusWindow(),
    desktop: { resolves: undefined },
    web: { resolves: undefined },
  },
  {
    name: "openExternal",
    command: "plugin:opener|open_url",
    call: (p) => p.openExternal("https://example.org"),
    desktop: { resolves: undefined },
    web: { resolves: undefined },
  },
  {
    name: "setCaptureProtection",
    command: "set_capture_protection",
    call: (p) => p.setCaptureProtection(true),
    desktop: { resolves: undefined },
    web: { resolves: undefined },
  },
  {
    name: "setStreamBoost",
    command: "set_stream_boost",
    call: (p) => p.setStreamBoost(true),
    desktop: { resolves: undefined },
    web: { resolves: undefined },
  },
  {
    name: "listMonitors",
    command: "list_monitors",
    call: (p) => p.listMonitors(),
    desktop: { rejects: "falhou" },
    web: { resolves: [] },
  },
  {
    name: "monitorPreviews",
    command: "monitor_previews",
    call: (p) => p.monitorPreviews(),
    desktop: { resolves: [] },
    web: { resolves: [] },
  },
  {
    name: "listWindows",
    command: "list_windows",
    call: (p) => p.listWindows(),
    desktop: { rejects: "falhou" },
    web: { resolves: [] },
  },
  {
    name: "windowPreviews",
    command: "window_previews",
    call: (p) => p.windowPreviews(["1"]),
    desktop: { rejects: "falhou" },
    web: { resolves: [] },
  },
  {
    name: "startNativeShare",
    command: "start_native_share",
    call: (p) => p.startNativeShare(shareArgs),
    desktop: { rejects: "falhou" },
    web: { rejects: "Zevura Ridaz é só no app do PC." },
  },
  {
    name: "stopNativeShare",
    command: "stop_native_share",
    call: (p) => p.stopNativeShare(),
    desktop: { resolves: undefined },
    web: { resolves: undefined },
  },
  {
    name: "onGlobalMouseButton",
    command: "set_mouse_hook",
    call: (p) => p.onGlobalMouseButton(() => {}),
    desktop: { resolves: null },
    web: { resolves: null },
  },
  {
    name: "readRecentLogs",
    command: "read_recent_logs",
    call: (p) => p.readRecentLogs(),
    desktop: { resolves: "" },
    web: { resolves: "" },
  },
  {
    name: "revealLogDir",
    command: "log_dir",
    call: (p) => p.revealLogDir(),
    desktop: { resolves: undefined },
    web: { resolves: undefined },
  },
  {
    name: "notify",
    command: "plugin:notification|is_permission_granted",
    call: (p) => p.notify("t", "b"),
    desktop: { resolves: undefined },
    web: { resolves: undefined },
  },
  {
    name: "registerGlobalHotkey",
    command: "plugin:global-shortcut|is_registered",
    call: (p) => p.registerGlobalHotkey("Ctrl+K", () => {}),
    desktop: { rejects: "falhou" },
    web: { resolves: expect.any(Function) },
  },
];

describe("failure contract", () => {
  it.each(failureContract)("$name", async (row) => {
    host.network.fail(row.command, "falhou");
    for (const [variant, expected] of [
      [desktop, row.desktop],
      [createWebPlatform(), row.web],
    ] as const) {
      const result = row.call(variant);
      if ("rejects" in expected) {
        // The desktop rejects with the native text itself, the browser with an error of that text.
        await expect(result).rejects.toSatisfy(
          (e: unknown) => (e instanceof Error ? e.message : e) === expected.rejects,
        );
      } else {
        await expect(result).resolves.toEqual(expected.resolves);
      }
    }
  });

  it("a failing window button is left unhandled, for the page-wide handler", async () => {
    host.network.fail("plugin:window|minimize", "falhou");
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    desktop.minimizeWindow();
    await flush();
    await flush();
    process.off("unhandledRejection", unhandled);
    expect(unhandled).toHaveBeenCalledWith("falhou", expect.anything());
  });

  it("a failing native log call is swallowed without a trace", async () => {
    host.network.fail("plugin:log|log", "falhou");
    expect(() => desktop.writeLog("warn", "app", "x")).not.toThrow();
    await flush();
    uninstall();
    expect(() => desktop.writeLog("warn", "app", "x")).not.toThrow();
  });
});

describe("desktop operations", () => {
  it("passes the argument records with their exact keys", async () => {
    const answers: Record<string, unknown> = {
      set_tray_status: null,
      list_monitors: [{ index: 1, name: "", width: 1920, height: 1080, refreshRate: 60 }],
      window_previews: [""],
      start_native_share: null,
      read_recent_logs: "linha",
      log_dir: "/tmp/logs",
    };
    for (const [name, answer] of Object.entries(answers)) host.network.handle(name, () => answer);
    await desktop.setTrayStatus("connected");
    expect(await desktop.listMonitors()).toEqual(answers.list_monitors);
    await desktop.windowPreviews(["42"]);
    await desktop.startNativeShare(shareArgs);
    expect(await desktop.readRecentLogs()).toBe("linha");
    await desktop.revealLogDir();
    const args = Object.fromEntries(host.calls.map((c) => [c.command, c.args]));
    expect(args).toMatchObject({
      set_tray_status: { status: "connected" },
      window_previews: { hwnds: ["42"] },
      start_native_share: shareArgs,
      read_recent_logs: { maxBytes: 200_000 },
    });
    expect(host.network.revealedPaths).toEqual(["/tmp/logs"]);
  });

  it("reads the version from the shell", async () => {
    expect(await desktop.getAppVersion()).toBe("0.1.172");
  });

  it("writes the native log at the mapped level, the scope as the record's file", async () => {
    expect(["error", "warn", "debug", "info", "trace", "fatal"].map(nativeLogLevel)).toEqual([
      "error",
      "warn",
      "debug",
      "info",
      "info",
      "info",
    ]);
    desktop.writeLog("trace", "voice", "olá");
    await flush();
    expect(host.network.logs).toEqual([{ window: "main", level: "info", message: "olá", file: "voice" }]);
  });

  it("never listens for mouse buttons when the hook could not be installed", async () => {
    host.network.handle("set_mouse_hook", () => false);
    expect(await desktop.onGlobalMouseButton(() => {})).toBeNull();
    expect(host.listenerCount("global-mouse-button")).toBe(0);

    host.network.handle("set_mouse_hook", () => true);
    const buttons: number[] = [];
    const unlisten = await desktop.onGlobalMouseButton((b) => buttons.push(b));
    host.network.emit("global-mouse-button", 4);
    expect(buttons).toEqual([4]);
    unlisten?.();
    expect(host.listenerCount("global-mouse-button")).toBe(0);
  });

  it("hands the share's end reason over, and 'ended' when there is no reason", async () => {
    const reasons: string[] = [];
    await desktop.onNativeShareEnded((r) => reasons.push(r));
    host.network.emit("native-share-ended", { reason: "stopped" });
    host.network.emit("native-share-ended", { reason: "error" });
    host.network.emit("native-share-ended", {});
    host.network.emit("native-share-ended");
    expect(reasons).toEqual(["stopped", "error", "ended", "ended"]);
  });

  it("registering the same keys twice replaces the first registration, and only presses reach the handler", async () => {
    const first = vi.fn();
    const second = vi.fn();
    await desktop.registerGlobalHotkey("Ctrl+Shift+M", first);
    const unregister = await desktop.registerGlobalHotkey("Ctrl+Shift+M", second);
    host.network.pressShortcut("Ctrl+Shift+M");
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    unregister();
    await flush();
    expect(host.network.shortcuts.has("Ctrl+Shift+M")).toBe(false);
  });

  it("asks for notification permission once and sends a copy of the target", async () => {
    host.network.notificationPermission = "default";
    await desktop.notify("Ana", "oi", { channelId: "c1", kind: "dm" });
    expect(host.network.notifications).toEqual([]);
    host.network.notificationPermission = "granted";
    await desktop.notify("Ana", "oi", { channelId: "c1", kind: "dm" });
    expect(host.network.notifications).toMatchObject([
      { title: "Ana", body: "oi", extra: { channelId: "c1", kind: "dm" } },
    ]);
  });

  it("a notification click with a conversation target restores the window; other clicks are ignored", async () => {
    const targets: unknown[] = [];
    const stop = await desktop.onNotificationClick((t) => targets.push(t));
    host.state.minimized = true;
    host.state.visible = false;
    for (const extra of [
      { channelId: "c1", kind: "channel", other: 1 },
      { channelId: "c2", kind: "server" },
      { kind: "dm" },
      null,
      { channelId: "d1", kind: "dm" },
    ]) {
      host.network.addNotification("main", "t", null, extra);
      host.network.clickNotification();
    }
    await vi.waitFor(() => expect(targets).toHaveLength(2));
    expect(targets).toEqual([
      { channelId: "c1", kind: "channel" },
      { channelId: "d1", kind: "dm" },
    ]);
    expect(host.state).toMatchObject({ visible: true, minimized: false, focused: true });
    stop();
    expect(host.listenerCount("notification:action")).toBe(0);
  });
});

describe("update memory", () => {
  it("remembers a found update even after a later check finds none, then installs and restarts", async () => {
    host.network.update = { version: "0.2.0", chunks: [30, 70] };
    expect(await desktop.checkForUpdate()).toEqual({ version: "0.2.0" });
    const seen: (number | null)[] = [];
    host.network.update = null;
    expect(await desktop.checkForUpdate()).toBeNull();
    host.network.update = { version: "0.2.0", chunks: [30, 70] };
    await desktop.downloadUpdate((p) => seen.push(p));
    expect(seen).toEqual([0, 30, 100, 100]);
    await desktop.installUpdate();
    expect(host.network.installed).toEqual(["0.2.0"]);
    expect(host.network.restarts).toBe(1);
    expect(host.calls.filter((c) => c.command === "plugin:updater|download_and_install")).toEqual([]);
  });

  it("installs in one step when nothing was downloaded, and does nothing without an update", async () => {
    await desktop.installUpdate();
    expect(host.network.restarts).toBe(0);
    host.network.update = { version: "0.3.0", unknownLength: true, chunks: [10] };
    const seen: (number | null)[] = [];
    await desktop.installUpdate((p) => seen.push(p));
    expect(seen).toEqual([null, null, 100]);
    expect(host.network.installed).toEqual(["0.3.0"]);
    expect(host.network.restarts).toBe(1);
  });

  it("a refused download is no download: install checks again", async () => {
    host.network.update = { version: "0.2.0", failWith: "Assinatura inválida." };
    await expect(desktop.downloadUpdate()).rejects.toBe("Assinatura inválida.");
    await expect(desktop.installUpdate()).rejects.toBe("Assinatura inválida.");
    expect(host.network.restarts).toBe(0);
  });
});

describe("progress adapter", () => {
  it.each([
    {
      name: "known size",
      events: [
        { event: "Started", data: { contentLength: 200 } },
        { event: "Progress", data: { chunkLength: 1 } },
        { event: "Progress", data: { chunkLength: 99 } },
        { event: "Progress", data: { chunkLength: 150 } },
        { event: "Finished" },
      ],
      want: [0, 1, 50, 100, 100],
    },
    {
      name: "unknown size",
      events: [
        { event: "Started", data: {} },
        { event: "Progress", data: { chunkLength: 5 } },
        { event: "Finished" },
      ],
      want: [null, null, 100],
    },
    {
      name: "zero size",
      events: [
        { event: "Started", data: { contentLength: 0 } },
        { event: "Progress", data: { chunkLength: 5 } },
      ],
      want: [null, null],
    },
  ] as const)("$name", ({ events, want }) => {
    const seen: (number | null)[] = [];
    const adapt = toDownloadProgress((p) => seen.push(p));
    for (const event of events) adapt(event);
    expect(seen).toEqual(want);
  });
});

describe("os and share kind", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) QtWebEngine/6.4.2", "linux"],
    ["Mozilla/5.0 (FreeBSD)", "web"],
  ] as const)("%s is %s", (ua, os) => {
    expect(osFromUserAgent(ua)).toBe(os);
  });

  it("shares natively in the desktop build of our platforms, else as the browser can", () => {
    expect(desktopShareKind("linux", false)).toBe("native");
    expect(desktopShareKind("windows", false)).toBe("native");
    expect(desktopShareKind("macos", true)).toBe("browser");
    expect(desktopShareKind("web", false)).toBe("none");
  });
});

describe("browser variant", () => {
  it("says where a global hotkey went, and opens the overlay in a window of its own", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => {});
    const web = createWebPlatform();
    await web.registerGlobalHotkey("Ctrl+K", () => {});
    expect(info).toHaveBeenCalledWith('[dravão] hotkey global "Ctrl+K" ignorada no navegador');
    await web.toggleOverlay();
    expect(open).toHaveBeenCalledWith(
      `${location.pathname}?overlay=1`,
      "murvela-overlay",
      "width=380,height=520",
    );
    await web.openExternal("https://example.org/");
    expect(open).toHaveBeenLastCalledWith("https://example.org/", "_blank", "noopener");
    info.mockRestore();
  });

  it("keeps one click handler and clears it only while it is the kept one", async () => {
    const web = createWebPlatform();
    const clicks: unknown[] = [];
    const shown: { onclick: (() => void) | null; close: () => void }[] = [];
    class FakeNotification {
      static permission = "granted";
      static requestPermission = vi.fn();
      onclick: (() => void) | null = null;
      close = vi.fn();
      constructor() {
        shown.push(this);
      }
    }
    vi.stubGlobal("Notification", FakeNotification);
    const stopFirst = await web.onNotificationClick((t) => clicks.push(["first", t]));
    await web.onNotificationClick((t) => clicks.push(["second", t]));
    stopFirst();
    await web.notify("t", "b", { channelId: "c", kind: "dm" });
    shown[0].onclick?.();
    expect(clicks).toEqual([["second", { channelId: "c", kind: "dm" }]]);
    expect(shown[0].close).toHaveBeenCalled();
    FakeNotification.permission = "denied";
    await web.notify("t", "b");
    expect(shown).toHaveLength(1);
    vi.unstubAllGlobals();
  });
});
