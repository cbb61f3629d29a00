// How much of the machine the end-to-end run may use at once. A desktop program (its web engine, renderer and
// display) needs about two cores to start in time; the chromium suites are lighter and run beside them.
import { availableParallelism } from "node:os";

/** Cores this process may run on: taskset's affinity, not the machine's count. */
export const cores = availableParallelism();

/** Desktop programs that may run at the same time. */
export const desktopSlots = Math.max(1, Math.floor(cores / 2));

/**
 * Test files that may run at the same time: the desktop ones, and chromium ones beside them from four cores on. On
 * two cores one file runs at a time: two media suites side by side starve each other's pages and media server.
 */
export const workers = desktopSlots + Math.floor(cores / 4);
