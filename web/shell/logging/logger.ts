import { platform } from "../platform/platform.ts";
import { createLogging } from "./logging.ts";

// The page's one log; created at module load so the console's built-in functions are saved before anything wraps them.
const logging = createLogging({ platform });

export const { logger, createLogger, initLogging, buildLogExport, setLogUser, revealLogFolder } = logging;
export { LOG_RING_SIZE } from "./logging.ts";
export type { Logger, ScopedLogger } from "./logging.ts";
export { LOG_REDACTIONS, redactLogText } from "./redact.ts";
