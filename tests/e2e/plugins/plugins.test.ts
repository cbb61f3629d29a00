import { execFile } from "node:child_process";
import { readdir, readFile, stat } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { pageOfWindow } from "../lib/host-pages.ts";
import { kFirstPageMs, waitFor } from "../lib/ports.ts";
import { visibleWindows, windowGeometry } from "../lib/x11.ts";
import { Probe } from "../lib/probe.ts";
import { startDesktopSession, type DesktopSession } from "./session.ts";

const run = promisify(execFile);

let display: Display;
let session: DesktopSession;
let program: DesktopProgram;
let main: Probe;

const appPage = (url: string) => url.startsWith("murvela://app/");

async function mainPage(): Promise<Probe> {
  const page = await program.page(appPage);
  return Probe.on(page);
}

// Every file under the folder, with its contents.
async function filesUnder(folder: string): Promise<{ path: string; text: string }[]> {
  const out: { path: string; text: string }[] = [];
  const walk = async (dir: string) => {
    for (const entry of await readdir(dir, { withFileTypes: true }).catch(() => [])) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) await walk(path);
      else if (entry.isFile()) out.push({ path, text: (await readFile(path)).toString("latin1") });
    }
  };
  await walk(folder);
  return out;
}

beforeAll(async () => {
  display = await startDisplay();
  session = await startDesktopSession(display);
  program = await startDesktop({ ...display, env: session.env });
  main = await mainPage();
});

afterAll(async () => {
  main?.page.close();
  await program?.stop();
  await session?.stop();
  await display?.stop();
});

const dataDir = () => join(display.home, ".local", "share", "com.dravo.desktop");

describe("the store", () => {
  it("saves the file whole and reads back what it holds", async () => {
    // A file of the test's own: the page mirrors its preferences into prefs.json and saves it by itself.
    const rid = await main.value<number>("plugin:store|load", { path: "plugin-test.json" });
    expect(await main.value("plugin:store|load", { path: "plugin-test.json" })).toBe(rid);
    await main.value("plugin:store|set", { rid, key: "dravo.test.saved", value: "#112233" });
    await main.value("plugin:store|save", { rid });
    const saved = JSON.parse(await readFile(join(dataDir(), "plugin-test.json"), "utf8"));
    expect(saved["dravo.test.saved"]).toBe("#112233");
    await main.value("plugin:store|set", { rid, key: "dravo.test.saved", value: "unsaved" });
    await main.value("plugin:store|reload", { rid });
    expect(await main.value("plugin:store|get", { rid, key: "dravo.test.saved" })).toEqual({
      exists: true,
      value: "#112233",
    });
    expect((await readdir(dataDir())).filter((name) => name.startsWith("plugin-test.json."))).toEqual([]);
  });

  it("refuses every path that is not a bare file name of the data folder", async () => {
    for (const path of ["../escape.json", "/tmp/prefs.json", "sub/prefs.json", ".."]) {
      const answer = await main.invoke("plugin:store|load", { path });
      expect(answer).toEqual({
        ok: false,
        value: `Arquivo de preferências recusado: "${path}" não é um nome de arquivo simples.`,
      });
    }
    await expect(stat(join(display.home, ".local", "share", "escape.json"))).rejects.toThrow();
    // The program's own folders of the data folder: a store saved under one of these names kept the program
    // from starting again.
    for (const path of ["logs", "webview", "webview-cache"]) {
      const answer = await main.invoke("plugin:store|load", { path });
      expect(answer).toEqual({
        ok: false,
        value: `Arquivo de preferências recusado: "${path}" é uma pasta do próprio programa.`,
      });
      expect((await stat(join(dataDir(), path))).isDirectory(), path).toBe(true);
    }
  });
});

// The call widget's window comes with the companion windows; until the program has them this part cannot run.
async function callWidgetPage(): Promise<Probe | undefined> {
  const shown = await main.invoke("show_call_widget");
  if (!shown.ok) return undefined;
  return Probe.on(await pageOfWindow(program, "call-widget"));
}

