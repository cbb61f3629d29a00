import { describe, expect, it } from "vitest";
import { boot, type BootSteps } from "./boot.ts";
import type { WindowKind } from "./window-kind.ts";

function recordingSteps(kind: WindowKind, overrides: Partial<BootSteps> = {}) {
  const order: string[] = [];
  const root = document.createElement("html");
  const steps: BootSteps = {
    kind,
    os: "linux",
    root,
    startPrefsMirror: async () => void order.push("mirror"),
    getAppVersion: async () => {
      order.push("version");
      return "0.1.172";
    },
    initLogging: ({ appVersion }) => void order.push(`logging ${appVersion}`),
    logInfo: (scope, message, context) => void order.push(`${scope}: ${message} ${JSON.stringify(context)}`),
    applyMainLook: () => void order.push("look"),
    capturePendingInvite: () => void order.push("invite"),
    applyAccent: () => void order.push("accent"),
    render: (k) => void order.push(`render ${k}`),
    startAudioProbe: () => void order.push("probe"),
    ...overrides,
  };
  return { steps, order, root };
}

describe("boot", () => {
  it("runs the main window's steps in order", async () => {
    const { steps, order, root } = recordingSteps("main");
    await boot(steps);
    expect(root.getAttribute("data-os")).toBe("linux");
    expect(order).toEqual([
      "mirror",
      "version",
      "logging 0.1.172",
      'app: boot (main) {"version":"0.1.172"}',
      "look",
      "invite",
      "accent",
      "render main",
      "probe",
    ]);
  });

  it.each(["overlay", "call-widget", "party-widget"] as const)(
    "the %s window skips the main window's look and the audio probe but applies the accent",
    async (kind) => {
      const { steps, order } = recordingSteps(kind);
      await boot(steps);
      expect(order).toEqual([
        "mirror",
        "version",
        "logging 0.1.172",
        `app: boot (${kind}) {"version":"0.1.172"}`,
        "invite",
        "accent",
        `render ${kind}`,
      ]);
    },
  );

  it("asks for the version while the mirror is still loading, and renders only once the mirror is done", async () => {
    let mirrored = () => {};
    const { steps, order } = recordingSteps("main", {
      startPrefsMirror: () => new Promise<void>((resolve) => (mirrored = resolve)),
    });
    const booted = boot(steps);
    await Promise.resolve();
    expect(order).toEqual(["version"]);
    mirrored();
    await booted;
    expect(order).toContain("render main");
  });

  it("a failing mirror or version query never stops the boot", async () => {
    const { steps, order } = recordingSteps("main", {
      startPrefsMirror: () => Promise.reject(new Error("sem arquivo")),
      getAppVersion: () => Promise.reject("sem shell"),
    });
    await boot(steps);
    expect(order.slice(0, 2)).toEqual(["logging ?", 'app: boot (main) {"version":"?"}']);
    expect(order).toContain("render main");
  });
});
