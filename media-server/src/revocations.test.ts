import {
  existsSync,
  mkdtempSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, expect, it } from "vitest";
import type { Grant } from "./auth.ts";
import { Revocations } from "./revocations.ts";

let dir: string;
let file: string;
const logs: string[] = [];
const log = (line: string) => logs.push(line);

beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), "murvela-revocations-"));
  file = join(dir, "data", "revocations.json");
  logs.length = 0;
});
afterEach(() => rmSync(dir, { recursive: true, force: true }));

const grant = (room: string, identity: string, notBefore: number) =>
  ({ room, identity, notBefore }) as Grant;
const refused = (revocations: Revocations, g: Grant) => {
  try {
    revocations.check(g);
    return false;
  } catch {
    return true;
  }
};

it("keeps removals across a restart, and only for that room and identity", () => {
  const nowS = Math.floor(Date.now() / 1000);
  new Revocations(file, log).revoke("sala", "bia", nowS);
  const again = new Revocations(file, log);
  expect(refused(again, grant("sala", "bia", nowS - 1))).toBe(true);
  expect(refused(again, grant("sala", "bia", nowS))).toBe(false);
  expect(refused(again, grant("outra", "bia", nowS - 1))).toBe(false);
  expect(refused(again, grant("sala", "ana", nowS - 1))).toBe(false);
  // A later removal moves the line; an earlier one does not bring it back.
  again.revoke("sala", "bia", nowS + 10);
  again.revoke("sala", "bia", nowS - 100);
  expect(
    refused(new Revocations(file, log), grant("sala", "bia", nowS + 5)),
  ).toBe(true);
});

it("forgets removals older than any token, and sets an unreadable file aside", () => {
  const nowS = Date.now() / 1000;
  const first = new Revocations(file, log);
  first.revoke("sala", "velha", nowS - 2 * 24 * 3600, nowS - 2 * 24 * 3600);
  first.revoke("sala", "nova", nowS, nowS);
  const again = new Revocations(file, log);
  expect(refused(again, grant("sala", "velha", 0))).toBe(false);
  expect(refused(again, grant("sala", "nova", 0))).toBe(true);

  writeFileSync(file, "{ não é json");
  const fresh = new Revocations(file, log);
  expect(refused(fresh, grant("sala", "nova", 0))).toBe(false);
  expect(existsSync(file)).toBe(false);
  expect(
    readdirSync(join(dir, "data")).some((name) =>
      name.startsWith("revocations.json.unreadable-"),
    ),
  ).toBe(true);
  expect(logs.some((line) => line.includes("could not be read"))).toBe(true);
  fresh.revoke("sala", "nova", nowS);
  expect(refused(new Revocations(file, log), grant("sala", "nova", 0))).toBe(
    true,
  );
});
