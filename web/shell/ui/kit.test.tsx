import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { CloseButton } from "./CloseButton.tsx";
import { Slider } from "./Slider.tsx";

describe("the kit's controls", () => {
  it("a close button is named “Fechar” unless told otherwise, and closes", () => {
    const onClose = vi.fn();
    render(<CloseButton className="x" onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Fechar" }));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("a slider reports numbers, not the input's text, and wears the accent", () => {
    const onChange = vi.fn();
    render(
      <Slider
        min={-90}
        max={-10}
        step={1}
        value={-50}
        aria-label="Limiar"
        className="w-full"
        onChange={onChange}
      />,
    );
    const slider = screen.getByRole("slider", { name: "Limiar" });
    fireEvent.change(slider, { target: { value: "-42" } });
    expect(onChange).toHaveBeenCalledWith(-42);
    expect(slider.className).toBe("w-full accent-[var(--color-accent)]");
  });
});
