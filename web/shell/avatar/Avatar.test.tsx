import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Avatar } from "./Avatar.tsx";
import { avatarGrey } from "./avatar-looks.ts";

/** Images that load or fail when the test says so; nothing is fetched. */
class FakeImage {
  static last: FakeImage[] = [];
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  decoding = "";
  naturalWidth = 120;
  naturalHeight = 80;
  src = "";
  constructor() {
    FakeImage.last.push(this);
  }
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  FakeImage.last = [];
});

const GIF = "https://cdn.example/cat.gif";

describe("Avatar", () => {
  it("shows initials on the name's grey without a picture, and nothing around them without a status", () => {
    const { container } = render(<Avatar name="Ana Beatriz Souza" size={40} />);
    const face = container.firstElementChild as HTMLElement;
    expect(face.textContent).toBe("AB");
    expect(face.style.fontSize).toBe("14px");
    expect(face.style.background).toBe(avatarGrey("Ana Beatriz Souza"));
    expect(container.querySelector("[role=img]")).toBeNull();
  });

  it("holds a GIF still until the pointer is over it, and plays it always with animate", () => {
    vi.stubGlobal("Image", FakeImage);
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({
      drawImage: vi.fn(),
    } as unknown as CanvasRenderingContext2D);
    const { container, rerender } = render(<Avatar name="Caio" image={GIF} size={64} status="online" />);
    const box = container.firstElementChild as HTMLElement;
    act(() => FakeImage.last[0].onload?.());
    expect(box.querySelector("canvas")).not.toBeNull();
    expect(box.querySelector("img")).toBeNull();

    fireEvent.mouseEnter(box);
    expect(box.querySelector("img")?.getAttribute("src")).toBe(GIF);
    fireEvent.mouseLeave(box);
    expect(box.querySelector("canvas")).not.toBeNull();

    rerender(<Avatar name="Caio" image={GIF} size={64} status="online" animate />);
    expect(container.querySelector("img")?.getAttribute("src")).toBe(GIF);
    const dot = container.querySelector("[role=img]") as HTMLElement;
    expect(dot.getAttribute("aria-label")).toBe("Online");
    expect(dot.style.width).toBe("19px");
    expect(dot.style.boxShadow).toContain("4px");
  });

  it("shows a GIF that cannot be drawn on a canvas as a plain image", () => {
    vi.stubGlobal("Image", FakeImage);
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    const { container } = render(<Avatar name="Caio" image={GIF} size={32} />);
    act(() => FakeImage.last[0].onload?.());
    expect(container.querySelector("canvas")).toBeNull();
    expect(container.querySelector("img")?.getAttribute("src")).toBe(GIF);
  });

  it("shows a GIF that fails to load as a plain image, and ignores a load of a source it no longer shows", () => {
    vi.stubGlobal("Image", FakeImage);
    const draw = vi.fn();
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({
      drawImage: draw,
    } as unknown as CanvasRenderingContext2D);
    const { container, rerender } = render(<Avatar name="Caio" image={GIF} size={32} />);
    const first = FakeImage.last[0];
    rerender(<Avatar name="Caio" image="https://cdn.example/dog.gif" size={32} />);
    act(() => first.onload?.());
    expect(draw).not.toHaveBeenCalled();
    act(() => FakeImage.last[1].onerror?.());
    expect(container.querySelector("img")?.getAttribute("src")).toBe("https://cdn.example/dog.gif");
  });
});
