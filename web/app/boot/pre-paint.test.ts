import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";

// The pre-paint script exactly as index.html ships it.
const html = readFileSync(join(__dirname, "..", "..", "index.html"), "utf8");
const script = /<script>([\s\S]*?)<\/script>/.exec(html)![1];

function runPrePaint(options: {
  search?: string;
  uiVersion?: string;
  label?: string;
  relayLabel?: string;
  withoutGpu?: boolean;
}) {
  document.documentElement.removeAttribute("data-version");
  document.documentElement.removeAttribute("data-blur");
  document.documentElement.setAttribute("style", "background: #0d0d0f");
  if (options.uiVersion !== undefined) localStorage.setItem("dravo.uiVersion", options.uiVersion);
  const relay = (event: Event) => {
    void event;
    document.dispatchEvent(
      new CustomEvent("murvela:ready", {
        detail: JSON.stringify({ windowLabel: options.relayLabel, withoutGpu: options.withoutGpu }),
      }),
    );
  };
  if (options.relayLabel) document.addEventListener("murvela:hello", relay);
  const host = options.label === undefined ? undefined : { windowLabel: options.label };
  const location = { search: options.search ?? "" };
  new Function("window", "location", script)({ __MURVELA_HOST__: host }, location);
  document.removeEventListener("murvela:hello", relay);
  return {
    version: document.documentElement.getAttribute("data-version"),
    background: document.documentElement.style.background,
    blur: document.documentElement.getAttribute("data-blur"),
  };
}

afterEach(() => localStorage.clear());

describe("pre-paint script", () => {
  it.each([
    [{}, "aurora", "#07080d"],
    [{ uiVersion: "nevoa" }, "nevoa", "#eef0f6"],
    [{ uiVersion: "aurora" }, "aurora", "#07080d"],
    [{ uiVersion: "Nevoa" }, "aurora", "#07080d"],
    [{ uiVersion: "nevoa", search: "?overlay=1" }, null, "#0d0d0f"],
    [{ uiVersion: "nevoa", search: "?widget=call&overlay=1" }, null, "#0d0d0f"],
    [{ uiVersion: "nevoa", search: "?overlay=10" }, null, "#0d0d0f"],
    [{ uiVersion: "nevoa", search: "?widget=party" }, "nevoa", "#eef0f6"],
    [{ uiVersion: "nevoa", label: "overlay" }, null, "#0d0d0f"],
    [{ uiVersion: "nevoa", label: "call-widget" }, "nevoa", "#eef0f6"],
    [{ uiVersion: "nevoa", relayLabel: "overlay" }, null, "#0d0d0f"],
    [{ uiVersion: "nevoa", relayLabel: "main" }, "nevoa", "#eef0f6"],
  ])("%j paints %s %s", (options, version, background) => {
    const painted = runPrePaint(options);
    expect(painted.version).toBe(version);
    expect(painted.background).toBe(background);
  });

  it.each([
    [{ relayLabel: "main", withoutGpu: true }, "off"],
    [{ relayLabel: "overlay", withoutGpu: true }, "off"],
    [{ relayLabel: "main", withoutGpu: false }, null],
    [{ relayLabel: "main" }, null],
    [{ label: "main" }, null],
  ])("%j leaves the blur %s", (options, blur) => {
    expect(runPrePaint(options).blur).toBe(blur);
  });

  it.each([
    ["ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", "off"],
    ["llvmpipe (LLVM 15.0.6, 256 bits)", "off"],
    [null, "off"],
    ["ANGLE (NVIDIA, NVIDIA GeForce RTX 3060)", null],
  ])("in a browser, with WebGL drawn by %s, leaves the blur %s", (renderer, blur) => {
    const gl = {
      RENDERER: 0x1f01,
      getExtension: (name: string) =>
        name === "WEBGL_debug_renderer_info" ? { UNMASKED_RENDERER_WEBGL: 1 } : null,
      getParameter: () => renderer,
    };
    const getContext = vi
      .spyOn(HTMLCanvasElement.prototype, "getContext")
      .mockReturnValue((renderer === null ? null : gl) as never);
    try {
      expect(runPrePaint({}).blur).toBe(blur);
    } finally {
      getContext.mockRestore();
    }
  });

  it("swallows its own failures and leaves the fixed background", () => {
    const throwing = {
      get windowLabel(): string {
        throw new Error("sem metadados");
      },
    };
    document.documentElement.setAttribute("style", "background: #0d0d0f");
    expect(() =>
      new Function("window", "location", script)({ __MURVELA_HOST__: throwing }, { search: "" }),
    ).not.toThrow();
    expect(document.documentElement.style.background).toBe("#0d0d0f");
  });
});
