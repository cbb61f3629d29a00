import { invokePlugin } from "./host.ts";

export type LogLevel = "error" | "warn" | "info" | "debug" | "trace";

export interface LogOptions {
  /** Where the record comes from: the page's log scope. */
  file?: string;
}

/**
 * Writes one record into the native log at the level; `file` becomes the record's target. The native log keeps
 * info and above.
 */
export function log(level: LogLevel, message: string, options: LogOptions = {}): Promise<void> {
  return invokePlugin<void>("log", "log", {
    level,
    message,
    ...(options.file === undefined ? {} : { file: options.file }),
  });
}
