import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Send } from "lucide-react";
import { CloseButton } from "./CloseButton.tsx";
import { IconButton } from "./IconButton.tsx";
import { Slider } from "./Slider.tsx";

describe("the kit's controls", () => {
  it("a close button is named “Fechar” unless told otherwise, and closes", () => {
    const onClose = vi.fn();
    render(<CloseButton className="x" onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Fechar" }));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("an icon button is named by its label alone, sends its form when asked to, and keeps what it is given", () => {
    const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <IconButton icon={Send} label="Enviar mensagem" type="submit" className="x" title="Enviar" />
        <IconButton icon={Send} label="Parado" className="y" disabled />
      </form>,
    );
    const send = screen.getByRole("button", { name: "Enviar mensagem" });
    expect(send.getAttribute("title")).toBe("Enviar");
    expect(send.querySelector("svg")?.getAttribute("aria-hidden")).toBe("true");
    fireEvent.click(send);
    expect(onSubmit).toHaveBeenCalledOnce();
    const idle = screen.getByRole("button", { name: "Parado" });
    expect(idle.getAttribute("type")).toBe("button");
    expect((idle as HTMLButtonElement).disabled).toBe(true);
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