describe("across windows", () => {
  it("shares the store's values and carries events from the call widget to the main page", async (context) => {
    const widget = await callWidgetPage();
    if (!widget) return context.skip();
    const rid = await main.value<number>("plugin:store|load", { path: "prefs.json" });
    await main.value("plugin:store|set", { rid, key: "dravo.test.shared", value: "da janela principal" });
    const widgetRid = await widget.value<number>("plugin:store|load", { path: "prefs.json" });
    expect(await widget.value("plugin:store|get", { rid: widgetRid, key: "dravo.test.shared" })).toEqual({
      exists: true,
      value: "da janela principal",
    });
    // A page reaches only the resources it opened itself.
    expect(await widget.invoke("plugin:store|get", { rid, key: "dravo.test.shared" })).toEqual({
      ok: false,
      value: `Recurso ${rid} não existe.`,
    });
    await main.listen("call-widget:ready");
    await widget.value("plugin:event|emit", { event: "call-widget:ready", payload: { from: "call-widget" } });
    expect(await main.waitForEvents("call-widget:ready", 1)).toContainEqual({ from: "call-widget" });
    widget.page.close();
  });
});

describe("the window functions", () => {
  it("move and size the page's own window and report its moves", async () => {
    await main.listen("window:moved");
    await main.value("plugin:window|set_position", { x: 100, y: 80, unit: "physical" });
    await waitFor("the move", async () => {
      const position = await main.value<{ x: number; y: number }>("plugin:window|outer_position");
      return position.x === 100 && position.y === 80 ? true : undefined;
    });
    expect(await main.waitForEvents("window:moved", 1)).toContainEqual({ x: 100, y: 80 });
    await main.value("plugin:window|set_size", { width: 1000, height: 700, unit: "logical" });
    const [id] = await visibleWindows(display, "Murvela");
    await waitFor("the new size", async () => {
      const geometry = await windowGeometry(display, id!);
      return geometry.width === 1000 && geometry.height === 700 ? true : undefined;
    });
    expect(await main.value("plugin:window|available_monitors")).toEqual([
      {
        name: expect.any(String),
        position: { x: 0, y: 0 },
        size: { width: 1920, height: 1080 },
        scaleFactor: 1,
      },
    ]);
    const image = await main.value<number>("plugin:image|new", {
      rgba: new Array(4 * 4 * 4).fill(255),
      width: 4,
      height: 4,
    });
    expect((await main.invoke("plugin:window|set_overlay_icon", { rid: image })).ok).toBe(true);
    expect((await main.invoke("plugin:image|new", { rgba: [1, 2, 3], width: 4, height: 4 })).ok).toBe(false);
    await main.value("plugin:resources|close", { rid: image });
    expect(await main.invoke("plugin:window|set_overlay_icon", { rid: image })).toEqual({
      ok: false,
      value: `Recurso ${image} não existe.`,
    });
    expect((await main.invoke("plugin:window|set_badge_count", { count: 3 })).ok).toBe(true);
  });
});

