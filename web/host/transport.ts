// The page's way to the shell. In the desktop program the shell puts a relay into each window's top frame (in an
// isolated world of its own); the page talks to it by CustomEvents on document whose detail is JSON text:
//   "murvela:hello"  → answered at once by "murvela:ready" {windowLabel, withoutGpu}
//   "murvela:invoke" {id, command, args} → later "murvela:answer" {id, ok, value}
//   "murvela:event"  {event, payload}, for the events this window listens to
// Events go through the shell functions "plugin:event|listen", "unlisten", "emit" and "emit_to", so the window's
// capability covers them; the shell itself routes them between windows and native code.

import type { HostEvent, HostTransport } from "./transport-types.ts";

type Pending = { resolve: (value: unknown) => void; reject: (reason: unknown) => void };
type Listener = { event: string; handler: (event: HostEvent) => void };

function parseDetail(event: Event): unknown {
  const detail = (event as CustomEvent<unknown>).detail;
  if (typeof detail !== "string") return undefined;
  try {
    return JSON.parse(detail) as unknown;
  } catch {
    return undefined;
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

class DesktopRelayTransport implements HostTransport {
  private nextCallId = 1;
  private nextListenerId = 1;
  private readonly pending = new Map<number, Pending>();
  private readonly listeners = new Map<number, Listener>();

  constructor(
    readonly windowLabel: string,
    private readonly doc: Document,
  ) {
    doc.addEventListener("murvela:answer", (event) => this.onAnswer(parseDetail(event)));
    doc.addEventListener("murvela:event", (event) => this.onEvent(parseDetail(event)));
  }

  invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    const id = this.nextCallId++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      this.doc.dispatchEvent(
        new CustomEvent("murvela:invoke", { detail: JSON.stringify({ id, command, args }) }),
      );
    });
  }

  async listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => void> {
    const id = this.nextListenerId++;
    this.listeners.set(id, { event, handler: handler as (event: HostEvent) => void });
    try {
      await this.invoke("plugin:event|listen", { event, handler: id });
    } catch (error) {
      this.listeners.delete(id);
      throw error;
    }
    return () => {
      if (!this.listeners.delete(id)) return;
      this.invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => {
        // Nothing is delivered to a removed handler, so a failed unlisten loses nothing.
      });
    };
  }

  async emit(event: string, payload?: unknown): Promise<void> {
    await this.invoke("plugin:event|emit", { event, payload: payload ?? null });
  }

  async emitTo(targetLabel: string, event: string, payload?: unknown): Promise<void> {
    await this.invoke("plugin:event|emit_to", { target: targetLabel, event, payload: payload ?? null });
  }

  private onAnswer(answer: unknown): void {
    if (!isRecord(answer) || typeof answer.id !== "number") return;
    const waiter = this.pending.get(answer.id);
    if (!waiter) return;
    this.pending.delete(answer.id);
    if (answer.ok === true) waiter.resolve(answer.value ?? null);
    else
      waiter.reject(typeof answer.value === "string" ? answer.value : JSON.stringify(answer.value ?? null));
  }

  private onEvent(message: unknown): void {
    if (!isRecord(message) || typeof message.event !== "string") return;
    const delivered: HostEvent = { event: message.event, payload: message.payload ?? null };
    for (const listener of [...this.listeners.values()]) {
      if (listener.event !== delivered.event) continue;
      try {
        listener.handler(delivered);
      } catch (error) {
        console.error(`listener of ${delivered.event} failed`, error);
      }
    }
  }
}

let desktop: HostTransport | null | undefined;

/** Asks the shell's relay for the window label; none answers in a plain browser or a frame of another page. */
function connectDesktopRelay(): HostTransport | null {
  if (typeof document === "undefined") return null;
  let label: string | null = null;
  const onReady = (event: Event) => {
    const ready = parseDetail(event);
    if (isRecord(ready) && typeof ready.windowLabel === "string") label = ready.windowLabel;
  };
  document.addEventListener("murvela:ready", onReady);
  document.dispatchEvent(new CustomEvent("murvela:hello"));
  document.removeEventListener("murvela:ready", onReady);
  return label === null ? null : new DesktopRelayTransport(label, document);
}

/** The injected test host when there is one, else the desktop shell's relay, else null (a plain browser). */
export function getHostTransport(): HostTransport | null {
  if (globalThis.__MURVELA_HOST__) return globalThis.__MURVELA_HOST__;
  if (desktop === undefined) desktop = connectDesktopRelay();
  return desktop;
}

/** Forgets the relay found earlier; for tests that build a new document. */
export function resetHostTransportForTests(): void {
  desktop = undefined;
}
