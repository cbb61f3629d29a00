import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { BossBar } from "./FightBars.tsx";

afterEach(cleanup);

describe("the boss bar", () => {
  it.each([
    { life: 900, enraged: false, colour: "#e5484d" },
    { life: 899, enraged: true, colour: "#ff7a3c" },
  ])("at $life of 1800: enraged $enraged", ({ life, enraged, colour }) => {
    render(<BossBar life={life} max={1800} />);
    const bar = screen.getByTestId("boss-bar");
    expect(bar.textContent).toContain(`Rei dos Ossos${life} / 1800`);
    expect(screen.queryByText("Furioso: dois golpes de uma vez.") !== null).toBe(enraged);
    expect((bar.querySelector(".h-full") as HTMLElement).style.background).toBe(colour);
  });
});
