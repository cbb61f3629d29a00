import { spawn, type ChildProcess } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, stopProcess, type Display } from "../lib/display.ts";
import { eventsOf, invoke, listenTo, pageOfWindow } from "../lib/host-pages.ts";
import { buildDir, murvelaTestBuild } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";

// What the share picker asks of the program, with two windows of another client on the screen. The test build's
// share session runs without a room, so the start and stop commands are real up to the session.
let display: Display;
let program: DesktopProgram;
let main: CdpPage;
let client: ChildProcess;

interface WindowInfo {
  hwnd: string;
  title: string;
  app: string;
  pid: number;
  width: number;
  height: number;
}

/**
 * The blue, green and red bytes of a thumbnail's first pixel (the BMP's pixels follow its 54-byte header), each
 * rounded to 0 or 255: the box filter may take a full channel down a little.
 */
const firstPixel = (url: string) => {
  const bytes = Buffer.from(url.slice("data:image/bmp;base64,".length), "base64");
  return [bytes[54], bytes[55], bytes[56]].map((b) => (b > 127 ? 255 : 0));
};

const shareArgs = {
  roomUrl: "ws://127.0.0.1:7880",
  token: "t",
  monitorIndex: 1,
  windowHwnd: null,
  width: 1280,
  height: 720,
  fps: 30,
  audio: false,
  hwAccel: false,
};

beforeAll(async () => {
  display = await startDisplay();
  client = spawn(
    join(buildDir, "murvela_x_test_windows"),
    ["Planilha vermelha|500|400|ff0000|", "Notas verdes|400|300|00ff00|"],
    { env: display.env, stdio: ["pipe", "ignore", "ignore"] },
  );
  // The test build, started by a launcher that execs it in place of the program.
  program = await startDesktop(display, {}, ["sh", "-c", `exec "${murvelaTestBuild}"`, "sh"]);
  main = await pageOfWindow(program, "main");
});
afterAll(async () => {
  main?.close();
  await program?.stop();
  if (client) await stopProcess(client);
  await display?.stop();
});

describe("native screen sharing from the page", () => {
  it("lists the screen and the other client's windows with pictures of their own, never a Murvela window", async () => {
    const monitors = await invoke<{ index: number; name: string; width: number; height: number }[]>(
      main,
      "list_monitors",
    );
    expect(monitors.map((m) => [m.index, `${m.width}×${m.height}`])).toEqual([[1, "1920×1080"]]);
    const screens = await invoke<string[]>(main, "monitor_previews");
    expect(screens).toHaveLength(1);
    expect(screens[0]).toMatch(/^data:image\/bmp;base64,/);

    const windows = await waitFor("both windows of the other client", async () => {
      const listed = await invoke<WindowInfo[]>(main, "list_windows");
      return listed.length >= 2 ? listed : undefined;
    });
    expect(windows.map((w) => w.title).sort()).toEqual(["Notas verdes", "Planilha vermelha"]);
    expect(new Set(windows.map((w) => w.app))).toEqual(new Set(["murvela_x_test_windows"]));
    const previews = await invoke<string[]>(main, "window_previews", {
      hwnds: windows.map((w) => w.hwnd),
    });
    const colour = Object.fromEntries(windows.map((w, i) => [w.title, firstPixel(previews[i])]));
    expect(colour).toEqual({
      "Planilha vermelha": [0, 0, 255],
      "Notas verdes": [0, 255, 0],
    });
  });

  it("starts once, refuses a second start, and reports the end to the page after a stop", async () => {
    await listenTo(main, "native-share-ended");
    expect(await invoke(main, "start_native_share", shareArgs)).toBeNull();
    await expect(invoke(main, "start_native_share", shareArgs)).rejects.toThrow(
      "Já tem uma transmissão rodando — pare antes de começar outra.",
    );
    expect(await invoke(main, "stop_native_share")).toBeNull();
    const ended = await waitFor("the end of the share", async () => {
      const events = await eventsOf(main, "native-share-ended");
      return events.length ? events : undefined;
    });
    expect(ended).toEqual([{ reason: "stopped" }]);
    await expect(invoke(main, "start_native_share", { ...shareArgs, windowHwnd: "12a" })).rejects.toThrow(
      "Janela inválida.",
    );
  });
});
