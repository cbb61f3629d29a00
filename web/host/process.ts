import { hostTransport, invokePlugin } from "./host.ts";

/** Ends the program with the exit code. */
export function exit(code = 0): Promise<void> {
  return invokePlugin<void>("process", "exit", { code });
}

/** Starts the program anew (after an update, into the new version) and ends this process. */
export function relaunch(): Promise<void> {
  return invokePlugin<void>("process", "restart");
}

/** The names of the running processes, as the native half lists them. */
export function runningGames(): Promise<string[] | null> {
  return hostTransport().invoke<string[] | null>("running_games");
}
