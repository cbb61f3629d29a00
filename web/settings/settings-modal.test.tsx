import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../core/api.ts";
import { makeSignedInSession } from "../core/session/session-fakes.ts";
import { DialogHost } from "../shell/dialogs/DialogHost.tsx";
import { confirmDialog } from "../shell/dialogs/dialog-queue.ts";
import { tabbablesIn } from "../shell/ui/focus-trap.ts";
import { SessionProvider } from "../shell/session/SessionProvider.tsx";
import { person } from "../shell/switcher/switcher-fixtures.ts";
import { LATEST_VERSION } from "./changelog/changelog.ts";
import { Dropdown } from "../shell/ui/Dropdown.tsx";
import { SectionedModal } from "./frame/SectionedModal.tsx";
import { AnchorLabel } from "./frame/blocks.tsx";
import { SettingsModal } from "./SettingsModal.tsx";

const ana = person("ana", "Ana");

function signedIn(signOut: () => Promise<void> = async () => {}) {
  return makeSignedInSession(ana, [], [], { signOut });
}

function Settings({ onClose = () => {}, signOut }: { onClose?: () => void; signOut?: () => Promise<void> }) {
  const env = signedIn(signOut);
  return (
    <SessionProvider deps={() => env.deps}>
      <SettingsModal open onClose={onClose} />
    </SessionProvider>
  );
}

const nav = () => screen.getByRole("navigation", { name: "Configurações" });
const entries = () =>
  within(nav())
    .queryAllByRole("button")
    .filter((b) => b.title !== "Editar perfil")
    .map((b) => b.textContent);
const search = () => screen.getByRole("searchbox", { name: "Buscar nas configurações" });
const paneTitle = () => screen.getByRole("dialog").querySelector("section header h2")?.textContent;