describe("the opener", () => {
  it("refuses a file address and hands a web address to the system opener", async () => {
    const refused = await main.invoke("plugin:opener|open_url", { url: "file:///etc/passwd" });
    expect(refused.ok).toBe(false);
    expect((await main.invoke("plugin:opener|open_url", { url: "https://example.org/a b?c=$(id)" })).ok).toBe(
      true,
    );
    await waitFor("the opener", async () => ((await session.openedUrls()).length ? true : undefined));
    expect(await session.openedUrls()).toEqual(["https://example.org/a b?c=$(id)"]);
    // Without a file manager on the bus, the item's folder opens.
    await main.value("plugin:opener|reveal_item_in_dir", { path: join(dataDir(), "logs", "murvela.log") });
    await waitFor("the folder", async () => ((await session.openedUrls()).length === 2 ? true : undefined));
    expect((await session.openedUrls())[1]).toBe(join(dataDir(), "logs"));
    // Outside the data folder, a path that exists and one that does not get the same answer.
    const refusals = [];
    for (const path of ["relative/path", "/etc/passwd", "/no/such/file"]) {
      const answer = await main.invoke("plugin:opener|reveal_item_in_dir", { path });
      expect(answer.ok, path).toBe(false);
      refusals.push(String(answer.value).replace(path, "PATH"));
    }
    expect(new Set(refusals).size).toBe(1);
  });
  it("takes over a click on a link that would open a new window, and leaves other links to the page", async () => {
    const before = (await session.openedUrls()).length;
    await main.page.evaluate(`(() => {
      for (const [id, target, href, top] of [["blank", "_blank", "https://example.org/novo", 0], ["file", "_blank", "file:///etc/passwd", 40]]) {
        const link = document.createElement("a");
        Object.assign(link, { id, target, href, textContent: id });
        link.style.cssText = "position:fixed;left:0;top:" + top + "px;width:200px;height:30px;z-index:99999;background:#fff";
        document.body.appendChild(link);
      }
      return true;
    })()`);
    await main.page.click(20, 55); // the file: link is not the opener's: the page keeps it
    await main.page.click(20, 15);
    await waitFor("the opener", async () =>
      (await session.openedUrls()).length > before ? true : undefined,
    );
    // An opener started for the first click would have started before this one: it has written once none runs.
    await waitFor("the openers to end", async () => ((await session.openerRunning()) ? undefined : true));
    expect((await session.openedUrls()).slice(before)).toEqual(["https://example.org/novo"]);
    expect(await main.page.evaluate("location.href")).toBe("murvela://app/index.html");
    await main.page.evaluate(
      `document.getElementById("blank").remove(); document.getElementById("file").remove(); true`,
    );
  });
  it("opens nothing for a script's navigation of the top frame or a script's click on a link", async () => {
    const before = (await session.openedUrls()).length;
    await main.page.send("Page.enable");
    const { frameTree } = await main.page.send<{ frameTree: { frame: { id: string } } }>("Page.getFrameTree");
    let stopped = false;
    main.page.on("Page.frameStoppedLoading", (params) => {
      if ((params as { frameId: string }).frameId === frameTree.frame.id) stopped = true;
    });
    const scriptLink = (target: string, href: string) => `(() => {
      const link = Object.assign(document.createElement("a"), { target: ${JSON.stringify(target)}, href: ${JSON.stringify(href)} });
      document.body.appendChild(link);
      link.click();
      link.remove();
      return true;
    })()`;
    // Each navigation is seen through to its end, so the shell has decided on it before the next step.
    for (const navigate of [
      `location.href = "https://example.org/location"; true`,
      scriptLink("", "https://example.org/script"),
    ]) {
      stopped = false;
      await main.page.evaluate(navigate);
      await waitFor("the refused navigation to end", async () => (stopped ? true : undefined));
    }
    await main.page.evaluate(scriptLink("_blank", "https://example.org/script-blank"));
    // The page's own call, after all of them: an opener started for any of them would have written first.
    await main.value("plugin:opener|open_url", { url: "https://example.org/confirmed" });
    await waitFor("the opener", async () =>
      (await session.openedUrls()).length > before ? true : undefined,
    );
    await waitFor("the openers to end", async () => ((await session.openerRunning()) ? undefined : true));
    expect((await session.openedUrls()).slice(before)).toEqual(["https://example.org/confirmed"]);
    expect(await main.page.evaluate("location.href")).toBe("murvela://app/index.html");
  });
});

