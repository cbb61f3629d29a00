import { invokePlugin } from "./host.ts";

// The user's protected credential storage (bearer tokens). Every window of the program reads the same secrets; a
// failure's text never holds the secret itself.

/** The secret under the key, or null when there is none. */
export function readSecret(key: string): Promise<string | null> {
  return invokePlugin<string | null>("secrets", "get", { key });
}

export function writeSecret(key: string, value: string): Promise<void> {
  return invokePlugin<void>("secrets", "set", { key, value });
}

/** Removes the secret; removing a missing one is no error. */
export function deleteSecret(key: string): Promise<void> {
  return invokePlugin<void>("secrets", "delete", { key });
}
