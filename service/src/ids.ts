import { createHash, randomBytes, randomUUID } from "node:crypto";

export function newId(): string {
  return randomUUID();
}

const kOrderedId = /^[0-9a-f]{12}-[0-9a-f]{4}-[0-9a-f]{16}$/;

/**
 * Ids that sort by creation, as text, in the order they were handed out: the time in milliseconds, a counter
 * within that millisecond and some randomness, all fixed-width lower-case hex. The time given with each id never
 * goes back, even when the clock does, so a record's time and id order agree.
 */
export class OrderedIds {
  private lastTime = 0;
  private counter = 0;

  next(now = Date.now()): { id: string; time: number } {
    if (now > this.lastTime) {
      this.lastTime = now;
      this.counter = 0;
    } else if (++this.counter > 0xffff) {
      this.lastTime++;
      this.counter = 0;
    }
    const time = this.lastTime;
    const id = `${hex(time, 12)}-${hex(this.counter, 4)}-${randomBytes(8).toString("hex")}`;
    return { id, time };
  }

  static isOrderedId(text: string): boolean {
    return kOrderedId.test(text);
  }
}

const hex = (value: number, width: number) => value.toString(16).padStart(width, "0");

/** A secret handed to a client once; only its hash is ever stored. */
export function newSecret(): string {
  return randomBytes(32).toString("base64url");
}

export function hashSecret(secret: string): string {
  return createHash("sha256").update(secret).digest("hex");
}

/** Short, readable code for invite links. */
export function newInviteCode(): string {
  return randomBytes(6).toString("base64url").replace(/[-_]/g, "x");
}
