import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SeasonArrivalPopup } from "./SeasonArrivalPopup.tsx";
import { StyleCards } from "./StyleCards.tsx";

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 11, 20, 12));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  document.documentElement.removeAttribute("data-season");
  document.documentElement.removeAttribute("data-version");
});

const card = (label: string) => screen.getByRole("button", { name: new RegExp(`^${label}`) });

describe("style cards", () => {
  it("offers the season beside the styles and swaps between them for this season year", () => {
    render(<StyleCards withSeason />);
    expect(screen.getAllByRole("button")).toHaveLength(3);
    expect(card("Natal").getAttribute("aria-pressed")).toBe("true");
    expect(card("Aurora").getAttribute("aria-pressed")).toBe("false");
    expect(card("Natal").textContent).toContain("sobre o estilo Aurora");
    expect(card("Natal").querySelector(".m2-mini")?.className).toBe(
      "m2-mini m2-mini-xmas m2-mini-xmas-aurora",
    );

    fireEvent.click(card("Névoa"));
    expect(localStorage.getItem("dravo.uiVersion")).toBe("nevoa");
    expect(localStorage.getItem("dravo.season.xmas.off")).toBe("2026");
    expect(card("Névoa").getAttribute("aria-pressed")).toBe("true");
    expect(card("Natal").textContent).toContain("sobre o estilo Névoa");

    fireEvent.click(card("Natal"));
    expect(localStorage.getItem("dravo.season.xmas.off")).toBeNull();
    expect(card("Névoa").getAttribute("aria-pressed")).toBe("false");
    expect(document.documentElement.getAttribute("data-season")).toBe("xmas");
  });

  it("shows only the two styles without the season card", () => {
    render(<StyleCards />);
    expect(screen.getAllByRole("button").map((b) => b.getAttribute("aria-pressed"))).toEqual([
      "true",
      "false",
    ]);
    expect(screen.getAllByText("Ver este")).toHaveLength(1);
  });
});

describe("season arrival notice", () => {
  it("waits until a style was chosen, then shows once per season year", () => {
    const { unmount } = render(<SeasonArrivalPopup />);
    expect(screen.queryByRole("status")).toBeNull();
    fireEvent.click(render(<StyleCards />).getAllByRole("button")[0]);
    expect(screen.getByRole("status").textContent).toContain("O Natal chegou na Murvela 🎄");
    fireEvent.click(screen.getByRole("button", { name: "Fechar" }));
    expect(screen.queryByRole("status")).toBeNull();
    expect(localStorage.getItem("dravo.season.xmas.seen")).toBe("2026");
    unmount();
    render(<SeasonArrivalPopup />);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("turns the season off for this season year with Desligar", () => {
    localStorage.setItem("dravo.uiVersionChosen", "1");
    render(<SeasonArrivalPopup />);
    fireEvent.click(screen.getByRole("button", { name: "Desligar" }));
    expect(screen.queryByRole("status")).toBeNull();
    expect(localStorage.getItem("dravo.season.xmas.off")).toBe("2026");
    expect(localStorage.getItem("dravo.season.xmas.seen")).toBe("2026");
  });
});