beforeEach(() => {
  localStorage.clear();
  // The account pane opens first and loads the profile: nothing of it matters here, and nothing leaves the test.
  vi.spyOn(api, "getProfile").mockRejectedValue(new Error("offline"));
  vi.spyOn(api, "getSessionEmail").mockResolvedValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("settings modal", () => {
  it("opens the first match on Enter and empties the search", async () => {
    render(<Settings />);
    await screen.findByText("Editar perfil");
    fireEvent.change(search(), { target: { value: "NEVOA" } });
    expect(entries()).toEqual(["Aparência"]);
    fireEvent.keyDown(search(), { key: "Enter" });
    expect(paneTitle()).toBe("Aparência");
    expect((search() as HTMLInputElement).value).toBe("");
    expect(entries()).toEqual(expect.arrayContaining(["Minha conta", "Novidades", "Sair da conta"]));
  });

  it("says so when nothing matches, with the trimmed query", async () => {
    render(<Settings />);
    fireEvent.change(search(), { target: { value: "  gatinho  " } });
    expect(within(nav()).getByText("Nada com “gatinho”.")).toBeTruthy();
    expect(entries()).toEqual([]);
  });

  it("shows the changelog dot until the section is opened, and remembers it", async () => {
    const { unmount } = render(<Settings />);
    expect(within(nav()).getByRole("img", { name: "novo" })).toBeTruthy();
    fireEvent.click(within(nav()).getByRole("button", { name: /Novidades/ }));
    expect(within(nav()).queryByRole("img", { name: "novo" })).toBeNull();
    expect(localStorage.getItem("dravo.changelogSeen")).toBe(LATEST_VERSION);
    unmount();
    render(<Settings />);
    expect(within(nav()).queryByRole("img", { name: "novo" })).toBeNull();
  });

  it("drops the dot for this visit even when storage fails", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("storage off");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("storage off");
    });
    render(<Settings />);
    expect(within(nav()).getByRole("img", { name: "novo" })).toBeTruthy();
    fireEvent.click(within(nav()).getByRole("button", { name: /Novidades/ }));
    expect(within(nav()).queryByRole("img", { name: "novo" })).toBeNull();
  });

  it("closes on Escape and on a press on the scrim, not on a press inside", () => {
    const onClose = vi.fn();
    render(<Settings onClose={onClose} />);
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole("dialog").parentElement!);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("takes the focus on opening, keeps Tab inside, and gives the focus back to the opener on closing", async () => {
    const env = signedIn();
    function Opener() {
      const [open, setOpen] = useState(false);
      return (
        <SessionProvider deps={() => env.deps}>
          <button type="button" onClick={() => setOpen(true)}>
            Engrenagem
          </button>
          <button type="button">Atrás</button>
          <SettingsModal open={open} onClose={() => setOpen(false)} />
          <DialogHost />
        </SessionProvider>
      );
    }
    render(<Opener />);
    const gear = screen.getByRole("button", { name: "Engrenagem" });
    gear.focus();
    fireEvent.click(gear);
    const dialog = await screen.findByRole("dialog");
    expect(dialog.contains(document.activeElement)).toBe(true);
    const order = tabbablesIn(dialog);
    const tab = (shiftKey = false) => fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey });
    order.at(-1)!.focus();
    tab();
    expect(document.activeElement).toBe(order[0]);
    tab(true);
    expect(document.activeElement).toBe(order.at(-1));
    // Focus that slipped out (a press on the page behind) comes back in on the next Tab.
    screen.getByRole("button", { name: "Atrás" }).focus();
    tab();
    expect(document.activeElement).toBe(order[0]);

    // A question over the modal holds Tab in itself, and on its answer the focus is back where it was asked from.
    const asker = order[1]!;
    asker.focus();
    let answered: Promise<unknown> = Promise.resolve();
    act(() => void (answered = confirmDialog({ message: "Certeza?" })));
    const question = screen.getByRole("alertdialog");
    expect(document.activeElement).toBe(within(question).getByRole("button", { name: "Confirmar" }));
    tab();
    expect(question.contains(document.activeElement)).toBe(true);
    tab();
    expect(question.contains(document.activeElement)).toBe(true);
    fireEvent.click(within(question).getByRole("button", { name: "Cancelar" }));
    await act(() => answered);
    expect(document.activeElement).toBe(asker);

    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(gear);
  });

  it("signs out after closing", async () => {
    const signOut = vi.fn(async () => {});
    const onClose = vi.fn();
    render(<Settings onClose={onClose} signOut={signOut} />);
    await screen.findByText("Editar perfil");
    fireEvent.click(within(nav()).getByRole("button", { name: "Sair da conta" }));
    fireEvent.click(screen.getByRole("button", { name: "Sair (Ana)" }));
    expect(onClose).toHaveBeenCalled();
    await waitFor(() => expect(signOut).toHaveBeenCalledTimes(1));
  });
});

