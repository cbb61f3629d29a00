import { chromium, type Browser } from "playwright-core";

/** Chromium's switches that keep it from reaching outside this machine, and headless-friendly. */
export const kChromiumArgs: readonly string[] = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** Debian's chromium, headless, with everything that would reach outside this machine switched off. */
export function launchChromium(): Promise<Browser> {
  return chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: [...kChromiumArgs] });
}
