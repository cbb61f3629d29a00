import { z } from "zod";
import { invokePlugin } from "./host.ts";
import { closeResource } from "./image.ts";

export interface StoreOptions {
  /** Saves by itself this many milliseconds after the last change (true: 100 ms); off by default. */
  autoSave?: boolean | number;
  /** Values a key has after load, clear's opposite `reset`, when the file lacks it. */
  defaults?: Record<string, unknown>;
}

const GetAnswerSchema = z.object({ exists: z.boolean(), value: z.unknown() });

/**
 * A key-value file in the program's data folder. Every window that opens the same file shares one map of its
 * values; `save` writes the file, `reload` reads it again.
 */
export class HostStore {
  constructor(
    readonly rid: number,
    readonly path: string,
  ) {}

  async get<T = unknown>(key: string): Promise<T | undefined> {
    const answer = GetAnswerSchema.parse(await this.call("get", { key }));
    return answer.exists ? (answer.value as T) : undefined;
  }
  set(key: string, value: unknown): Promise<void> {
    return this.call("set", { key, value: value === undefined ? null : value });
  }
  has(key: string): Promise<boolean> {
    return this.call("has", { key });
  }
  /** True when the key was there. */
  delete(key: string): Promise<boolean> {
    return this.call("delete", { key });
  }
  /** Removes every key. */
  clear(): Promise<void> {
    return this.call("clear");
  }
  /** Back to the defaults given at load. */
  reset(): Promise<void> {
    return this.call("reset");
  }
  keys(): Promise<string[]> {
    return this.call("keys");
  }
  values<T = unknown>(): Promise<T[]> {
    return this.call("values");
  }
  entries<T = unknown>(): Promise<[string, T][]> {
    return this.call("entries");
  }
  length(): Promise<number> {
    return this.call("length");
  }
  /** Reads the file again, replacing the values held. */
  reload(): Promise<void> {
    return this.call("reload");
  }
  /** Writes the values to the file (all at once: a reader never sees half a file). */
  save(): Promise<void> {
    return this.call("save");
  }
  close(): Promise<void> {
    return closeResource(this.rid);
  }

  private call<T>(fn: string, args: Record<string, unknown> = {}): Promise<T> {
    return invokePlugin<T>("store", fn, { rid: this.rid, ...args });
  }
}

/** Opens a store file by its bare name ("prefs.json"); any other path is refused. */
export async function loadStore(path: string, options: StoreOptions = {}): Promise<HostStore> {
  const autoSave =
    options.autoSave === true ? 100 : options.autoSave === false ? undefined : options.autoSave;
  const rid = await invokePlugin<number>("store", "load", {
    path,
    ...(autoSave === undefined ? {} : { autoSave }),
    ...(options.defaults === undefined ? {} : { defaults: options.defaults }),
  });
  return new HostStore(rid, path);
}

/** The store this page already opened for the file, or null. */
export async function getStore(path: string): Promise<HostStore | null> {
  const rid = await invokePlugin<number | null>("store", "get_store", { path });
  return rid === null ? null : new HostStore(rid, path);
}
