// Runs in every test file before its own hooks: a file that starts the desktop program waits here for a slot.
import { afterAll, beforeAll, inject } from "vitest";
import { isDesktopSuite, takeSlot } from "./desktop-slots.ts";

// The longest a file may wait for the others to finish their programs.
const kSlotWaitMs = 30 * 60_000;

let release: (() => Promise<void>) | undefined;

beforeAll(async () => {
  if (isDesktopSuite()) release = await takeSlot(inject("desktopSlotDir"), inject("desktopSlots"));
}, kSlotWaitMs);

afterAll(async () => {
  await release?.();
});
