import { describe, expect, it } from "vitest";
import {
  keptSelection,
  monitorDetail,
  monitorTitle,
  shareSize,
  startFailureText,
  thumbAt,
} from "./picker-model.ts";

describe("native share size", () => {
  it.each([
    [{ width: 2560, height: 1440 }, "720", { width: 1280, height: 720 }],
    // The native side does not scale up, but the asked size keeps the aspect.
    [{ width: 1366, height: 768 }, "1080", { width: 1920, height: 1080 }],
    [{ width: 1920, height: 1080 }, "native", { width: 1920, height: 1080 }],
    [{ width: 1280, height: 1024 }, "native", { width: 1280, height: 1024 }],
    [{ width: 1280, height: 1024 }, "480", { width: 600, height: 480 }],
    // An odd width is rounded to an even one; a source without a height keeps its width.
    [{ width: 1365, height: 767 }, "720", { width: 1282, height: 720 }],
    [{ width: 801, height: 0 }, "720", { width: 802, height: 720 }],
  ] as const)("%o at %s → %o", (source, resolution, size) => {
    expect(shareSize(source, resolution)).toEqual(size);
  });
});

describe("a failed start's text", () => {
  it.each([
    [
      new Error("Já tem uma transmissão rodando — pare antes de começar outra."),
      "Já tem uma transmissão rodando — pare antes de começar outra.",
    ],
    ["janela não encontrada", "janela não encontrada"],
    [
      { status: 500, code: "x", message: "Servidor fora do ar. Tente de novo." },
      "Servidor fora do ar. Tente de novo.",
    ],
    [new Error(""), "Não deu pra iniciar."],
    [undefined, "Não deu pra iniciar."],
    [42, "Não deu pra iniciar."],
  ])("%o → %s", (failure, text) => {
    expect(startFailureText(failure)).toBe(text);
  });
});

describe("picker lists", () => {
  it("keeps a listed selection, else takes the first, else none", () => {
    expect(keptSelection(2, [1, 2])).toBe(2);
    expect(keptSelection("gone", ["a", "b"])).toBe("a");
    expect(keptSelection(null, [7])).toBe(7);
    expect(keptSelection(1, [])).toBeNull();
  });

  it("shows a placeholder for a missing, empty or foreign thumbnail", () => {
    const thumbs = ["data:image/bmp;base64,Qk0=", "", "javascript:alert(1)"];
    expect([0, 1, 2, 3].map((i) => thumbAt(thumbs, i))).toEqual([
      "data:image/bmp;base64,Qk0=",
      null,
      null,
      null,
    ]);
  });

  it("labels a monitor by its place, its name and a refresh rate of 60 when unknown", () => {
    const m = { index: 3, name: "", width: 1920, height: 1080, refreshRate: 0 };
    expect(monitorTitle(m, 0)).toBe("🖥 Tela 1");
    expect(monitorTitle({ ...m, name: "DP-1" }, 1)).toBe("🖥 Tela 2 — DP-1");
    expect(monitorDetail(m)).toBe("1920×1080 @ 60Hz");
    expect(monitorDetail({ ...m, refreshRate: 144 })).toBe("1920×1080 @ 144Hz");
  });
});
