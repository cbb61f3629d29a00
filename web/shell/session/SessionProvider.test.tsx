import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ana, makeSession, message, server } from "../../core/session/session-fakes.ts";
import { SessionProvider, useSession } from "./SessionProvider.tsx";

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
});
