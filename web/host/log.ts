import { invokePlugin } from "./host.ts";

export type LogLevel = "error" | "warn" | "info" | "debug" | "trace";

/** The shell's level numbers. */
export const LOG_LEVEL_NUMBERS: Record<LogLevel, number> = { trace: 1, debug: 2, info: 3, warn: 4, error: 5 };

export interface LogOptions {
  /** Where the record comes from: the page's log scope. */
  file?: string;
}

/** Writes one record into the native log at the level. The native log keeps info and above. */
export function log(level: LogLevel, message: string, options: LogOptions = {}): Promise<void> {
  return invokePlugin<void>("log", "log", {
    level: LOG_LEVEL_NUMBERS[level],
    message,
    ...(options.file === undefined ? {} : { file: options.file }),
  });
}
