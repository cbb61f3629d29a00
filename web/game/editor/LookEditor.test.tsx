import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { OutfitId } from "../core/enums.ts";
import type { CatLook } from "../core/records.ts";
import { furColors } from "../look/palette.ts";
import { LookEditor } from "./LookEditor.tsx";
import { COLOUR_COMMIT_MS, outfitClick, type CommitTimers } from "./look-edit.ts";

afterEach(cleanup);

const look: CatLook = {
  fur: "orange",
  pattern: "tabby",
  eyes: "green",
  hat: "none",
  outfit: "none",
  eyeShape: "round",
  ears: "pointy",
  tail: "plain",
  collar: "none",
};

class Timers implements CommitTimers {
  t = 0;
  queue: { at: number; callback: () => void; id: number }[] = [];
  id = 0;
  setTimeout = (callback: () => void, ms: number) => {
    this.queue.push({ at: this.t + ms, callback, id: ++this.id });
    return this.id;
  };
  clearTimeout = (timer: unknown) => {
    this.queue = this.queue.filter((entry) => entry.id !== timer);
  };
  advance(ms: number) {
    this.t += ms;
    for (const entry of this.queue.filter((e) => e.at <= this.t)) {
      this.queue = this.queue.filter((e) => e !== entry);
      entry.callback();
    }
  }
}

describe("the colour picker", () => {
  it("sends one change 350 ms after the last movement", () => {
    const timers = new Timers();
    const onChange = vi.fn();
    render(<LookEditor look={look} outfits={["none"]} onChange={onChange} timers={timers} />);
    const picker = screen.getByLabelText("Escolher outra cor de pelo") as HTMLInputElement;
    expect(picker.value).toBe(furColors.orange);
    for (const colour of ["#102030", "#203040", "#304050", "#405060"]) {
      fireEvent.change(picker, { target: { value: colour } });
      act(() => timers.advance(COLOUR_COMMIT_MS - 50));
    }
    expect(onChange).not.toHaveBeenCalled();
    // the chip already shows the pending colour
    expect((screen.getByLabelText("Escolher outra cor de pelo") as HTMLInputElement).value).toBe("#405060");
    act(() => timers.advance(50));
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange.mock.calls[0]![0]).toEqual({ ...look, furColor: "#405060" });
  });

  it("a swatch sets the fur at once and clears the free colour", () => {
    const onChange = vi.fn();
    render(<LookEditor look={{ ...look, furColor: "#123456" }} outfits={["none"]} onChange={onChange} />);
    fireEvent.click(screen.getByRole("button", { name: "Preto" }));
    expect(onChange).toHaveBeenCalledWith({ ...look, fur: "black", furColor: undefined });
  });
});

describe("outfits", () => {
  const owned: OutfitId[] = ["none", "monarch"];
  it.each([
    { name: "a locked outfit previews", outfit: "shadow", preview: null, commits: false, after: "shadow" },
    {
      name: "a second click ends the preview",
      outfit: "shadow",
      preview: "shadow",
      commits: false,
      after: null,
    },
    {
      name: "an owned outfit of a new base is worn",
      outfit: "monarch",
      preview: "shadow",
      commits: true,
      after: null,
    },
    { name: "the worn outfit changes nothing", outfit: "none", preview: null, commits: false, after: null },
  ] as const)("$name", ({ outfit, preview, commits, after }) => {
    const click = outfitClick({ ...look, style: "x" }, outfit, owned, preview);
    expect(click.preview).toBe(after);
    expect(click.commit !== null).toBe(commits);
    if (click.commit) expect(click.commit).not.toHaveProperty("style");
  });

  it("clicking the base of the worn form changes nothing", () => {
    expect(outfitClick({ ...look, outfit: "umbra" }, "monarch", owned, null).commit).toBeNull();
  });

  it("a locked outfit can be previewed in the editor but never committed", () => {
    const onChange = vi.fn();
    render(<LookEditor look={look} outfits={["none"]} onChange={onChange} />);
    fireEvent.click(screen.getByRole("tab", { name: "Trajes" }));
    expect(screen.getByText(/Os trajes com cadeado/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Espadachim (exclusivo)" }));
    expect(screen.getByText(/Espadachim é exclusivo da equipe da Murvela/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Espadachim (exclusivo)" }));
    expect(onChange).not.toHaveBeenCalled();
    // the form of another outfit has no card
    expect(screen.queryByRole("button", { name: /Armadura das Sombras/ })).toBeNull();
  });
});
