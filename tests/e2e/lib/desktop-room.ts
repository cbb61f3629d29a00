// The desktop program in a voice room: under Xvfb inside the test's network namespace against the local service and
// media server, on a tray host's bus, with the tone as its microphone; Ana signs in there and Bia in a browser page.
import { execFile } from "node:child_process";
import { join } from "node:path";
import { promisify } from "node:util";
import type { Browser, Page } from "playwright-core";
import { expect } from "vitest";
import { listPages, type CdpPage } from "./cdp.ts";
import { signInOnDesktop, startDesktopInNamespace, type DesktopProgram } from "./desktop.ts";
import { startDisplay, type Display } from "./display.ts";
import { pageOfWindow } from "./host-pages.ts";
import { kPageOrigin } from "./media-page.ts";
import { FaultyLink } from "./faulty-link.ts";
import { kMediaPort, kServicePort, MediaStack } from "./media-stack.ts";
import * as accounts from "./people.ts";
import { repoRoot } from "./paths.ts";
import { waitFor } from "./ports.ts";
import { startTrayHost, startXEmbedTray, type TrayHost, type XEmbedTray } from "./tray-host.ts";
import { kAudioProbe, newServedPage } from "./voice-page.ts";
import { kQuietStart } from "./web-stack.ts";

const run = promisify(execFile);

export type Who = "ana" | "bia";

interface RoomOptions {
  screen?: string;
  biaSignsIn?: boolean;
  /** The desktop's tray is an XEmbed one (trayer) on a bus with no StatusNotifier host; `tray` is then unset. */
  xembedTray?: boolean;
  /** Runs the program on a host of its own, whose one link to the servers can fail; `wire` lets it be slowed. */
  link?: { wire?: boolean };
  /** Script run in the program's page before the app's own. */
  pageSetup?: string;
  /** The browser's pages are windows on the program's display instead of headless. */
  headedPages?: boolean;
}

interface VoiceState {
  userId: string;
  roomId: string | null;
  muted: boolean;
  deafened: boolean;
}

const kPageSetup = `localStorage.setItem("dravo.seasonOverride", "off"); localStorage.setItem("dravo.uiVersionChosen", "1");`;
const js = (value: unknown) => JSON.stringify(value);

export const until = <T>(what: string, probe: () => Promise<T | undefined | false | null>, ms = 90_000) =>
  waitFor(what, async () => (await probe()) || undefined, ms) as Promise<T>;

export { keyBind } from "./keybinds.ts";

export class DesktopRoom {
  ids!: Record<Who, string>;
  serverId!: string;
  rooms!: Record<string, string>;
  display!: Display;
  tray!: TrayHost;
  xembedTray?: XEmbedTray;
  private plainBus?: { address: string; pid: number };
  program!: DesktopProgram;
  /** The program's main page. */
  desk!: CdpPage;
  browser!: Browser;
  biaPage!: Page;
  /** The program's one link to the servers, when it runs on a host of its own. */
  link: FaultyLink | undefined;
  private readonly pages: Page[] = [];

  private constructor(readonly stack: MediaStack) {}

  /**
   * Starts it all; `keybinds` are the program's stored binds at its start, `screen` the display's size, and
   * `biaSignsIn` false leaves Bia's page out.
   */
  static async start(keybinds: object, options: RoomOptions = {}): Promise<DesktopRoom> {
    const room = new DesktopRoom(await MediaStack.start({ service: true }));
    try {
      await room.setUp(keybinds, options);
    } catch (error) {
      console.error(room.program?.output().slice(-3000));
      await room.stop();
      throw error;
    }
    return room;
  }

