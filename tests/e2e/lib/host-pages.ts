import { CdpPage, listPages } from "./cdp.ts";
import type { DesktopProgram } from "./desktop.ts";
import { kFirstPageMs, waitFor } from "./ports.ts";

// A client of the shell's page relay of its own, put into a page by the test: the relay's DOM events, with call ids
// far above the ones a page's own client uses.
const relayClient = `(() => {
  if (!globalThis.__relayClient) {
    let nextId = 1e9;
    const waiting = new Map();
    const client = {
      label: null,
      events: [],
      invoke(command, args) {
        const id = nextId++;
        return new Promise((resolve, reject) => {
          waiting.set(id, { resolve, reject });
          document.dispatchEvent(new CustomEvent("murvela:invoke", { detail: JSON.stringify({ id, command, args }) }));
        });
      },
    };
    document.addEventListener("murvela:ready", (e) => { client.label = JSON.parse(e.detail).windowLabel; });
    document.addEventListener("murvela:answer", (e) => {
      const answer = JSON.parse(e.detail);
      const waiter = waiting.get(answer.id);
      if (!waiter) return;
      waiting.delete(answer.id);
      if (answer.ok) waiter.resolve(answer.value);
      else waiter.reject(new Error(String(answer.value)));
    });
    document.addEventListener("murvela:event", (e) => client.events.push(JSON.parse(e.detail)));
    globalThis.__relayClient = client;
  }
  // The relay answers a hello at once, but only once its script runs: ask again until it has.
  if (globalThis.__relayClient.label === null) document.dispatchEvent(new CustomEvent("murvela:hello"));
  return globalThis.__relayClient.label;
})()`;

/** The page of the program's window with this label ("main", "overlay", "call-widget", "party-widget"). */
export async function pageOfWindow(program: DesktopProgram, label: string): Promise<CdpPage> {
  return waitFor(`the page of the "${label}" window`, async () => {
    for (const target of await listPages(program.debugPort)) {
      const page = await CdpPage.connect(target);
      const own = await page.evaluate<string | null>(relayClient).catch(() => null);
      if (own === label) return page;
      page.close();
    }
    return undefined;
  }, kFirstPageMs);
}

/** Calls one of the program's commands from a page; rejects with the native error text. */
export function invoke<T = unknown>(
  page: CdpPage,
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return page.evaluate<T>(
    `globalThis.__relayClient.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`,
  );
}

/**
 * Returns once the shell has answered a call from the page: what reached the program before it (an X event, a
 * D-Bus call) has been handled by then.
 */
export async function shellRoundTrip(page: CdpPage): Promise<void> {
  await invoke(page, "plugin:app|version");
}

/** Starts delivering an event to the page; what arrives is read with eventsOf. */
export async function listenTo(page: CdpPage, event: string): Promise<void> {
  await invoke(page, "plugin:event|listen", { event, handler: 1 });
}

/** The payloads of the events of this name that reached the page, in order. */
export function eventsOf<T = unknown>(page: CdpPage, event: string): Promise<T[]> {
  return page.evaluate<T[]>(
    `globalThis.__relayClient.events.filter((e) => e.event === ${JSON.stringify(event)}).map((e) => e.payload)`,
  );
}
