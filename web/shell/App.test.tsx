import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { App } from "./App.tsx";

describe("App", () => {
  it("shows the product's tagline", () => {
    render(<App />);
    expect(screen.getByRole("heading").textContent).toBe("Murvela — chat de voz com os amigos");
  });
});
