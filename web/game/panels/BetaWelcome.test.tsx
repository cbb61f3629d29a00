import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { BetaWelcome, confetti } from "./BetaWelcome.tsx";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const card = () => screen.queryByRole("dialog", { name: "Beta fechado" });

describe("the welcome card", () => {
  it("shows once per user: never again for the same user, again for another one", () => {
    const first = render(<BetaWelcome userId="ana" />);
    expect(card()).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Bora jogar" }));
    expect(card()).toBeNull();
    expect(localStorage.getItem("dravo.game.beta-welcome.ana")).toBe("1");
    first.unmount();

    render(<BetaWelcome userId="ana" />);
    expect(card()).toBeNull();
    cleanup();
    render(<BetaWelcome userId="bia" />);
    expect(card()).not.toBeNull();
  });

  it.each(["Escape", "Enter"])("%s closes it and marks the user", (key) => {
    render(<BetaWelcome userId="cid" />);
    fireEvent.keyDown(document, { key });
    expect(card()).toBeNull();
    expect(localStorage.getItem("dravo.game.beta-welcome.cid")).toBe("1");
  });

  it("a press on the card does not reach what is under it", () => {
    let reached = 0;
    render(
      <div onPointerDown={() => reached++}>
        <BetaWelcome userId="dan" />
      </div>,
    );
    fireEvent.pointerDown(screen.getByText("Bora jogar"));
    expect(reached).toBe(0);
  });

  it("the confetti come from the given random source, within their ranges", () => {
    let i = 0;
    const seq = [0, 0.5, 0.999];
    const pieces = confetti(() => seq[i++ % seq.length]!);
    expect(pieces).toHaveLength(90);
    expect(pieces.map((p) => p.colour).slice(0, 7)).toEqual([
      "#f2cf4a",
      "#ff7ab6",
      "#7ad7ff",
      "#8ff0c8",
      "#ff9f5a",
      "#c9a2ff",
      "#f2cf4a",
    ]);
    expect(pieces.filter((p) => p.round)).toHaveLength(22);
    for (const p of pieces) {
      const distance = Math.hypot(p.dx, (p.dy + 60) / 0.75);
      expect(distance).toBeGreaterThanOrEqual(140 - 1e-6);
      expect(distance).toBeLessThanOrEqual(400 + 1e-6);
      expect(Math.abs(p.turn)).toBeLessThanOrEqual(450);
      expect(p.delay).toBeLessThanOrEqual(180);
      expect(p.duration).toBeGreaterThanOrEqual(1500);
      expect(p.duration).toBeLessThanOrEqual(2400);
    }
    i = 0;
    expect(confetti(() => seq[i++ % seq.length]!)).toEqual(pieces);
  });
});