  private async setUp(keybinds: object, options: RoomOptions): Promise<void> {
    const { ana, bia } = accounts;
    const seeded = await this.stack.serviceRequest("POST", "/test/seed", {
      users: [ana, bia],
      servers: [
        {
          name: "Gatos",
          owner: "bia",
          members: ["ana"],
          textChannels: ["geral"],
          voiceRooms: ["Sala", "Outra"],
        },
      ],
    });
    expect(seeded.status).toBe(200);
    const body = JSON.parse(seeded.text) as {
      users: { id: string; username: Who }[];
      servers: { id: string; voiceRooms: { id: string; name: string }[] }[];
    };
    this.ids = Object.fromEntries(body.users.map((u) => [u.username, u.id])) as Record<Who, string>;
    this.serverId = body.servers[0]!.id;
    this.rooms = Object.fromEntries(body.servers[0]!.voiceRooms.map((r) => [r.name, r.id]));

    this.display = await startDisplay({ screen: options.screen });
    let bus: NodeJS.ProcessEnv;
    if (options.xembedTray) {
      this.xembedTray = await startXEmbedTray(this.display.env);
      // A bus of its own for the keyring, with no StatusNotifier host on it, so the icon docks in the tray.
      const { stdout } = await run(
        "dbus-daemon",
        ["--session", "--fork", "--print-address=1", "--print-pid=1"],
        {
          env: this.display.env,
        },
      );
      const [address, pid] = stdout.trim().split("\n");
      this.plainBus = { address: address!, pid: Number(pid) };
      bus = { DBUS_SESSION_BUS_ADDRESS: address };
    } else {
      this.tray = await startTrayHost(this.display.env);
      bus = this.tray.env;
    }
    if (options.link)
      this.link = await FaultyLink.to(this.stack.ns, {
        ports: [kServicePort, kMediaPort],
        wire: options.link.wire,
      });
    this.program = await startDesktopInNamespace(this.display, this.link?.host ?? this.stack.ns, {
      ...bus,
      QTWEBENGINE_CHROMIUM_FLAGS: `--use-fake-device-for-media-stream --use-file-for-fake-audio-capture=${this.stack.toneFile}`,
    });
    // On a loaded machine the web engine may take well over a minute to open its debugging port.
    await waitFor(
      "the program's first page",
      async () => {
        if (this.program.process.exitCode !== null)
          throw new Error(`murvela exited: ${this.program.output()}`);
        return (await listPages(this.program.debugPort)).length > 0 || undefined;
      },
      180_000,
    );
    this.desk = await pageOfWindow(this.program, "main");
    await this.desk.send("Page.enable");
    const setup = `${kQuietStart};${kAudioProbe};${options.pageSetup ?? ""};localStorage.setItem("dravo.keybinds", ${js(js(keybinds))});`;
    await this.desk.send("Page.addScriptToEvaluateOnNewDocument", {
      source: setup,
    });
    await this.desk.reload();
    await signInOnDesktop(this.desk, ana);
    await this.onDesk("the main window", `!!document.querySelector('[aria-label="Mensagem para #geral"]')`);

    this.browser = await this.stack.browser(undefined, options.headedPages ? this.display.env : undefined);
    if (options.biaSignsIn ?? true) this.biaPage = await this.signInPage("bia");
  }

  async stop(): Promise<void> {
    this.desk?.close();
    await this.program?.stop();
    await this.tray?.stop();
    await this.xembedTray?.stop();
    if (this.plainBus) process.kill(this.plainBus.pid, "SIGTERM");
    await this.display?.stop();
    await this.link?.close();
    await this.stack.stop();
  }

  onDesk(what: string, expression: string): Promise<true> {
    return until(what, () => this.desk.evaluate<boolean>(expression).catch(() => false));
  }

  /** Waits for a button of this text in the program's page and clicks it. */
  async clickDesk(text: string): Promise<void> {
    const button = `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${js(text)})`;
    await this.onDesk(`the button ${text}`, `!!${button}`);
    await this.desk.evaluate(`${button}.click()`);
  }

  async stateOf(who: Who): Promise<VoiceState | undefined> {
    const reply = await this.stack.serviceRequest("GET", "/test/voice");
    return (JSON.parse(reply.text) as { states: VoiceState[] }).states.find(
      (v) => v.userId === this.ids[who],
    );
  }

  /** What the program plays out now, as a root mean square. */
  deskLevel(): Promise<number> {
    return this.desk.evaluate<number>("window.audioOut.level()");
  }

  pageLevel(page: Page): Promise<number> {
    return page.evaluate(() => (window as any).audioOut.level() as number);
  }

  /** A browser page of the whole app, signed in. */
  async signInPage(who: Who): Promise<Page> {
    const page = await newServedPage(this.browser, join(repoRoot, "web/dist"), kPageSetup);
    this.pages.push(page);
    await page.goto(`${kPageOrigin}/`);
    await page.getByPlaceholder("E-mail").fill(accounts[who].email);
    await page.getByPlaceholder("Senha").fill(accounts[who].password);
    await page.getByRole("button", { name: "Entrar", exact: true }).click();
    await page.getByRole("textbox", { name: "Mensagem para #geral" }).waitFor({ timeout: 90_000 });
    return page;
  }

  /** Joins the room from the page's sidebar. */
  async joinSalaFromPage(page: Page): Promise<void> {
    await page.getByRole("button", { name: "Sala", exact: true }).click({ timeout: 90_000 });
  }

  /** Ana joins the room from the program's sidebar, and the service seats her. */
  async joinSalaFromDesk(): Promise<void> {
    await this.clickDesk("Sala");
    await until("ana in the room", async () => (await this.stateOf("ana"))?.roomId === this.rooms.Sala);
  }

  /** Bia adds a quest to the server through the service's API, from her page. */
  async addQuest(title: string): Promise<void> {
    const status = await this.biaPage.evaluate(
      async ({ base, serverId, email, password, title }) => {
        const signIn = await fetch(`${base}/api/auth/sign-in/email`, {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify({ email, password }),
        });
        const token = signIn.headers.get("set-auth-token");
        const added = await fetch(`${base}/servers/${serverId}/quests`, {
          method: "POST",
          headers: {
            "content-type": "application/json",
            authorization: `Bearer ${token}`,
          },
          body: JSON.stringify({ title }),
        });
        return added.status;
      },
      {
        base: `http://127.0.0.1:${kServicePort}`,
        serverId: this.serverId,
        ...accounts.bia,
        title,
      },
    );
    expect(status).toBeLessThan(300);
  }
}