describe("keybind recording", () => {
  it("takes Escape to cancel without closing, waits past a lone modifier, and binds a key or a side button", async () => {
    const onClose = vi.fn();
    render(<Settings onClose={onClose} />);
    fireEvent.click(within(nav()).getByRole("button", { name: "Atalhos" }));
    const record = () => fireEvent.click(screen.getAllByRole("button", { name: "Gravar" })[0]!);
    const waiting = () => screen.queryByText("Pressione tecla ou mouse… (Esc cancela)");

    record();
    fireEvent.mouseDown(screen.getByRole("dialog").parentElement!);
    expect(waiting()).not.toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect([onClose.mock.calls.length, waiting()]).toEqual([0, null]);
    expect(screen.getAllByText("—")).toHaveLength(2);

    record();
    fireEvent.keyDown(window, { key: "Shift", code: "ShiftLeft", shiftKey: true });
    expect(waiting()).not.toBeNull();
    fireEvent.keyDown(window, { key: "k", code: "KeyK", ctrlKey: true });
    expect(screen.getByText("Ctrl + K")).toBeTruthy();

    record();
    fireEvent.mouseDown(window, { button: 3 });
    expect(screen.getByText("Mouse 4")).toBeTruthy();
    expect(waiting()).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

function Frame({ anchors, hold = false, onClose }: { anchors: number; hold?: boolean; onClose: () => void }) {
  const [value, setValue] = useState("a");
  return (
    <SectionedModal
      open
      onClose={onClose}
      title="Teste"
      sections={[{ id: "x", label: "Seção" }]}
      active="x"
      onSelect={() => {}}
      holdEscape={hold}
    >
      {Array.from({ length: anchors }, (_, i) => (
        <AnchorLabel key={i}>{` Parte ${i} `}</AnchorLabel>
      ))}
      <Dropdown
        aria-label="Escolha"
        value={value}
        onChange={setValue}
        options={[
          { value: "a", label: "Um" },
          { value: "b", label: "Dois" },
        ]}
      />
    </SectionedModal>
  );
}

describe("sectioned modal frame", () => {
  it("lists the pane's sub-headings once there are two or more", async () => {
    const { unmount } = render(<Frame anchors={1} onClose={() => {}} />);
    await new Promise((resolve) => requestAnimationFrame(resolve));
    expect(screen.queryByRole("button", { name: "Parte 0" })).toBeNull();
    unmount();
    render(<Frame anchors={3} onClose={() => {}} />);
    await screen.findByRole("button", { name: "Parte 2" });
    expect(document.querySelector("[data-shell-anchor-id='2-Parte 2']")).not.toBeNull();
    // Every heading sits at the pane's top here, so the last one reached is current, and only that one.
    const current = ["Parte 0", "Parte 1", "Parte 2"].filter((name) =>
      screen.getByRole("button", { name }).hasAttribute("data-current"),
    );
    expect(current).toEqual(["Parte 2"]);
  });

  it("lets an open drop-down take Escape, and holds Escape and the scrim while asked", () => {
    const onClose = vi.fn();
    const { unmount } = render(<Frame anchors={0} onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Escolha" }));
    expect(screen.getByRole("listbox")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    unmount();
    render(<Frame anchors={0} hold onClose={onClose} />);
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(screen.getByRole("dialog").parentElement!);
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe("drop-down", () => {
  function Pick({ onChange }: { onChange: (v: string) => void }) {
    const [value, setValue] = useState("b");
    return (
      <Dropdown
        aria-label="Tamanho"
        value={value}
        onChange={(v) => {
          setValue(v);
          onChange(v);
        }}
        options={["a", "b", "c", "d"].map((v) => ({ value: v, label: v.toUpperCase() }))}
      />
    );
  }
  const trigger = () => screen.getByRole("button", { name: "Tamanho" });
  const highlighted = () =>
    screen.getAllByRole("option").findIndex((option) => option.className.includes("bg-surface-2"));

  it("opens on the selected option and walks with the keys, stopping at the ends", () => {
    const onChange = vi.fn();
    render(<Pick onChange={onChange} />);
    fireEvent.keyDown(trigger(), { key: "ArrowDown" });
    expect(trigger().getAttribute("aria-expanded")).toBe("true");
    expect(highlighted()).toBe(1);
    for (const [key, at] of [
      ["ArrowUp", 0],
      ["ArrowUp", 0],
      ["End", 3],
      ["ArrowDown", 3],
      ["Home", 0],
      ["ArrowDown", 1],
      ["ArrowDown", 2],
    ] as const) {
      fireEvent.keyDown(trigger(), { key });
      expect(highlighted(), key).toBe(at);
    }
    fireEvent.keyDown(trigger(), { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith("c");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(document.activeElement).toBe(trigger());
    expect(trigger().textContent).toBe("C");
  });

  it("closes without a change when the selected option is chosen, or on a press outside", () => {
    const onChange = vi.fn();
    render(<Pick onChange={onChange} />);
    fireEvent.click(trigger());
    fireEvent.click(screen.getByRole("option", { name: "B" }));
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.click(trigger());
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
  });

  it("shows a dash for a value it does not know, and stays shut when disabled", () => {
    render(
      <Dropdown
        aria-label="Vazio"
        value="z"
        options={[{ value: "a", label: "A" }]}
        onChange={() => {}}
        disabled
      />,
    );
    const button = screen.getByRole("button", { name: "Vazio" });
    expect(button.textContent).toBe("—");
    fireEvent.keyDown(button, { key: "Enter" });
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});