describe("global shortcuts", () => {
  it("fire once per press while another window has the focus", async () => {
    await main.listen("global-shortcut:event");
    await main.value("plugin:global-shortcut|register", { shortcut: "CommandOrControl+Shift+KeyM" });
    expect(
      await main.value("plugin:global-shortcut|is_registered", { shortcut: "CommandOrControl+Shift+KeyM" }),
    ).toBe(true);
    const other = execFile("xmessage", ["-name", "other", "outro programa"], { env: display.env });
    try {
      const [id] = await waitFor("the other window", async () => {
        const ids = await visibleWindows(display, "other");
        return ids.length ? ids : undefined;
      });
      await run("xdotool", ["windowactivate", "--sync", id!], { env: display.env });
      await run("xdotool", ["key", "ctrl+shift+m"], { env: display.env });
      await run("xdotool", ["keydown", "ctrl+shift+m", "sleep", "0.8", "keyup", "ctrl+shift+m"], {
        env: display.env,
      });
      const events = await main.waitForEvents("global-shortcut:event", 4);
      // Events the shell sent before it answers a call reach the page before the answer.
      await main.value("plugin:app|version");
      expect(await main.events("global-shortcut:event")).toEqual([
        { shortcut: "CommandOrControl+Shift+KeyM", state: "Pressed" },
        { shortcut: "CommandOrControl+Shift+KeyM", state: "Released" },
        { shortcut: "CommandOrControl+Shift+KeyM", state: "Pressed" },
        { shortcut: "CommandOrControl+Shift+KeyM", state: "Released" },
      ]);
      expect(events.length).toBe(4);
    } finally {
      other.kill();
      await main.value("plugin:global-shortcut|unregister", { shortcut: "CommandOrControl+Shift+KeyM" });
    }
  });
});

describe("notifications", () => {
  it("arrive as sent with their markup inert, and a click brings the extra data back", async () => {
    await main.listen("notification:action");
    expect(await main.value("plugin:notification|is_permission_granted")).toBe(true);
    await main.value("plugin:notification|notify", {
      options: {
        title: "Ana <i>",
        body: "<b>oi</b> & <a href='x'>link</a>",
        extra: { channelId: "c1", kind: "dm" },
      },
    });
    const [shown] = await waitFor("the notification", async () => {
      const list = await session.notifications();
      return list.length ? list : undefined;
    });
    expect(shown).toMatchObject({
      app: "Murvela",
      summary: "Ana &lt;i&gt;",
      body: "&lt;b&gt;oi&lt;/b&gt; &amp; &lt;a href='x'&gt;link&lt;/a&gt;",
    });
    await session.clickNotification(shown!.id);
    const [action] = await main.waitForEvents("notification:action", 1);
    expect(action).toMatchObject({ id: shown!.id, title: "Ana <i>", extra: { channelId: "c1", kind: "dm" } });
  });
});

describe("start at login", () => {
  it("writes and removes the desktop's autostart entry", async () => {
    const entry = join(display.home, ".config", "autostart", "Murvela.desktop");
    await main.value("plugin:autostart|enable");
    expect(await main.value("plugin:autostart|is_enabled")).toBe(true);
    expect(await readFile(entry, "utf8")).toMatch(/^Exec="\/.*murvela"$/m);
    await main.value("plugin:autostart|disable");
    expect(await main.value("plugin:autostart|is_enabled")).toBe(false);
    await expect(stat(entry)).rejects.toThrow();
  });
});

describe("secrets and restart", () => {
  it("keep a token in the keyring across a restart and nowhere on disk", async () => {
    const token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ0ZXN0In0.dG9rZW4tZGUtdGVzdGUtOTk4Nw";
    await main.value("plugin:secrets|set", { key: "dravo.token", value: token });
    const pid = program.process.pid;

    // The page goes away with the old program, often before its answer arrives.
    await main.invoke("plugin:process|restart").catch(() => undefined);
    main.page.close();
    // The same process runs the program again, with a new page.
    main = await waitFor(
      "the program to come back",
      async () => {
        const probe = await mainPage().catch(() => undefined);
        if (!probe) return undefined;
        return (await probe.value("plugin:app|version")) === "0.1.172" ? probe : undefined;
      },
      kFirstPageMs,
    );
    expect(program.process.pid).toBe(pid);
    expect(program.process.exitCode).toBeNull();
    expect(await main.value("plugin:secrets|get", { key: "dravo.token" })).toBe(token);

    for (const file of await filesUnder(display.home)) {
      if (file.path.includes("/keyrings/")) continue; // the keyring's own encrypted file
      expect(file.text.includes(token), file.path).toBe(false);
    }
    const bad = await main.invoke("plugin:secrets|set", { key: "", value: token });
    expect(bad.ok).toBe(false);
    expect(String(bad.value)).not.toContain(token);
    await main.value("plugin:secrets|delete", { key: "dravo.token" });
    expect(await main.value("plugin:secrets|get", { key: "dravo.token" })).toBeNull();
  });
});
