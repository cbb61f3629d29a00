import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { TestProject } from "vitest/node";
import { cores, desktopSlots, workers } from "./machine.ts";

declare module "vitest" {
  export interface ProvidedContext {
    desktopSlotDir: string;
    desktopSlots: number;
  }
}

/** One folder of desktop-program slots for the whole run. */
export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const dir = await mkdtemp(join(tmpdir(), "murvela-desktop-slots-"));
  project.provide("desktopSlotDir", dir);
  project.provide("desktopSlots", desktopSlots);
  console.log(`${cores} cores: ${workers} test files and ${desktopSlots} desktop program(s) at a time`);
  return () => rm(dir, { recursive: true, force: true });
}
