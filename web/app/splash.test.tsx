import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { DOT_INTERVAL_MS, SplashScreen, splashText } from "./SplashScreen.tsx";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it.each([
  [undefined, null, "Acordando a Murvela…"],
  [undefined, "xmas", "Tirando a neve da Murvela…"],
  ["Trocando de conta…", "xmas", "Trocando de conta…"],
])("label %s in season %s reads %s", (label, season, text) => {
  expect(splashText(label, season)).toBe(text);
});

it("cycles zero to three dots every 450 ms", () => {
  vi.useFakeTimers();
  render(<SplashScreen label="Entrando" />);
  const dots = () => screen.getByRole("status").textContent;
  const seen = [dots()];
  for (let i = 0; i < 4; i++) {
    act(() => vi.advanceTimersByTime(DOT_INTERVAL_MS));
    seen.push(dots());
  }
  expect(seen).toEqual(["Entrando", "Entrando.", "Entrando..", "Entrando...", "Entrando"]);
});
