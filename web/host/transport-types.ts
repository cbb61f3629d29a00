// The one seam between the page and the shell: the desktop relay, the test fake and any future host implement it.

/** An event as a page receives it. */
export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface HostTransport {
  /** The calling window's label: "main", "overlay", "call-widget" or "party-widget". */
  readonly windowLabel: string;
  /**
   * Invokes one of the program's commands or a shell function named "plugin:NAME|FUNCTION", with camelCase
   * argument keys. Resolves to the answer; rejects with the native error text itself (a string, not an Error).
   */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Listens for an event from the native half or from any window; resolves to the function that stops it. */
  listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => void>;
  /** Sends an event to every window's listeners. */
  emit(event: string, payload?: unknown): Promise<void>;
  /** Sends an event to the listeners of one window. */
  emitTo(targetLabel: string, event: string, payload?: unknown): Promise<void>;
}

declare global {
  // Tests install a fake host here before the page's scripts run.
  var __MURVELA_HOST__: HostTransport | undefined;
}
