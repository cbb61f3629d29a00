// Test-only: calls the shell from inside a page the way the page's transport does (the relay's DOM events), and
// collects the events the page listens to.

import type { CdpPage } from "./cdp.ts";
import { kWaitMs, waitFor } from "./ports.ts";

export type Answer = { ok: boolean; value: unknown };

// Every call installs the probe again if the page was reloaded under the test since the last one.
const installProbe = `(() => {
  if (window.__probe) return true;
  let next = 2e9;
  const events = [];
  document.addEventListener("murvela:event", (e) => events.push(JSON.parse(e.detail)));
  const invoke = (command, args) => new Promise((resolve) => {
    const id = next++;
    const onAnswer = (event) => {
      const answer = JSON.parse(event.detail);
      if (answer.id !== id) return;
      document.removeEventListener("murvela:answer", onAnswer);
      resolve({ ok: answer.ok, value: answer.value });
    };
    document.addEventListener("murvela:answer", onAnswer);
    document.dispatchEvent(new CustomEvent("murvela:invoke", { detail: JSON.stringify({ id, command, args }) }));
  });
  window.__probe = { invoke, events, listen: (event) => invoke("plugin:event|listen", { event, handler: next++ }) };
  return true;
})()`;

export class Probe {
  constructor(readonly page: CdpPage) {}

  static async on(page: CdpPage): Promise<Probe> {
    await waitFor("the page", async () => ((await page.evaluate<boolean>(installProbe)) ? true : undefined));
    return new Probe(page);
  }

  /** A call that gets no answer within the time is a failure of its own, not a hung test. */
  invoke(command: string, args: Record<string, unknown> = {}, timeoutMs = kWaitMs): Promise<Answer> {
    let timer: NodeJS.Timeout | undefined;
    return Promise.race([
      this.page.evaluate<Answer>(
        `${installProbe}, window.__probe.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`,
      ),
      new Promise<never>((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${command} got no answer in ${timeoutMs} ms`)), timeoutMs);
      }),
    ]).finally(() => clearTimeout(timer));
  }

  /** The value of a call that must succeed. */
  async value<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    const answer = await this.invoke(command, args);
    if (!answer.ok) throw new Error(`${command} failed: ${String(answer.value)}`);
    return answer.value as T;
  }

  async listen(event: string): Promise<void> {
    const answer = await this.page.evaluate<Answer>(
      `${installProbe}, window.__probe.listen(${JSON.stringify(event)})`,
    );
    if (!answer.ok) throw new Error(`listen ${event} failed: ${String(answer.value)}`);
  }

  events(name: string): Promise<unknown[]> {
    return this.page.evaluate<unknown[]>(
      `window.__probe.events.filter((e) => e.event === ${JSON.stringify(name)}).map((e) => e.payload)`,
    );
  }

  /** Waits until at least `count` events of the name arrived; returns them all. */
  waitForEvents(name: string, count: number, timeoutMs = kWaitMs): Promise<unknown[]> {
    return waitFor(
      `${count} ${name} event(s)`,
      async () => {
        const events = await this.events(name);
        return events.length >= count ? events : undefined;
      },
      timeoutMs,
    );
  }
}
