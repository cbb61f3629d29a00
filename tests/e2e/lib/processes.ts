// The processes a test started, found through /proc, to measure them or to check where they run, and how they
// ended.
import type { ChildProcess } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { kWaitMs } from "./ports.ts";

/** The exit code, the signal that ended it (a crash: "SIGSEGV"), or "still running" after the wait. */
export function ended(child: ChildProcess, waitMs = kWaitMs): Promise<number | string | null> {
  if (child.exitCode !== null || child.signalCode !== null)
    return Promise.resolve(child.exitCode ?? child.signalCode);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve("still running"), waitMs);
    child.once("exit", (code, signal) => {
      clearTimeout(timer);
      resolve(code ?? signal);
    });
  });
}

/** The processes below this one: chromium's and the media server's among them. */
export function descendants(root: number): { pid: number; command: string }[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // Gone meanwhile.
    }
  }
  const found: { pid: number; command: string }[] = [];
  const visit = (pid: number) => {
    for (const child of children.get(pid) ?? []) {
      try {
        found.push({
          pid: child,
          command: readFileSync(`/proc/${child}/cmdline`, "utf8").replace(/\0/g, " "),
        });
      } catch {
        continue;
      }
      visit(child);
    }
  };
  visit(root);
  return found;
}

/** User and system time in a stat line of /proc, in clock ticks. */
const cpuTicks = (stat: string) => {
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);
};

/** CPU time (user and system, in seconds) of one thread of a process; NaN once it is gone. */
export function threadCpuSeconds(pid: number, tid: number): number {
  try {
    return cpuTicks(readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8")) / 100;
  } catch {
    return NaN;
  }
}

/** CPU time (user and system, in seconds) and resident memory (bytes) of some processes, summed. */
export function usage(pids: number[]): { cpuSeconds: number; rssBytes: number } {
  let ticks = 0;
  let pages = 0;
  for (const pid of pids) {
    try {
      ticks += cpuTicks(readFileSync(`/proc/${pid}/stat`, "utf8"));
      pages += Number(readFileSync(`/proc/${pid}/statm`, "utf8").split(" ")[1]);
    } catch {
      // Gone meanwhile.
    }
  }
  // Linux counts CPU time in hundredths of a second and memory in 4 KiB pages on this platform.
  return { cpuSeconds: ticks / 100, rssBytes: pages * 4096 };
}
