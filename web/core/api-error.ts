// The one error every API call fails with, so callers can show `message` as it is.

export const NETWORK_ERROR_MESSAGE = "Servidor fora do ar. Tente de novo.";
export const FALLBACK_ERROR_MESSAGE = "Algo deu errado.";

export class ApiError extends Error {
  override readonly name = "ApiError";

  /** `status` is the HTTP status, 0 when the request could not be made at all. */
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

export const networkError = () => new ApiError(0, "network", NETWORK_ERROR_MESSAGE);

const textOf = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

/** The error of a refused request: the body's code and message where it has them, else the fallbacks. */
export function apiErrorOf(status: number, bodyText: string): ApiError {
  let code = `http_${status}`;
  let message = FALLBACK_ERROR_MESSAGE;
  let body: unknown;
  try {
    body = JSON.parse(bodyText);
  } catch {
    return new ApiError(status, code, message);
  }
  if (typeof body === "object" && body !== null) {
    const top = body as { error?: unknown; code?: unknown; message?: unknown };
    const inner = (typeof top.error === "object" && top.error !== null ? top.error : {}) as {
      code?: unknown;
      message?: unknown;
    };
    code = textOf(inner.code) ?? textOf(top.code) ?? code;
    message = textOf(inner.message) ?? textOf(top.message) ?? message;
  }
  return new ApiError(status, code, message);
}
