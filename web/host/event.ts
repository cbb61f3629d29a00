import type { HostEvent } from "./transport-types.ts";
import { hostTransport } from "./host.ts";

export type { HostEvent };
export type UnlistenFn = () => void;

/** Listens for an event from the native half or any window; resolves to the function that stops listening. */
export async function listen<T = unknown>(
  event: string,
  handler: (event: HostEvent<T>) => void,
): Promise<UnlistenFn> {
  return hostTransport().listen<T>(event, handler);
}

/** Sends an event to the listeners of every window. */
export async function emit(event: string, payload?: unknown): Promise<void> {
  return hostTransport().emit(event, payload);
}

/** Sends an event to the listeners of one window. */
export async function emitTo(targetLabel: string, event: string, payload?: unknown): Promise<void> {
  return hostTransport().emitTo(targetLabel, event, payload);
}
