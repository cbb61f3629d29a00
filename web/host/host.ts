import type { HostTransport } from "./transport-types.ts";
import { getHostTransport } from "./transport.ts";

/** The shell's transport, or an error when the page runs outside the desktop shell. Read at call time. */
export function hostTransport(): HostTransport {
  const transport = getHostTransport();
  if (!transport) throw new Error("fora do app do computador");
  return transport;
}

/** Calls "plugin:PLUGIN|FUNCTION"; a refusal rejects with the native error text unchanged. */
export async function invokePlugin<T = unknown>(
  plugin: string,
  fn: string,
  args?: Record<string, unknown>,
): Promise<T> {
  return hostTransport().invoke<T>(`plugin:${plugin}|${fn}`, args);
}
