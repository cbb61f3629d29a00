// Every request to the service's API goes through here: the bearer token goes on, every failure becomes an ApiError.
import { apiErrorOf, networkError } from "./api-error.ts";
import { API_BASE } from "./config.ts";
import { tokenStore } from "./token-store.ts";

export async function apiFetch(path: string, init: RequestInit = {}): Promise<Response> {
  const headers = new Headers(init.headers);
  if (init.body != null && !headers.has("Content-Type")) headers.set("Content-Type", "application/json");
  const token = tokenStore.get();
  if (token) headers.set("Authorization", `Bearer ${token}`);
  let response: Response;
  try {
    response = await fetch(API_BASE + path, { ...init, headers });
  } catch {
    throw networkError();
  }
  if (!response.ok) {
    const body = await response.text().catch(() => "");
    throw apiErrorOf(response.status, body);
  }
  return response;
}

/** Stores the token a sign-in answer carries; true when there was one. */
export function takeAuthToken(response: Response): boolean {
  const token = response.headers.get("set-auth-token");
  if (!token) return false;
  tokenStore.set(token);
  return true;
}
