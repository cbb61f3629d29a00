// Where the desktop program keeps secrets: the operating system's protected per-user storage, reached through the
// shell. Every window of the program reads the same entries.

export interface SecretStore {
  /** The stored value, or null when there is none. */
  read(key: string): Promise<string | null>;
  write(key: string, value: string): Promise<void>;
  delete(key: string): Promise<void>;
}
