/** A refusal that reaches the client as `{ error: { code, message } }` with its status. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

export const unauthorized = () => new HttpError(401, "unauthorized", "Sessão expirada. Entre de novo.");
export const forbidden = () => new HttpError(403, "forbidden", "Você não tem permissão para isso.");
export const notFound = (message = "Não encontrado.") => new HttpError(404, "not_found", message);
export const invalidRequest = (message = "Dados inválidos.") =>
  new HttpError(400, "invalid_request", message);
