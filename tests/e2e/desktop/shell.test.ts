import { execFileSync, spawn } from "node:child_process";
import { mkdtemp, rm, readFile, unlink } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { allInColourFont, emojiFonts, kEmojiSample, nextFrames } from "../lib/look-probes.ts";
import { murvelaBinary, webDist } from "../lib/paths.ts";
import { Probe, type Answer } from "../lib/probe.ts";
import { startTrayHost, type TrayHost } from "../lib/tray-host.ts";
import { kFirstPageMs, waitFor } from "../lib/ports.ts";
import {
  closeWindow,
  ctrlWheel,
  visibleWindows,
  windowGeometry,
  windowProperty,
  xdotool,
} from "../lib/x11.ts";

/** Calls the shell the way the page's transport does, over the relay's DOM events. */
async function invoke(page: CdpPage, command: string, args: Record<string, unknown> = {}): Promise<Answer> {
  return (await Probe.on(page)).invoke(command, args);
}

// A page of another origin, to be framed by the app: it reports what it could reach.
const framedProbe = `<!doctype html><script>
  let label = null;
  document.addEventListener("murvela:ready", (e) => { label = e.detail; });
  document.dispatchEvent(new CustomEvent("murvela:hello"));
  let parentDocument = false;
  try { parent.document.dispatchEvent(new CustomEvent("murvela:hello")); parentDocument = true; } catch {}
  parent.postMessage({ probe: true, label, parentDocument, qt: typeof qt }, "*");
</script>`;

let display: Display;
let tray: TrayHost;
let program: DesktopProgram;
let page: CdpPage;
let other: Server;
let otherOrigin: string;
let emptyDist: string;
const asRoot = process.getuid?.() === 0;

beforeAll(async () => {
  other = createServer((req, res) => {
    if (req.method === "POST" || req.method === "HEAD") {
      // What a request of the page's own carried, for the page to read back.
      let body = "";
      req.on("data", (chunk) => (body += String(chunk)));
      req.on("end", () => {
        res.writeHead(200, { "content-type": "text/plain", "access-control-allow-origin": "*" });
        res.end(req.method === "HEAD" ? undefined : `${req.method} ${body}`);
      });
      return;
    }
    res.writeHead(200, { "content-type": "text/html" });
    res.end(framedProbe);
  });
  await new Promise<void>((resolve) => other.listen(0, "127.0.0.1", resolve));
  otherOrigin = `http://127.0.0.1:${(other.address() as AddressInfo).port}`;
  display = await startDisplay();
  // A tray is the way back to a hidden main window; without one, closing it quits.
  tray = await startTrayHost(display.env);
  // web/dist is out of the program's reach: an empty folder is mounted over it, in a mount namespace of the
  // program's own, so the suites that serve the folder meanwhile still see it.
  emptyDist = await mkdtemp(join(tmpdir(), "murvela-empty-dist-"));
  program = await startDesktop(
    display,
    tray.env,
    asRoot
      ? [
          "unshare",
          "--mount",
          "--propagation",
          "private",
          "sh",
          "-c",
          'mount --bind "$0" "$1" && exec "$2"',
          emptyDist,
          webDist,
        ]
      : [],
  );
  page = await program.page((url) => url.startsWith("murvela://app/"));
  await waitFor("the front end", async () =>
    (await page.evaluate<boolean>("document.readyState === 'complete' && !!document.getElementById('root')"))
      ? true
      : undefined,
  );
});

afterAll(async () => {
  page?.close();
  await program?.stop();
  await tray?.stop();
  await display?.stop();
  await new Promise((resolve) => other?.close(resolve));
  if (emptyDist) await rm(emptyDist, { recursive: true, force: true });
});

