import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ana, fakeCalls, makeSession, message, server } from "../../core/session/session-fakes.ts";
import { SessionProvider, useSession, useSessionSlice } from "./SessionProvider.tsx";

afterEach(cleanup);

function Probe() {
  const s = useSession();
  return (
    <p data-testid="probe">
      {s.authRestoring ? "…" : `${s.user?.name ?? "ninguém"} ${s.unreadInServer("s1")}`}
    </p>
  );
}

describe("SessionProvider", () => {
  it("useSession outside a provider says so", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow("useSession precisa estar dentro de um SessionProvider");
  });

  it("restores once on mount and marks the channel on screen read when the window gets the focus", async () => {
    const bootstraps = vi.fn(async () => ({
      user: ana,
      servers: [server("s1")],
      dms: [],
      friends: { friends: [], incoming: [], outgoing: [] },
    }));
    const env = makeSession({
      getAccess: async () => ({ user: ana, admin: false, perms: [], nativeShare: false, game: false }),
      getBootstrap: bootstraps,
    });
    render(
      <SessionProvider deps={() => env.deps}>
        <Probe />
      </SessionProvider>,
    );
    await act(async () => {});
    expect(screen.getByTestId("probe").textContent).toBe("Ana 0");
    env.setFocus(false);
    act(() => env.gateway.deliver("message", { message: message("m1", "s1-geral") }));
    expect(screen.getByTestId("probe").textContent).toBe("Ana 1");
    env.setFocus(true);
    act(() => void window.dispatchEvent(new Event("focus")));
    expect(screen.getByTestId("probe").textContent).toBe("Ana 0");
    expect(bootstraps).toHaveBeenCalledTimes(1);
  });

  it("a change of who is speaking renders again the views that show it, not every reader of the whole session", async () => {
    const { calls, engine } = fakeCalls();
    const env = makeSession({}, { calls });
    let wholeRenders = 0;
    function Whole() {
      const s = useSession();
      wholeRenders++;
      return <p data-testid="whole">{s.latencyMs}</p>;
    }
    function Speaking() {
      const ids = useSessionSlice("calls", (s) => s.speakingIds);
      return <p data-testid="speaking">{[...ids].join()}</p>;
    }
    render(
      <SessionProvider deps={() => env.deps}>
        <Whole />
        <Speaking />
      </SessionProvider>,
    );
    await act(async () => {});
    const before = wholeRenders;
    act(() => engine.fire("speakingChanged", new Set(["u1"])));
    act(() => engine.fire("speakingChanged", new Set(["u1", "u2"])));
    expect(screen.getByTestId("speaking").textContent).toBe("u1,u2");
    expect(wholeRenders).toBe(before);
    act(() => engine.fire("latency", 42));
    expect(screen.getByTestId("whole").textContent).toBe("42");
    expect(wholeRenders).toBe(before + 1);
  });
});
