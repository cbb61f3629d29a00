import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Quest } from "../../core/records.ts";
import { makeSession } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { testServer } from "../../shell/switcher/switcher-fixtures.ts";
import { questCounts, renamedTitle } from "./quests-model.ts";
import { ServerQuestsPanel } from "./ServerQuestsPanel.tsx";

afterEach(cleanup);

const quest = (id: string, title: string, done = false, doneBy: string | null = null): Quest => ({
  id,
  serverId: "s1",
  title,
  done,
  doneBy,
  createdBy: "me",
  createdAt: 1,
});

describe("quest counts and renames", () => {
  it("counts in the singular and the plural", () => {
    expect(questCounts(1, 2)).toBe("1 aberta · 2 concluídas");
    expect(questCounts(0, 1)).toBe("0 abertas · 1 concluída");
  });

  it("sends no rename to the same title, to spaces, or for a quest that is gone", () => {
    const list = [quest("q1", "Relógio")];
    expect(renamedTitle(list, "q1", " Relógio ")).toBeNull();
    expect(renamedTitle(list, "q1", "   ")).toBeNull();
    expect(renamedTitle(list, "q9", "Outro")).toBeNull();
    expect(renamedTitle(list, "q1", " Relógio dourado ")).toBe("Relógio dourado");
  });
});

function mount(quests: Quest[]) {
  const updates: unknown[] = [];
  let held = quests;
  const env = makeSession({
    getQuests: async () => ({ quests: held }),
    updateQuest: async (id, change) => {
      updates.push([id, change]);
      held = held.map((q) => (q.id === id ? { ...q, ...change } : q));
      return { quests: held };
    },
    clearDoneQuests: async () => ({ quests: (held = held.filter((q) => !q.done)) }),
  });
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <ServerQuestsPanel server={testServer("s1", "Gatos")} />
      </LayoutProvider>
    </SessionProvider>,
  );
  return { updates };
}

describe("quests panel", () => {
  it("hides finished quests with their clear button, and loses the toggle once none is left", async () => {
    mount([quest("q1", "Aberta"), quest("q2", "Feita", true, "Bia"), quest("q3", "Outra feita", true)]);
    await screen.findByText("1 aberta · 2 concluídas");
    expect(screen.getByText("por Bia")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Overlay no jogo" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Esconder concluídas" }));
    expect(screen.queryByText("Feita")).toBeNull();
    expect(screen.queryByText("limpar concluídas")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Mostrar concluídas" }));
    fireEvent.click(screen.getByRole("button", { name: /limpar concluídas/ }));
    await screen.findByText("1 aberta · 0 concluídas");
    expect(screen.queryByRole("button", { name: /concluídas$/ })).toBeNull();
  });

  it("renames on Enter, sends nothing for an unchanged title, and abandons on Escape", async () => {
    const { updates } = mount([quest("q1", "Relógio")]);
    fireEvent.doubleClick(await screen.findByText("Relógio"));
    const field = screen.getByRole("textbox", { name: "Título da missão" });
    fireEvent.change(field, { target: { value: "Relógio  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(updates).toEqual([]);
    fireEvent.doubleClick(screen.getByText("Relógio"));
    fireEvent.change(screen.getByRole("textbox", { name: "Título da missão" }), {
      target: { value: "Nada" },
    });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Título da missão" }), { key: "Escape" });
    expect(updates).toEqual([]);
    fireEvent.doubleClick(screen.getByText("Relógio"));
    fireEvent.change(screen.getByRole("textbox", { name: "Título da missão" }), {
      target: { value: " Relógio de ouro " },
    });
    await act(async () =>
      fireEvent.keyDown(screen.getByRole("textbox", { name: "Título da missão" }), { key: "Enter" }),
    );
    await screen.findByText("Relógio de ouro");
    expect(updates).toEqual([["q1", { title: "Relógio de ouro" }]]);
  });
});
