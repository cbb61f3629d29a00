import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LayoutProvider, NARROW_QUERY, useLayout } from "./layout-context.tsx";
import { MembersToggleButton, OpenNavButton } from "./LayoutButtons.tsx";

type ChangeListener = () => void;

/** A media query whose answer the test sets; listeners hear every change. */
function fakeMedia(matches: boolean) {
  const listeners = new Set<ChangeListener>();
  const query = {
    matches,
    media: NARROW_QUERY,
    addEventListener: (_: string, l: ChangeListener) => listeners.add(l),
    removeEventListener: (_: string, l: ChangeListener) => listeners.delete(l),
  };
  vi.stubGlobal("matchMedia", (text: string) => {
    expect(text).toBe(NARROW_QUERY);
    return query;
  });
  return {
    set(next: boolean) {
      query.matches = next;
      for (const l of listeners) l();
    },
  };
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("layout context", () => {
  it("fails with its own message outside the provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useLayout())).toThrow("useLayout fora do LayoutProvider");
  });

  it("starts with the navigation open and the members closed; opening the navigation closes the members", () => {
    fakeMedia(true);
    const { result } = renderHook(() => useLayout(), { wrapper: LayoutProvider });
    expect(result.current).toMatchObject({ isMobile: true, navOpen: true, membersOpen: false });
    act(() => result.current.closeNav());
    act(() => result.current.toggleMembers());
    expect(result.current).toMatchObject({ navOpen: false, membersOpen: true });
    act(() => result.current.openNav());
    expect(result.current).toMatchObject({ navOpen: true, membersOpen: false });
    act(() => result.current.toggleMembers());
    act(() => result.current.closeMembers());
    expect(result.current.membersOpen).toBe(false);
  });

  it("follows the width, and counts as wide where media queries are missing", () => {
    const media = fakeMedia(false);
    const { result } = renderHook(() => useLayout(), { wrapper: LayoutProvider });
    expect(result.current.isMobile).toBe(false);
    act(() => media.set(true));
    expect(result.current.isMobile).toBe(true);
    vi.stubGlobal("matchMedia", undefined);
    const bare = renderHook(() => useLayout(), { wrapper: LayoutProvider });
    expect(bare.result.current.isMobile).toBe(false);
  });

  it("shows the narrow-screen buttons only on narrow screens, wired to the context", () => {
    const media = fakeMedia(true);
    let layout: ReturnType<typeof useLayout> | null = null;
    function Probe() {
      layout = useLayout();
      return (
        <>
          <OpenNavButton />
          <MembersToggleButton />
        </>
      );
    }
    render(<Probe />, { wrapper: LayoutProvider });
    act(() => layout!.closeNav());
    fireEvent.click(screen.getByRole("button", { name: "Membros" }));
    expect(layout!.membersOpen).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Abrir navegação" }));
    expect(layout!).toMatchObject({ navOpen: true, membersOpen: false });
    act(() => media.set(false));
    expect(screen.queryAllByRole("button")).toHaveLength(0);
  });
});
