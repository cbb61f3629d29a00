import type { WindowKind } from "./window-kind.ts";

export const BOOT_MESSAGES: Record<WindowKind, string> = {
  main: "boot (main)",
  overlay: "boot (overlay)",
  "call-widget": "boot (call-widget)",
  "party-widget": "boot (party-widget)",
};

/** What the boot drives, in the order it drives it; each window kind gets its own subset. */
export interface BootSteps {
  kind: WindowKind;
  os: string;
  root: HTMLElement;
  startPrefsMirror(): Promise<void>;
  getAppVersion(): Promise<string>;
  initLogging(options: { appVersion: string }): void;
  logInfo(scope: string, message: string, context: Record<string, unknown>): void;
  /** The main window's look: UI scale, UI style, then the season clock. */
  applyMainLook(): void;
  capturePendingInvite(): void;
  applyAccent(): void;
  render(kind: WindowKind): void;
  startAudioProbe(): void;
}

async function settle<T>(run: () => Promise<T>, otherwise: T): Promise<T> {
  try {
    return await run();
  } catch {
    return otherwise;
  }
}

export async function boot(steps: BootSteps): Promise<void> {
  steps.root.setAttribute("data-os", steps.os);
  // Both are round trips to the shell, asked at once: the first paint waits for the slower only.
  // The mirror gives up quietly; the page keeps its local preferences.
  const mirrored = settle(steps.startPrefsMirror, undefined);
  const asked = settle(steps.getAppVersion, "?");
  await mirrored;
  const version = await asked;
  steps.initLogging({ appVersion: version });
  steps.logInfo("app", BOOT_MESSAGES[steps.kind], { version });
  const isMain = steps.kind === "main";
  if (isMain) steps.applyMainLook();
  steps.capturePendingInvite();
  steps.applyAccent();
  steps.render(steps.kind);
  if (isMain) steps.startAudioProbe();
}
