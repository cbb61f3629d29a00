import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LootPill } from "./LootPill.tsx";

afterEach(cleanup);

const rolled = [
  { kind: "coins", label: "30 moedas", amount: 30 },
  { kind: "supply", id: "fertilizer", label: "Adubo", amount: 1 },
] as const;

describe("the loot box in the top row", () => {
  it("offers the box while it is ready, and opens it on a click", () => {
    const onOpen = vi.fn();
    render(<LootPill home={{ lootReady: true, loot: [...rolled] }} onOpen={onOpen} />);
    const button = screen.getByRole("button", { name: "Abrir a caixa das 21h" });
    expect(button.title).toBe(
      "A caixa das 21h: rola de novo todo dia, com moedas, suprimentos e às vezes um móvel",
    );
    fireEvent.click(button);
    expect(onOpen).toHaveBeenCalledOnce();
  });

  it("shows what it rolled today once opened, and nothing before any roll", () => {
    render(<LootPill home={{ lootReady: false, loot: [...rolled] }} onOpen={() => {}} />);
    const line = screen.getByText("30 moedas · Adubo");
    expect(line.closest("[title]")?.getAttribute("title")).toBe(
      "O que a caixa das 21h rolou hoje. A próxima vira às 21h.",
    );
    expect(screen.queryByRole("button")).toBeNull();
    cleanup();
    const { container } = render(<LootPill home={{ lootReady: false, loot: [] }} onOpen={() => {}} />);
    expect(container.textContent).toBe("");
  });
});
