import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import { handleUiZoomKey } from "../../shell/styles/ui-scale.ts";
import { AppearanceSection } from "./AppearanceSection.tsx";
import { lookSwitchRows } from "./look-switches.ts";

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("dravo.seasonOverride", "off");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("look switches", () => {
  it.each([
    [{ performance: false, reduceTransparency: false, motionOff: false }, [false, false], [true, false]],
    [{ performance: false, reduceTransparency: true, motionOff: true }, [true, false], [false, false]],
    [{ performance: true, reduceTransparency: false, motionOff: false }, [true, true], [false, true]],
  ])("%o: transparency [checked, disabled] %j, motion %j", (state, transparency, motion) => {
    const rows = lookSwitchRows(state);
    expect([rows.transparency.checked, rows.transparency.disabled]).toEqual(transparency);
    expect([rows.motion.checked, rows.motion.disabled]).toEqual(motion);
    if (state.performance) {
      expect(rows.transparency.hint).toBe("Ligado pelo modo desempenho.");
      expect(rows.motion.hint).toBe("Desligadas pelo modo desempenho.");
    }
  });

  it("turning performance mode on takes effect at once and is kept", () => {
    render(<AppearanceSection />);
    fireEvent.click(screen.getByRole("checkbox", { name: /Modo desempenho/ }));
    expect(localStorage.getItem("dravo.performance")).toBe("1");
    expect(document.documentElement.getAttribute("data-motion")).toBe("off");
    const transparency = screen.getByRole("checkbox", { name: /Reduzir transparência/ }) as HTMLInputElement;
    expect([transparency.checked, transparency.disabled]).toEqual([true, true]);
  });
});

describe("accent swatches", () => {
  const pressed = () =>
    screen
      .getAllByRole("button")
      .filter((b) => b.getAttribute("aria-pressed") === "true" && b.title)
      .map((b) => b.title);

  it("presses a stored accent written in capitals, and the default orange removes the stored one", () => {
    localStorage.setItem("dravo.accent", "#A855F7");
    render(<AppearanceSection />);
    expect(pressed()).toEqual(["Roxo"]);
    fireEvent.click(screen.getByRole("button", { name: "Padrão (laranja)" }));
    expect(localStorage.getItem("dravo.accent")).toBeNull();
    expect(pressed()).toEqual(["Padrão (laranja)"]);
  });
});

describe("chat background and size", () => {
  it("refuses a 7 MB image without uploading and shows the default darkening", () => {
    const upload = vi.spyOn(api, "uploadChatBackground");
    render(<AppearanceSection />);
    expect(screen.getByText("65%")).toBeTruthy();
    const big = new File([new Uint8Array(7 * 1024 * 1024)], "big.png", { type: "image/png" });
    fireEvent.change(screen.getByLabelText("Imagem de fundo do chat"), { target: { files: [big] } });
    expect(screen.getByText("Imagem grande demais (máx. 6 MB).")).toBeTruthy();
    expect(upload).not.toHaveBeenCalled();
  });

  it("uploads a chosen image and shows the service's refusal", async () => {
    const upload = vi
      .spyOn(api, "uploadChatBackground")
      .mockResolvedValueOnce("http://127.0.0.1:1/media/a/b.png")
      .mockRejectedValueOnce(new Error("Formato não aceito."));
    render(<AppearanceSection />);
    const file = new File([new Uint8Array(10)], "a.png", { type: "image/png" });
    fireEvent.change(screen.getByLabelText("Imagem de fundo do chat"), { target: { files: [file] } });
    await screen.findByRole("button", { name: "Trocar imagem" });
    expect(localStorage.getItem("dravo.chatBg")).toBe("http://127.0.0.1:1/media/a/b.png");
    fireEvent.change(screen.getByLabelText("Imagem de fundo do chat"), { target: { files: [file] } });
    await screen.findByText("Formato não aceito.");
    expect(upload).toHaveBeenCalledTimes(2);
    fireEvent.click(screen.getByRole("button", { name: "Remover" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Escolher imagem" })).toBeTruthy());
  });

  it("moves the selected size when the keys change it elsewhere", () => {
    render(<AppearanceSection />);
    const current = () =>
      ["Compacto (90%)", "Normal (100%)", "Grande (110%)", "Maior (125%)"].filter(
        (name) => screen.getByRole("button", { name }).getAttribute("aria-pressed") === "true",
      )[0];
    expect(current()).toBe("Normal (100%)");
    handleUiZoomKey(new KeyboardEvent("keydown", { key: "=", ctrlKey: true }));
    handleUiZoomKey(new KeyboardEvent("keydown", { key: "=", ctrlKey: true }));
    return waitFor(() => expect(current()).toBe("Maior (125%)"));
  });
});
