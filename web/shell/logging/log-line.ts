export type LogContext = Record<string, unknown>;

export function isoTime(now: () => Date): string {
  try {
    return now().toISOString();
  } catch {
    return "";
  }
}

/** " {json}" of the user id merged with the caller's fields, or "" when there is nothing to show. */
export function contextText(userId: string | null, context?: LogContext): string {
  const merged: LogContext = { ...(userId !== null ? { uid: userId } : {}), ...context };
  if (Object.keys(merged).length === 0) return "";
  try {
    return ` ${JSON.stringify(merged)}`;
  } catch {
    return " {campos-nao-serializaveis}";
  }
}

export function formatLogLine(
  time: string,
  level: string,
  scope: string,
  message: string,
  context: string,
): string {
  return `${time} [${level.toUpperCase()}] ${scope}: ${message}${context}`;
}

function consoleArgText(arg: unknown): string {
  if (typeof arg === "string") return arg;
  if (arg instanceof Error) return `${arg.name}: ${arg.message}`;
  try {
    const json = JSON.stringify(arg);
    if (json !== undefined) return json;
  } catch {
    // cyclic or otherwise unserialisable: fall through to the plain text form
  }
  return String(arg);
}

/** What a console call wrote, as one text: its arguments joined with single spaces. */
export function consoleText(args: readonly unknown[]): string {
  return args.map(consoleArgText).join(" ");
}

/** An error's "name: message", else the value in JSON. */
export function describeReason(reason: unknown): string {
  if (reason instanceof Error) return `${reason.name}: ${reason.message}`;
  try {
    return JSON.stringify(reason) ?? String(reason);
  } catch {
    return String(reason);
  }
}
