import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { StageCard } from "./StageCard.tsx";

afterEach(cleanup);

describe("a card over the stage", () => {
  it.each([
    { dialog: false, role: "region" },
    { dialog: true, role: "dialog" },
  ])("keeps its presses from the stage under it (dialog: $dialog)", ({ dialog, role }) => {
    const stage = vi.fn();
    render(
      <div onPointerDown={stage}>
        <StageCard label="Chamar bichos" dialog={dialog} className="right-3 top-3">
          <button type="button">Horda</button>
        </StageCard>
      </div>,
    );
    const card = screen.getByRole(role, { name: "Chamar bichos" });
    expect(card.className).toBe("m2-pop m2-solid absolute right-3 top-3");
    fireEvent.pointerDown(screen.getByRole("button", { name: "Horda" }));
    expect(stage).not.toHaveBeenCalled();
  });
});
