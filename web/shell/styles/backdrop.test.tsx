import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakePaintEngine } from "../../core/testing/fake-paint.ts";
import { Backdrop } from "./Backdrop.tsx";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("backdrop", () => {
  it("keeps the aurora's glows out of the first frame and lights them once the first screen is shown", () => {
    const engine = fakePaintEngine();
    const { container, unmount } = render(<Backdrop />);
    const backdrop = container.querySelector(".m2-backdrop")!;
    expect(backdrop.classList.contains("is-unlit")).toBe(true);
    expect(backdrop.querySelectorAll(".m2-blob")).toHaveLength(3);
    act(() => engine.paint("first-paint"));
    expect(backdrop.classList.contains("is-unlit")).toBe(true);
    act(() => engine.paint());
    expect(backdrop.classList.contains("is-unlit")).toBe(false);
    unmount();
    // a backdrop drawn later (another style chosen) is lit from its first frame
    const again = render(<Backdrop />);
    expect(again.container.querySelector(".m2-backdrop")!.classList.contains("is-unlit")).toBe(false);
  });
});
