import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Member, Server } from "../../core/records.ts";
import { ana, makeSignedInSession, server } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { giveListsAHeight } from "./list-height-testing.ts";
import { MemberList } from "./MemberList.tsx";

const VIEW_PX = 600;
const COUNT = 10_000;
const name = (i: number) => `Pessoa ${String(i).padStart(5, "0")}`;
const members: Member[] = [
  { ...ana, image: null, roleIds: ["mods"], voiceMuted: false },
  ...Array.from({ length: COUNT - 1 }, (_, i) => ({
    id: `u${i}`,
    name: name(i),
    image: null,
    roleIds: [],
    voiceMuted: false,
  })),
];
const big: Server = server("s1", {
  roles: [
    { id: "mods", serverId: "s1", name: "Mods", color: "#c6d370", position: 1, hoist: true, permissions: 0 },
  ],
  members,
});

giveListsAHeight(VIEW_PX);
beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function show() {
  const env = makeSignedInSession(ana, [big]);
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <MemberList />
      </LayoutProvider>
    </SessionProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  return env;
}

const rowNames = () =>
  screen.queryAllByRole("button").map((b) => b.querySelector(".truncate")?.textContent ?? "");

describe("member list of a large server", () => {
  it("draws only the rows near the view, under headings that count the whole group", async () => {
    await show();
    expect(screen.getByRole("region", { name: "Mods" }).textContent).toContain("Mods — 1");
    expect(screen.getByRole("region", { name: "Offline" }).textContent).toContain(`Offline — ${COUNT - 1}`);
    const drawn = rowNames();
    expect(drawn[0]).toBe("Ana (você)");
    expect(drawn[1]).toBe(name(0));
    expect(drawn.length).toBeGreaterThan(VIEW_PX / 40);
    expect(drawn.length).toBeLessThan(60);
  });

  it("draws the last members once scrolled to the end, and none of the first", async () => {
    await show();
    const scroller = screen.getByRole("region", { name: "Mods" }).parentElement!.parentElement!;
    const total = parseFloat((scroller.firstElementChild as HTMLElement).style.height);
    // Two headings, the members, a gap after each group and the list's padding at both ends.
    expect(total).toBeGreaterThan(COUNT * 40);
    scroller.scrollTop = total - VIEW_PX;
    await act(async () => {
      scroller.dispatchEvent(new Event("scroll"));
      await vi.advanceTimersByTimeAsync(50);
    });
    const drawn = rowNames();
    expect(drawn).toContain(name(COUNT - 2));
    expect(drawn).not.toContain("Ana (você)");
    expect(screen.queryByRole("region", { name: "Mods" })).toBeNull();
  });

  it("moves a member who comes online into the online group, and keeps the menu and the profile on a row", async () => {
    const env = await show();
    act(() => env.gateway.deliver("presence", { userId: "u1", status: "online" }));
    const online = screen.getByRole("region", { name: "Online" });
    expect(online.textContent).toContain("Online — 1");
    const row = within(online).getByRole("button", { name: new RegExp(name(1)) });
    fireEvent.contextMenu(row, { clientX: 30, clientY: 40 });
    expect(screen.getByRole("menu")).toBeTruthy();
    expect(within(screen.getByRole("menu")).getByText(name(1))).toBeTruthy();
  });
});
