import WebSocket from "ws";
import { waitFor } from "./ports.ts";

interface TargetInfo {
  id: string;
  type: string;
  title: string;
  url: string;
  webSocketDebuggerUrl: string;
}

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

/** Lists the page targets that a remote-debugging port offers. */
export async function listPages(port: number): Promise<TargetInfo[]> {
  const res = await fetch(`http://127.0.0.1:${port}/json`);
  const targets = (await res.json()) as TargetInfo[];
  return targets.filter((t) => t.type === "page");
}

/** A page-level DevTools-protocol client: enough to evaluate, click, type and take screenshots. */
export class CdpPage {
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();
  private readonly listeners = new Map<string, ((params: unknown) => void)[]>();

  private constructor(private readonly socket: WebSocket) {
    socket.on("message", (data) => {
      const message = JSON.parse(String(data)) as {
        id?: number;
        result?: unknown;
        error?: { message: string };
        method?: string;
        params?: unknown;
      };
      if (message.id !== undefined) {
        const waiter = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) waiter?.reject(new Error(message.error.message));
        else waiter?.resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners.get(message.method) ?? []) listener(message.params);
      }
    });
    socket.on("close", () => {
      for (const waiter of this.pending.values()) waiter.reject(new Error("DevTools connection closed"));
      this.pending.clear();
    });
  }

  static async connect(target: TargetInfo): Promise<CdpPage> {
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    await new Promise<void>((resolve, reject) => {
      socket.once("open", () => resolve());
      socket.once("error", reject);
    });
    return new CdpPage(socket);
  }

  send<T = unknown>(method: string, params: Record<string, unknown> = {}): Promise<T> {
    const id = this.nextId++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  on(method: string, listener: (params: unknown) => void): void {
    this.listeners.set(method, [...(this.listeners.get(method) ?? []), listener]);
  }

  /** Evaluates an expression in the page and returns its value; a thrown error rejects with its text. */
  async evaluate<T = unknown>(expression: string): Promise<T> {
    const result = await this.send<{
      result: { value?: T };
      exceptionDetails?: { text: string; exception?: { description?: string } };
    }>("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) {
      throw new Error(result.exceptionDetails.exception?.description ?? result.exceptionDetails.text);
    }
    return result.result.value as T;
  }

  /**
   * Reloads the page and waits for the new document: until then the old one still answers, and a check made in
   * between would find elements that are about to go.
   */
  async reload(timeoutMs?: number): Promise<void> {
    await this.evaluate(`window.__mvBeforeReload = true`);
    await this.send("Page.reload");
    await this.until("the reloaded page", `!window.__mvBeforeReload && document.readyState !== "loading"`, timeoutMs);
  }

  /** Waits until an expression evaluates truthy in the page. */
  until(what: string, expression: string, timeoutMs?: number): Promise<true> {
    return waitFor(what, async () => ((await this.evaluate<boolean>(expression)) ? true : undefined), timeoutMs);
  }

  async click(x: number, y: number, button: "left" | "right" = "left"): Promise<void> {
    for (const type of ["mousePressed", "mouseReleased"]) {
      await this.send("Input.dispatchMouseEvent", { type, x, y, button, clickCount: 1 });
    }
  }

  /** The centre of the first element the selector finds, in the page's pixels. */
  centreOf(selector: string): Promise<{ x: number; y: number }> {
    return this.evaluate(`(() => {
      const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
    })()`);
  }

  /** Clicks the element's centre with real input events, as a person's mouse would. */
  async clickElement(selector: string, button: "left" | "right" = "left"): Promise<void> {
    const { x, y } = await this.centreOf(selector);
    await this.click(x, y, button);
  }

  async press(key: string, code: string, keyCode: number, modifiers = 0): Promise<void> {
    for (const type of ["keyDown", "keyUp"]) {
      await this.send("Input.dispatchKeyEvent", { type, key, code, windowsVirtualKeyCode: keyCode, modifiers });
    }
  }

  /** Focuses the element and types into it. */
  async typeInto(selector: string, text: string): Promise<void> {
    await this.evaluate(`document.querySelector(${JSON.stringify(selector)}).focus()`);
    await this.insertText(text);
  }

  async insertText(text: string): Promise<void> {
    await this.send("Input.insertText", { text });
  }

  async screenshot(): Promise<Buffer> {
    const { data } = await this.send<{ data: string }>("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  close(): void {
    this.socket.close();
  }
}
