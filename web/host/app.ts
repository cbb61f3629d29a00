import { invokePlugin } from "./host.ts";

/** The program's version, as its configuration fixes it. */
export function getVersion(): Promise<string> {
  return invokePlugin<string>("app", "version");
}
