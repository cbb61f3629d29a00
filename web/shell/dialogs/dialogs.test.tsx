import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import {
  alertDialog,
  confirmDialog,
  settleDialog,
  subscribeDialogs,
  type DialogRequest,
} from "./dialog-queue.ts";
import { DialogHost } from "./DialogHost.tsx";

// The queue is page state: every test leaves it empty.
function drain() {
  let head: DialogRequest | null = null;
  const stop = subscribeDialogs((h) => (head = h));
  while (head) settleDialog((head as DialogRequest).id, false);
  stop();
}

afterEach(() => {
  cleanup();
  act(drain);
});

const press = (key: string) => act(() => void fireEvent.keyDown(window, { key }));
const title = () => screen.queryByRole("alertdialog")?.getAttribute("aria-labelledby");
const shownTitle = () => {
  const id = title();
  return id ? document.getElementById(id)?.textContent : null;
};

describe("dialog queue", () => {
  it("shows one request at a time, in order, each settled by its own key", async () => {
    render(<DialogHost />);
    let first: unknown, second: unknown;
    act(() => {
      void confirmDialog({ title: "Primeiro", message: "a" }).then((r) => (first = r));
      void confirmDialog({ title: "Segundo", message: "b" }).then((r) => (second = r));
    });
    expect(shownTitle()).toBe("Primeiro");
    press("Escape");
    await Promise.resolve();
    expect(first).toBe(false);
    expect(second).toBeUndefined();
    expect(shownTitle()).toBe("Segundo");
    press("Enter");
    await Promise.resolve();
    expect(second).toBe(true);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("gives the defaults and focuses the confirm button", () => {
    render(<DialogHost />);
    act(() => void confirmDialog({ message: "Apagar tudo?" }));
    expect(shownTitle()).toBe("Tem certeza?");
    const confirm = screen.getByRole("button", { name: "Confirmar" });
    expect(document.activeElement).toBe(confirm);
    expect(screen.getByRole("button", { name: "Cancelar" })).toBeTruthy();
    expect(screen.getByText("Enter confirma · Esc cancela")).toBeTruthy();
  });

  it("resolves an alert with nothing whether it is confirmed or escaped, and shows no cancel", async () => {
    render(<DialogHost />);
    const results: unknown[] = [];
    act(() => {
      void alertDialog({ message: "Caiu" }).then((r) => results.push(r));
      void alertDialog({ message: "De novo", okLabel: "Beleza" }).then((r) => results.push(r));
    });
    expect(shownTitle()).toBe("Ops");
    expect(screen.getByRole("button", { name: "Entendi" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Cancelar" })).toBeNull();
    press("Escape");
    act(() => void fireEvent.click(screen.getByRole("button", { name: "Beleza" })));
    await Promise.resolve();
    expect(results).toEqual([undefined, undefined]);
  });

  it("stacks three buttons for an extra label; Enter still confirms and the extra button answers extra", async () => {
    render(<DialogHost />);
    const results: unknown[] = [];
    act(() => {
      void confirmDialog({ message: "Sair?", extraLabel: "Sair e esquecer", danger: true }).then((r) =>
        results.push(r),
      );
      void confirmDialog({ message: "Sair?", extraLabel: "Sair e esquecer" }).then((r) => results.push(r));
    });
    const labels = screen.getAllByRole("button").map((b) => b.textContent);
    expect(labels).toEqual(["Confirmar", "Sair e esquecer", "Cancelar"]);
    press("Enter");
    await Promise.resolve();
    act(() => void fireEvent.click(screen.getByRole("button", { name: "Sair e esquecer" })));
    await Promise.resolve();
    expect(results).toEqual([true, "extra"]);
  });

  it("cancels on a press on the backdrop but not on one inside the sheet", async () => {
    render(<DialogHost />);
    let result: unknown;
    act(() => void confirmDialog({ message: "Certeza?" }).then((r) => (result = r)));
    act(() => void fireEvent.mouseDown(screen.getByText("Certeza?")));
    await Promise.resolve();
    expect(result).toBeUndefined();
    act(() => void fireEvent.mouseDown(screen.getByRole("alertdialog")));
    await Promise.resolve();
    expect(result).toBe(false);
  });

  it("keeps a request made before any host mounts, and ignores unknown or repeated settles", async () => {
    let result: unknown;
    const seen: (number | null)[] = [];
    const stop = subscribeDialogs((head) => seen.push(head?.id ?? null));
    void confirmDialog({ message: "Cedo" }).then((r) => (result = r));
    const id = seen.at(-1)!;
    settleDialog(id + 100, true);
    render(<DialogHost />);
    expect(screen.getByText("Cedo")).toBeTruthy();
    act(() => settleDialog(id, true));
    act(() => settleDialog(id, false));
    await Promise.resolve();
    expect(result).toBe(true);
    expect(seen.at(-1)).toBeNull();
    stop();
  });
});
