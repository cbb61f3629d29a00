import {
  existsSync,
  mkdirSync,
  readFileSync,
  renameSync,
  writeFileSync,
} from "node:fs";
import { dirname } from "node:path";
import { TokenError, type Grant } from "./auth.ts";

// A removal is kept longer than any token this server or the service signs lives.
const kRevocationKeepS = 24 * 60 * 60;

type Entry = [room: string, identity: string, atS: number];

const isEntry = (value: unknown): value is Entry =>
  Array.isArray(value) &&
  value.length === 3 &&
  typeof value[0] === "string" &&
  typeof value[1] === "string" &&
  typeof value[2] === "number" &&
  Number.isFinite(value[2]);

/**
 * Participants removed by the server API: tokens of that identity in that room that became valid before the removal
 * no longer join, so one taken before a ban cannot bring its holder back. With a file, they are kept there and read
 * back at start, so a restart does not let an old token in again.
 */
export class Revocations {
  private readonly revoked = new Map<string, number>();

  constructor(
    private readonly file: string | undefined,
    private readonly log: (line: string) => void,
  ) {
    if (file !== undefined) this.load(file);
  }

  revoke(
    room: string,
    identity: string,
    atS: number,
    nowS = Date.now() / 1000,
  ): void {
    const key = JSON.stringify([room, identity]);
    const before = this.revoked.get(key);
    this.revoked.set(key, Math.max(atS, before ?? 0));
    const pruned = this.prune(nowS);
    if (before === undefined || atS > before || pruned) this.save();
  }

  /** Throws for a grant whose token was revoked. */
  check(grant: Grant): void {
    const at = this.revoked.get(JSON.stringify([grant.room, grant.identity]));
    if (at !== undefined && grant.notBefore < at)
      throw new TokenError("token has been revoked");
  }

  /** Forgets removals no token can predate any more; whether any went. */
  private prune(nowS: number): boolean {
    const horizon = nowS - kRevocationKeepS;
    let pruned = false;
    for (const [key, at] of this.revoked)
      if (at < horizon) {
        this.revoked.delete(key);
        pruned = true;
      }
    return pruned;
  }

  private load(file: string): void {
    if (!existsSync(file)) return;
    let entries: unknown;
    try {
      entries = JSON.parse(readFileSync(file, "utf8"));
    } catch (error) {
      // Unreadable: kept aside for a person to look at, and the removals the service sends again rebuild it.
      const aside = `${file}.unreadable-${Date.now()}`;
      renameSync(file, aside);
      this.log(
        `revocations in ${file} could not be read (${(error as Error).message}); moved to ${aside}`,
      );
      return;
    }
    if (!Array.isArray(entries)) entries = [];
    for (const entry of entries as unknown[])
      if (isEntry(entry)) {
        const key = JSON.stringify([entry[0], entry[1]]);
        this.revoked.set(key, Math.max(entry[2], this.revoked.get(key) ?? 0));
      }
    this.prune(Date.now() / 1000);
  }

  /** Written whole to a file beside it and moved over it, so a crash leaves the old list or the new one. */
  private save(): void {
    if (this.file === undefined) return;
    const entries: Entry[] = [...this.revoked].map(([key, at]) => {
      const [room, identity] = JSON.parse(key) as [string, string];
      return [room, identity, at];
    });
    mkdirSync(dirname(this.file), { recursive: true });
    const next = `${this.file}.next`;
    writeFileSync(next, JSON.stringify(entries), { mode: 0o600 });
    renameSync(next, this.file);
  }
}
