import { createHash, randomBytes, randomUUID } from "node:crypto";

export function newId(): string {
  return randomUUID();
}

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
