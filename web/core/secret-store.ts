// Where the desktop program keeps secrets: the operating system's protected per-user storage, reached through the
// shell. Every window of the program reads the same entries.
import { deleteSecret, readSecret, writeSecret } from "../host/secrets.ts";
import { getHostTransport } from "../host/transport.ts";

export interface SecretStore {
  /** The stored value, or null when there is none. */
  read(key: string): Promise<string | null>;
  write(key: string, value: string): Promise<void>;
  delete(key: string): Promise<void>;
}

/** The shell's protected storage, or null when the page runs in a plain browser. */
export function shellSecretStore(): SecretStore | null {
  if (!getHostTransport()) return null;
  return { read: readSecret, write: writeSecret, delete: deleteSecret };
}
