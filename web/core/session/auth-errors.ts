// The line a failed sign-in action shows.

const GENERIC = "Algo deu errado. Tente de novo.";

const byCode: Record<string, string> = {
  USER_ALREADY_EXISTS_USE_ANOTHER_EMAIL: "Este e-mail já tem uma conta. Tente entrar.",
  USER_ALREADY_EXISTS: "Este e-mail já tem uma conta. Tente entrar.",
  INVALID_EMAIL_OR_PASSWORD: "E-mail ou senha incorretos.",
  PASSWORD_TOO_SHORT: "A senha precisa de pelo menos 8 caracteres.",
  INVALID_EMAIL: "E-mail inválido.",
  EMAIL_NOT_VERIFIED: "Confirme seu e-mail antes de entrar.",
  network: "Servidor fora do ar. Tente de novo em instantes.",
};

/** An API error as the session sees it: anything with a numeric status and a text code. */
export interface ApiErrorLike {
  status: number;
  code: string;
  message: string;
}

export function isApiError(error: unknown): error is ApiErrorLike {
  return (
    error instanceof Error &&
    typeof (error as Partial<ApiErrorLike>).status === "number" &&
    typeof (error as Partial<ApiErrorLike>).code === "string"
  );
}

export function authErrorMessage(error: unknown): string {
  if (!isApiError(error)) return GENERIC;
  return Object.hasOwn(byCode, error.code) ? byCode[error.code] : error.message || GENERIC;
}
