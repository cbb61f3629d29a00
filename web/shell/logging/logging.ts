import { DEFAULT_LOG_TAIL_BYTES, type LogLevel, type PlatformBridge } from "../platform/types.ts";
import {
  consoleText,
  contextText,
  describeReason,
  formatLogLine,
  isoTime,
  type LogContext,
} from "./log-line.ts";
import { redactLogText } from "./redact.ts";

export const LOG_RING_SIZE = 2000;

type ConsoleMethod = "log" | "info" | "warn" | "error" | "debug";
type ConsoleFn = (...args: unknown[]) => void;
type BuiltInConsole = Record<ConsoleMethod, ConsoleFn>;

const CONSOLE_LEVELS: Record<ConsoleMethod, LogLevel> = {
  log: "info",
  info: "info",
  debug: "debug",
  warn: "warn",
  error: "error",
};

export interface ScopedLogger {
  debug(message: string, context?: LogContext): void;
  info(message: string, context?: LogContext): void;
  warn(message: string, context?: LogContext): void;
  error(message: string, context?: LogContext): void;
}

export interface Logger {
  debug(scope: string, message: string, context?: LogContext): void;
  info(scope: string, message: string, context?: LogContext): void;
  warn(scope: string, message: string, context?: LogContext): void;
  error(scope: string, message: string, context?: LogContext): void;
}

export interface LoggingDeps {
  platform: Pick<PlatformBridge, "isDesktop" | "writeLog" | "readRecentLogs" | "revealLogDir">;
  /** The console that is captured; its built-in functions are saved when the logging is created. */
  console?: Console;
  /** The page whose uncaught errors and rejections are recorded. */
  target?: Pick<Window, "addEventListener">;
  now?: () => Date;
  navigator?: Pick<Navigator, "userAgent" | "language">;
}

export function createLogging(deps: LoggingDeps) {
  const { platform } = deps;
  const pageConsole = deps.console ?? globalThis.console;
  const now = deps.now ?? (() => new Date());
  const builtIn: BuiltInConsole = {
    log: pageConsole.log,
    info: pageConsole.info,
    warn: pageConsole.warn,
    error: pageConsole.error,
    debug: pageConsole.debug,
  };

  const ring: string[] = [];
  let userId: string | null = null;
  let appVersion = "?";
  let started = false;

  function pushLine(line: string): void {
    ring.push(line);
    if (ring.length > LOG_RING_SIZE) ring.splice(0, ring.length - LOG_RING_SIZE);
  }

  // Forwarded text passes the export's redaction, so no token or address reaches the native log file.
  function forward(level: string, scope: string, text: string): void {
    try {
      platform.writeLog(level, scope, redactLogText(text));
    } catch {
      // a failing native log must never come back into the log
    }
  }

  function writeLogLine(level: LogLevel, scope: string, message: string, context?: LogContext): void {
    const ctx = contextText(userId, context);
    pushLine(formatLogLine(isoTime(now), level, scope, message, ctx));
    try {
      (builtIn[level] ?? builtIn.log).call(pageConsole, `[${scope}] ${message}${ctx}`);
    } catch {
      // the page's console is gone; the ring still has the line
    }
    forward(level, scope, message + ctx);
  }

  const logger: Logger = {
    debug: (scope, message, context) => writeLogLine("debug", scope, message, context),
    info: (scope, message, context) => writeLogLine("info", scope, message, context),
    warn: (scope, message, context) => writeLogLine("warn", scope, message, context),
    error: (scope, message, context) => writeLogLine("error", scope, message, context),
  };

  function createLogger(scope: string): ScopedLogger {
    return {
      debug: (message, context) => logger.debug(scope, message, context),
      info: (message, context) => logger.info(scope, message, context),
      warn: (message, context) => logger.warn(scope, message, context),
      error: (message, context) => logger.error(scope, message, context),
    };
  }

  function captureConsole(): void {
    for (const method of Object.keys(CONSOLE_LEVELS) as ConsoleMethod[]) {
      const level = CONSOLE_LEVELS[method];
      pageConsole[method] = (...args: unknown[]) => {
        builtIn[method].apply(pageConsole, args);
        try {
          const text = consoleText(args);
          pushLine(formatLogLine(isoTime(now), level, "console", text, ""));
          if (level === "warn" || level === "error") forward(level, "console", text);
        } catch {
          // the built-in output already happened; the captured copy is dropped
        }
      };
    }
  }

  function listenPageErrors(target: Pick<Window, "addEventListener">): void {
    target.addEventListener("error", (event) => {
      const error = (event as ErrorEvent).error as unknown;
      const message = (error instanceof Error ? error.message : (event as ErrorEvent).message) || "erro";
      logger.error("window", message, {
        src: (event as ErrorEvent).filename,
        line: (event as ErrorEvent).lineno,
        col: (event as ErrorEvent).colno,
        ...(error instanceof Error && error.stack ? { stack: error.stack } : {}),
      });
    });
    target.addEventListener("unhandledrejection", (event) => {
      const reason = (event as PromiseRejectionEvent).reason as unknown;
      logger.error("window", "unhandledrejection", {
        reason: describeReason(reason),
        ...(reason instanceof Error ? { stack: reason.stack } : {}),
      });
    });
  }

  function userAgent(): string {
    try {
      return (deps.navigator ?? navigator).userAgent || "?";
    } catch {
      return "?";
    }
  }

  function initLogging({ appVersion: version }: { appVersion: string }): void {
    if (started) return;
    started = true;
    appVersion = version;
    captureConsole();
    const target = deps.target ?? (typeof window !== "undefined" ? window : undefined);
    if (target) listenPageErrors(target);
    let lang = "?";
    try {
      lang = (deps.navigator ?? navigator).language || "?";
    } catch {
      // no navigator: keep "?"
    }
    logger.info("app", "boot", { version, ua: userAgent(), lang, desktop: platform.isDesktop });
  }

  async function buildLogExport(maxBytes = DEFAULT_LOG_TAIL_BYTES): Promise<string> {
    let body = "";
    try {
      body = await platform.readRecentLogs(maxBytes);
    } catch {
      body = "";
    }
    if (!body) body = ring.join("\n");
    const header = [
      "=== Murvela logs ===",
      `versão: ${appVersion}`,
      `usuário: ${userId ?? "?"}`,
      `quando: ${isoTime(now)}`,
      `ua: ${userAgent()}`,
      "=".repeat(20),
      "",
    ].join("\n");
    return redactLogText(header + body);
  }

  return {
    logger,
    createLogger,
    initLogging,
    buildLogExport,
    setLogUser: (id: string | null) => {
      userId = id;
    },
    revealLogFolder: () => platform.revealLogDir(),
    /** The ring's lines, oldest first. */
    logLines: (): readonly string[] => ring,
  };
}
