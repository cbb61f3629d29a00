import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { renderComposer as start } from "../view/composer-testing.tsx";

const input = () => screen.getByRole("textbox", { name: "Mensagem" }) as HTMLTextAreaElement;
const toggle = () => screen.getByTitle("Emojis");
const picker = () => screen.queryByRole("dialog", { name: "Emojis" });
const search = (text: string) =>
  fireEvent.change(screen.getByRole("textbox", { name: "Buscar emoji" }), { target: { value: text } });

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("emoji picker in the composer", () => {
  it("inserts at the caret the input had before the picker took the focus, and stays open", () => {
    start();
    fireEvent.change(input(), { target: { value: "oi tudo", selectionStart: 7 } });
    input().setSelectionRange(2, 2);
    fireEvent.select(input());
    fireEvent.click(toggle());
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Buscar emoji" }));
    search("coracao");
    fireEvent.click(screen.getByRole("button", { name: "coração" }));
    expect(input().value).toBe("oi❤\uFE0F tudo");
    fireEvent.click(screen.getByRole("button", { name: "olhos de coração" }));
    expect(input().value).toBe("oi❤\uFE0F😍 tudo");
    expect(picker()).not.toBeNull();
    expect(JSON.parse(localStorage.getItem(PREF_KEYS.emojiRecents) ?? "[]")).toEqual(["😍", "❤\uFE0F"]);
  });

  it("Enter picks the first result; no match says so", () => {
    start();
    fireEvent.click(toggle());
    search("gato feliz");
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Buscar emoji" }), { key: "Enter" });
    expect(input().value).toBe("😺");
    search("  xyzw ");
    expect(screen.getByText("Nada encontrado pra “xyzw”.")).not.toBeNull();
  });

  it("shows the recent tab only with recents, read on open", () => {
    start();
    fireEvent.click(toggle());
    expect(screen.queryByRole("tab", { name: "Usados recentemente" })).toBeNull();
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual([
      "😀",
      "👋",
      "🐱",
      "🍔",
      "⚽",
      "🚗",
      "💡",
      "❤️",
    ]);
    fireEvent.click(screen.getAllByRole("button", { name: "gato feliz" })[0]);
    fireEvent.click(toggle());
    expect(picker()).toBeNull();
    fireEvent.click(toggle());
    expect(screen.getByRole("tab", { name: "Usados recentemente" })).not.toBeNull();
    const recents = screen.getByRole("region", { name: "Usados recentemente" });
    expect(recents.querySelectorAll("button")).toHaveLength(1);
  });

  it("closes on a press outside or Escape, not on its own toggle", () => {
    start();
    fireEvent.click(toggle());
    fireEvent.mouseDown(toggle());
    expect(picker()).not.toBeNull();
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Carinhas" }));
    expect(picker()).not.toBeNull();
    fireEvent.mouseDown(screen.getByRole("button", { name: "fora" }));
    expect(picker()).toBeNull();
    fireEvent.click(toggle());
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(picker()).toBeNull();
  });

  it("closing gives the focus back to the input at the remembered caret, unless it went elsewhere", () => {
    start();
    fireEvent.change(input(), { target: { value: "oi tudo" } });
    for (const close of [
      () => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" }),
      () => fireEvent.click(screen.getByRole("button", { name: "Fechar" })),
      () => fireEvent.click(toggle()),
    ]) {
      // A click puts the caret into the text.
      input().focus();
      input().setSelectionRange(2, 2);
      fireEvent.mouseUp(input());
      fireEvent.click(toggle());
      expect(document.activeElement).not.toBe(input());
      close();
      expect(picker()).toBeNull();
      expect(document.activeElement).toBe(input());
      expect([input().selectionStart, input().selectionEnd]).toEqual([2, 2]);
    }
    fireEvent.click(toggle());
    const elsewhere = screen.getByRole("button", { name: "fora" });
    fireEvent.mouseDown(elsewhere);
    elsewhere.focus();
    expect(picker()).toBeNull();
    expect(document.activeElement).toBe(elsewhere);
  });
});