describe("the desktop shell", () => {
  it.runIf(asRoot)("serves the front end from inside the program with web/dist out of reach", async () => {
    // What the program sees at web/dist: nothing.
    expect(execFileSync("ls", ["-A", `/proc/${program.process.pid}/root${webDist}`]).toString()).toBe("");
    expect(await page.evaluate("document.title")).toBe("Murvela");
    expect(await page.evaluate("location.href")).toBe("murvela://app/index.html");
    // The module script and the style sheet came from the table too.
    expect(await page.evaluate("document.styleSheets.length > 0 && [...document.scripts].length > 0")).toBe(
      true,
    );
    // The page fetches assets as plain bytes (the audio modules do); a missing one is a failed load.
    expect(
      await page.evaluate(`Promise.all(["/index.html", "/assets/missing.js", "/i/abc"].map(async (path) => {
        try {
          const res = await fetch(path);
          return [res.status, res.headers.get("content-type"), (await res.text()).length > 0];
        } catch (error) { return String(error); }
      }))`),
    ).toEqual([[200, "text/html", true], "TypeError: Failed to fetch", [200, "text/html", true]]);
    // Every other request reaches the engine as it was made: a Request with a body, and HEAD anywhere.
    expect(
      await page.evaluate(`Promise.all([
        () => fetch(new Request("${otherOrigin}/eco", { method: "POST", body: "oi" })).then((r) => r.text()),
        () => fetch("${otherOrigin}/eco", { method: "HEAD" }).then((r) => r.status),
        () => fetch(new Request("/index.html", { method: "HEAD" })).then((r) => r.status),
      ].map((call) => call().catch((error) => String(error))))`),
    ).toEqual(["POST oi", 200, 200]);
    // Both page icons the page links are in the table (the season may have swapped the logo).
    expect(
      await page.evaluate(`Promise.all([...document.querySelectorAll("link[rel~=icon]")].map(async (link) => {
        const res = await fetch(link.href);
        return [new URL(link.href).pathname, res.status, res.headers.get("content-type")];
      }))`),
    ).toEqual([
      [expect.stringMatching(/^\/logo(-xmas)?\.svg$/), 200, "image/svg+xml"],
      ["/favicon.ico", 200, "image/x-icon"],
    ]);
  });

  it("draws emoji with the colour emoji font in the page's own font stack", async () => {
    await page.send("DOM.enable");
    await page.send("CSS.enable");
    const send = (method: string, params?: Record<string, unknown>) => page.send(method, params);
    const found = await emojiFonts((e) => page.evaluate(e), send, "body", kEmojiSample);
    expect(found).toEqual(allInColourFont(kEmojiSample));
  });

  it("opens the main window centred at 1200 × 780, frameless, no smaller than 960 × 620", async () => {
    const [id] = await waitFor("the main window", async () => {
      const ids = await visibleWindows(display, "Murvela");
      return ids.length ? ids : undefined;
    });
    const geometry = await windowGeometry(display, id!);
    expect(geometry).toEqual({ x: 360, y: 150, width: 1200, height: 780 });
    expect(await windowProperty(display, id!, "WM_NORMAL_HINTS")).toContain("minimum size: 960 by 620");
    expect(await windowProperty(display, id!, "_NET_FRAME_EXTENTS")).toContain("= 0, 0, 0, 0");
    // The web view's own zoom is off: once the page has had the turns of the wheel, it is at the same scale.
    // (the engine may merge turns into one event; wheelDelta counts 120 a turn)
    await page.evaluate(`window.__ctrlTurns = 0;
      window.addEventListener("wheel", (e) => { if (e.ctrlKey) window.__ctrlTurns += Math.abs(e.wheelDelta) / 120; },
        { passive: true }); true`);
    await ctrlWheel(display, id!, 3);
    await waitFor("the wheel in the page", async () =>
      (await page.evaluate<number>("window.__ctrlTurns")) >= 3 ? true : undefined,
    );
    await page.evaluate(nextFrames);
    expect(await page.evaluate("devicePixelRatio")).toBe(1);
  });

  it("opens no menu of the web engine's own on a right click where the page has none of its own", async () => {
    const [id] = await visibleWindows(display, "Murvela");
    const shown = () =>
      xdotool(display, "search", "--onlyvisible", "--pid", String(program.process.pid)).then(
        (out) => out.split("\n").filter(Boolean).length,
        () => 0,
      );
    const windowsBefore = await shown();
    await page.evaluate(`window.__rightClicks = [];
      window.addEventListener("contextmenu", (e) => window.__rightClicks.push(e.defaultPrevented)); true`);
    await xdotool(display, "mousemove", "--window", id!, "40", "700", "click", "3");
    await waitFor("the right click in the page", async () =>
      (await page.evaluate<boolean[]>("window.__rightClicks")).length ? true : undefined,
    );
    // the page drew no menu of its own there, so the engine was asked for one
    expect(await page.evaluate("window.__rightClicks")).toEqual([false]);
    // two calls through the shell's main thread, which shows the engine's menu when the page leaves it the event
    await invoke(page, "plugin:app|version");
    await invoke(page, "plugin:app|version");
    expect(await shown()).toBe(windowsBefore);
  });

  it("answers the page's commands and shell functions with JSON or the native text", async () => {
    expect(await invoke(page, "plugin:app|version")).toEqual({ ok: true, value: "0.1.172" });
    const logs = await invoke(page, "read_recent_logs", { maxBytes: 200000 });
    expect(logs.ok).toBe(true);
    expect(logs.value).toMatch(
      /^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[INFO\]\[murvela_lib\] Murvela 0\.1\.172/,
    );
    expect(await invoke(page, "read_recent_logs")).toEqual({
      ok: false,
      value:
        "invalid args `maxBytes` for command `read_recent_logs`: command read_recent_logs missing required key maxBytes",
    });
    expect(await invoke(page, "Read_recent_logs", { maxBytes: 10 })).toEqual({
      ok: false,
      value: "command Read_recent_logs not found",
    });
    for (const refused of ["plugin:window|set_always_on_top", "plugin:opener|open_path"]) {
      const answer = await invoke(page, refused, {});
      expect(answer.ok).toBe(false);
      expect(String(answer.value)).toContain("not allowed");
    }
    const games = await invoke(page, "running_games");
    expect(games.value).toEqual(expect.arrayContaining(["murvela"]));
    expect(await invoke(page, "set_capture_protection", { on: true })).toEqual({ ok: true, value: true });
  });

  it("answers exactly the no-log text when the log file is gone", async () => {
    const file = join(display.home, ".local", "share", "com.dravo.desktop", "logs", "murvela.log");
    expect(await readFile(file, "utf8")).toContain("Murvela 0.1.172 started");
    await unlink(file);
    expect(await invoke(page, "read_recent_logs", { maxBytes: 100 })).toEqual({
      ok: false,
      value: "nenhum arquivo de log ainda",
    });
    // The page's next line starts the file again.
    expect((await invoke(page, "plugin:log|log", { level: 4, message: "de volta" })).ok).toBe(true);
    expect(await readFile(file, "utf8")).toMatch(/\[WARN\]\[webview\] de volta\n$/);
  });

  it("delivers events through the shell to the window's listeners", async () => {
    const received = page.evaluate<unknown>(`new Promise((resolve) => {
      document.addEventListener("murvela:event", (e) => resolve(JSON.parse(e.detail)), { once: true });
    })`);
    expect((await invoke(page, "plugin:event|listen", { event: "probe:ping", handler: 77 })).ok).toBe(true);
    expect((await invoke(page, "plugin:event|emit", { event: "probe:ping", payload: { n: 1 } })).ok).toBe(
      true,
    );
    expect(await received).toEqual({ event: "probe:ping", payload: { n: 1 } });
    expect((await invoke(page, "plugin:event|emit", { event: "bad name", payload: null })).ok).toBe(false);
  });

  it("lets no frame of another origin reach the shell, and keeps the top frame on the app", async () => {
    const report = await page.evaluate<Record<string, unknown>>(`new Promise((resolve) => {
      window.addEventListener("message", (e) => { if (e.data && e.data.probe) resolve(e.data); });
      const frame = document.createElement("iframe");
      frame.src = ${JSON.stringify(otherOrigin + "/probe.html")};
      document.body.appendChild(frame);
    })`);
    expect(report).toEqual({ probe: true, label: null, parentDocument: false, qt: "undefined" });
    // A frame's load is not a new document of the window: its listeners stay.
    const received = page.evaluate<unknown>(`new Promise((resolve) => {
      document.addEventListener("murvela:event", (e) => resolve(JSON.parse(e.detail).event), { once: true });
    })`);
    expect((await invoke(page, "plugin:event|emit", { event: "probe:ping", payload: 2 })).ok).toBe(true);
    expect(await received).toBe("probe:ping");
    // The refused navigation ends as a load that stopped; an allowed one would have a new document by then.
    await page.send("Page.enable");
    const { frameTree } = await page.send<{ frameTree: { frame: { id: string } } }>("Page.getFrameTree");
    let stopped = false;
    page.on("Page.frameStoppedLoading", (params) => {
      if ((params as { frameId: string }).frameId === frameTree.frame.id) stopped = true;
    });
    // The app's plain form is refused too: not a secure origin (no microphone), another local storage.
    for (const elsewhere of [otherOrigin + "/elsewhere", "murvela-plain://app/index.html"]) {
      stopped = false;
      await page.evaluate(`location.href = ${JSON.stringify(elsewhere)}; true`);
      await waitFor(`the navigation to ${elsewhere} to end`, async () => (stopped ? true : undefined));
      expect(await page.evaluate("location.href")).toBe("murvela://app/index.html");
    }
  });

  it("hides the main window on close, and a second launch shows it and ends", async () => {
    const [id] = await visibleWindows(display, "Murvela");
    await closeWindow(display, id!);
    await waitFor("the main window to hide", async () =>
      (await visibleWindows(display, "Murvela")).length === 0 ? true : undefined,
    );
    expect(program.process.exitCode).toBeNull();
    // Hidden, the page's timers keep their rate: a throttled page gets about one tick a second, so the bound stays
    // far from both that and the full twenty, which a busy machine cannot promise.
    const ticks = await page.evaluate<number>(`new Promise((resolve) => {
      let n = 0;
      const timer = setInterval(() => n++, 100);
      setTimeout(() => { clearInterval(timer); resolve(n); }, 2000);
    })`);
    expect(ticks).toBeGreaterThanOrEqual(10);
    expect(await page.evaluate("document.visibilityState")).toBe("hidden");

    const second = spawn(murvelaBinary, [], { env: display.env, stdio: "ignore" });
    const code = await new Promise<number | null>((resolve) => second.once("exit", resolve));
    expect(code).toBe(0);
    await waitFor("the main window to come back", async () =>
      (await visibleWindows(display, "Murvela")).length === 1 ? true : undefined,
    );
    expect(program.process.exitCode).toBeNull();
  });
});

describe("a page whose renderer dies", () => {
  it("starts again in a new renderer", async () => {
    const before = await page.evaluate<number>("performance.timeOrigin");
    page.send("Page.crash").catch(() => undefined);
    const again = await waitFor(
      "the page to load again",
      async () => {
        const fresh = await program.page((url) => url.startsWith("murvela://app/"));
        try {
          const origin = await fresh.evaluate<number>(
            "document.readyState === 'complete' && performance.timeOrigin",
          );
          if (origin && origin !== before) return fresh;
        } catch {}
        fresh.close();
        return undefined;
      },
      kFirstPageMs,
    );
    expect(await invoke(again, "plugin:app|version")).toEqual({ ok: true, value: "0.1.172" });
    expect(
      await readFile(
        join(display.home, ".local", "share", "com.dravo.desktop", "logs", "murvela.log"),
        "utf8",
      ),
    ).toContain('the page of window "main" lost its renderer');
    again.close();
  });
});
